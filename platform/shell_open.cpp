#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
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

void openDocument(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return;
    if (hook()) {
        hook()(path);
        return;
    }
    // The desktop hands the page to the user's browser (xdg-open on Linux) and does
    // not wait for it; a failure there is not ours to report.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace kalvento
