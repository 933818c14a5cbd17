#pragma once
#include <QString>

namespace kalvento {
// The folder that holds the running program: "Port.txt", "HTML_Help/", "mes/" and
// the port links "ports/COMn" live here.
QString programFolder();
} // namespace kalvento
