#include "platform/file_link.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kalvento {

std::optional<QString> makeFileLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

} // namespace kalvento
