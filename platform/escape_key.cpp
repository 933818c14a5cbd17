#include "platform/escape_key.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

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

} // namespace

void EscapeKey::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || filter())
        return;
    filter() = new EscapeFilter(app);
    app->installEventFilter(filter());
}

bool EscapeKey::poll()
{
    const bool was = pressed;
    pressed = false;
    return was;
}

void EscapeKey::clear() { pressed = false; }

} // namespace kalvento
