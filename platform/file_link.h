#pragma once
// A symbolic link, one file per platform.

#include <QString>
#include <optional>

namespace kalvento {

// Creates link pointing at target; the system's reason when it cannot.
std::optional<QString> makeFileLink(const QString &target, const QString &link);

} // namespace kalvento
