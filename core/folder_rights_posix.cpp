#include "core/program_folder.h"

#include <QFile>

#include <unistd.h>

namespace kalvento {

bool userMayCreateFiles(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    return !path.isEmpty() && ::access(path.constData(), W_OK | X_OK) == 0;
}

} // namespace kalvento
