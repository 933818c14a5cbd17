#include "core/program_folder.h"
#include <QCoreApplication>

namespace kalvento {
QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}
} // namespace kalvento
