#include "tests/support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace kalvento::test {

bool runningAsRoot() { return ::geteuid() == 0; }

bool runCurrentTestUnprivileged(QString *output, const QProcessEnvironment &extra)
{
    // The build folder may lie where nobody cannot reach (a clone under /root):
    // the program runs from a copy in a folder of its own.
    QTemporaryDir place;
    if (!place.isValid()) {
        *output = place.errorString();
        return false;
    }
    const QString program = place.filePath(QStringLiteral("test-program"));
    const QString home = place.filePath(QStringLiteral("home"));
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program) || !QDir().mkpath(home)
        || ::chmod(QFile::encodeName(place.path()).constData(), 0755) != 0
        || ::chown(QFile::encodeName(home).constData(), UnprivilegedUid, UnprivilegedUid) != 0) {
        *output = QStringLiteral("cannot set up %1 for the user nobody").arg(place.path());
        return false;
    }

    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *row = QTest::currentDataTag(); row && *row)
        function += QLatin1Char(':') + QString::fromUtf8(row);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(UnprivilegedUid), QStringLiteral("--regid=%1").arg(UnprivilegedUid),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"), program, function});
    const bool finished = child.waitForFinished(60000);
    *output = QStringLiteral("as nobody: %1 %2\n").arg(program, function) + QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished();
        *output += child.errorString();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace kalvento::test
