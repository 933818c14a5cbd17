#include "sim/port_link.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kalvento::sim {

bool PortLink::create(const QString &linkPath, const QString &target, QString *error)
{
    const QFileInfo info(linkPath);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = "cannot create the folder " + info.absolutePath();
        return false;
    }
    const QByteArray path = QFile::encodeName(linkPath);
    if (info.isSymLink()) {
        ::unlink(path.constData());
    } else if (info.exists()) {
        *error = linkPath + " exists and is not a link; left alone";
        return false;
    }
    if (::symlink(QFile::encodeName(target).constData(), path.constData()) != 0) {
        *error = "cannot create the link " + linkPath + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_path = linkPath;
    m_target = target;
    return true;
}

void PortLink::remove()
{
    if (m_path.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(m_path);
    char target[4096];
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    // Someone may have pointed the link elsewhere meanwhile: that link is theirs.
    if (n > 0 && QByteArray(target, n) == QFile::encodeName(m_target))
        ::unlink(path.constData());
    m_path.clear();
}

} // namespace kalvento::sim
