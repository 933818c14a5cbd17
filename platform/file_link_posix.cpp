#include "platform/file_link.h"

#include "core/system_reason.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace kalvento {

std::optional<QString> makeFileLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        return germanSystemReason(errno);
    return std::nullopt;
}

} // namespace kalvento
