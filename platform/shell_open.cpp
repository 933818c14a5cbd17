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
    if (!QFileInfo::exists(path))
        return;
    if (hook()) {
        hook()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace kalvento
