#include "platform/escape_key.h"
#include "platform/system_escape.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace kalvento {

namespace {

bool pressed = false;

class EscapeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The shortcut check comes before the press itself, and a shortcut that
        // takes the key swallows the press: either one counts.
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            pressed = true;
        return QObject::eventFilter(watched, event);
    }
};

QPointer<EscapeFilter> &filter()
{
    static QPointer<EscapeFilter> f;
    return f;
}

bool listening = false;

} // namespace

void EscapeKey::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || filter())
        return;
    filter() = new EscapeFilter(app);
    app->installEventFilter(filter());
    listening = listenForSystemEscape([] { pressed = true; });
}

bool EscapeKey::poll() { return std::exchange(pressed, false); }

void EscapeKey::clear() { pressed = false; }

bool EscapeKey::hearsOtherWindows() { return listening; }

} // namespace kalvento
