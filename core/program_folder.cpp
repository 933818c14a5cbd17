#include "core/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalvento {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString userDataFolder()
{
    // Named here rather than taken from the application's name: the window calls
    // itself "KALVENTO", the tool "kalvento-cli", and both share one folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kalvento"));
}

QStringList settingsFolders(const QString &programFolder)
{
    if (userMayCreateFiles(programFolder))
        return {programFolder};
    return {userDataFolder(), programFolder};
}

QString settingsFolderToWrite(const QString &programFolder)
{
    return settingsFolders(programFolder).constFirst();
}

QString documentsFolder(const QString &programFolder)
{
    const QString mes = QDir(programFolder).filePath(QStringLiteral("mes"));
    if (userMayCreateFiles(programFolder) || QFileInfo(mes).isDir())
        return mes;
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath(QStringLiteral("KALVENTO"));
    QDir().mkpath(own); // a failure leaves the dialog to start where it can
    return own;
}

} // namespace kalvento
