#include "platform/file_link.h"

namespace kalvento {

// Windows gives a device its COM number itself (in the device manager); a link in
// the program folder would reach nothing, as COM n is always the device COMn there.
std::optional<QString> makeFileLink(const QString &, const QString &)
{
    return QStringLiteral("unter Windows vergibt der Geräte-Manager die COM-Nummern");
}

} // namespace kalvento
