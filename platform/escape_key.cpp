#include "platform/escape_key.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <utility>

#include "platform/system_escape.h"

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


constexpr std::chrono::milliseconds SystemInterval(50); // at most 20 questions a second

ThrottledKeyState &systemState()
{
    static ThrottledKeyState state(queryEscapeDown, SystemInterval);
    return state;
}

} // namespace

ThrottledKeyState::ThrottledKeyState(Query query, Clock::duration interval)
    : m_query(std::move(query)), m_interval(interval) {}

std::optional<bool> ThrottledKeyState::read(Clock::time_point now)
{
    if (!m_askedAt || now - *m_askedAt >= m_interval) {
        m_answer = m_query();
        m_askedAt = now;
    }
    return m_answer;
}

void ThrottledKeyState::forget()
{
    if (m_answer)
        m_answer = false;
}

std::optional<bool> systemEscapeDown() { return systemState().read(ThrottledKeyState::Clock::now()); }

std::optional<std::chrono::milliseconds> systemEscapeInterval()
{
    if (systemTellsKeyState())
        return SystemInterval;
    return std::nullopt;
}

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
    return was || systemEscapeDown().value_or(false);
}

void EscapeKey::clear()
{
    pressed = false;
    systemState().forget();
}

bool EscapeKey::pollDelivered() { return std::exchange(pressed, false); }

} // namespace kalvento
