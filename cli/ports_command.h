#pragma once
#include <QByteArray>
#include <QString>

namespace kalvento::cli {

constexpr int lastListedComNumber = 16;

// `kalvento-cli ports`: for COM1 to COM16 the device each number leads to and
// whether it is there, then the serial devices of the system.
QByteArray portsReport(const QString &programFolder);

} // namespace kalvento::cli
