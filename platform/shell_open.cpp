#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kalvento {

namespace {
OpenDocumentHook &hook()
{
    static OpenDocumentHook h;
    return h;
}
} // namespace

void setOpenDocumentHook(OpenDocumentHook h) { hook() = std::move(h); }

void openDocument(const QString &path, std::function<void()> failed)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return;
    auto fail = [failed = std::move(failed)] {
        if (failed)
            failed();
    };
    if (hook()) {
        if (!hook()(path))
            fail();
        return;
    }
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt starts xdg-open and counts that as success, but xdg-open itself fails when
    // the desktop has no program for the page: it says so by its exit code, which
    // only it knows. So it runs as our child; a browser it keeps running in the
    // foreground keeps it running, which is success.
    if (const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !opener.isEmpty()) {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [process, fail](int exitCode, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || exitCode != 0)
                                 fail();
                             process->deleteLater();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            fail();
            process->deleteLater();
        });
        process->start(opener, {url.toString(QUrl::FullyEncoded)});
        return;
    }
#endif
    if (!QDesktopServices::openUrl(url))
        fail();
}

} // namespace kalvento
