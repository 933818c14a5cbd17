#include "headless_view.h"

#include "core/waits.h"

#include <QCoreApplication>

namespace kalvento::test {

HeadlessView::HeadlessView()
{
    m_sinceLine.start();
}

void HeadlessView::appendLine(QByteArrayView line)
{
    list << line.toByteArray();
    m_sinceLine.restart();
}

void HeadlessView::serviceEvents()
{
    if (serviceEveryPass)
        QCoreApplication::processEvents();
    else
        serviceEventsOnce();
}

bool HeadlessView::escapePressed()
{
    if (escapeRequested) {
        escapeRequested = false;
        return true;
    }
    return escapeWhen && escapeWhen();
}

void HeadlessView::delay(double ms) { kalvento::delay(ms); }

void HeadlessView::waitForActivity(int maxMs)
{
    // A condition is no event: it is asked again every 10 ms while nothing comes.
    waitForEvents(maxMs < 0 && escapeWhen ? 10 : maxMs);
}

std::optional<QString> HeadlessView::chooseBlockFilePath(const QString &filter, const QString &initialFolder)
{
    blockFileFilter = filter;
    blockFileFolder = initialFolder;
    errorsAtBlockDialog = errors.size();
    menusLockedAtBlockDialog = menusLocked;
    return blockFileAnswer;
}

} // namespace kalvento::test
