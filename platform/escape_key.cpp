#include "platform/escape_key.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <utility>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <vector>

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

#if QT_CONFIG(xcb)
constexpr xcb_keysym_t EscapeKeysym = 0xff1b; // XK_Escape

// The keys that carry Escape in the server's keyboard map, read once; an empty
// list when the map cannot be read.
std::vector<xcb_keycode_t> escapeKeycodes(xcb_connection_t *connection)
{
    std::vector<xcb_keycode_t> codes;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!reply)
        return codes;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < perCode; ++j)
            if (syms[i * perCode + j] == EscapeKeysym) {
                codes.push_back(xcb_keycode_t(setup->min_keycode + i));
                break;
            }
    std::free(reply);
    return codes;
}

// The X server of the window system plugin, if it is the X11 one. (The offscreen
// plugin may hold an X connection too; it stands for no desktop.)
xcb_connection_t *x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// One round trip: the keys down on the whole display, whichever client has the focus.
std::optional<bool> x11EscapeDown()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    static xcb_connection_t *mapped = nullptr;
    static std::vector<xcb_keycode_t> codes;
    if (mapped != connection) {
        codes = escapeKeycodes(connection);
        mapped = connection;
    }
    if (codes.empty())
        return std::nullopt;
    xcb_query_keymap_reply_t *reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return std::nullopt;
    bool down = false;
    for (xcb_keycode_t code : codes)
        down = down || (reply->keys[code / 8] & (1 << (code % 8)));
    std::free(reply);
    return down;
}
#else
std::optional<bool> x11EscapeDown() { return std::nullopt; }
#endif

constexpr std::chrono::milliseconds SystemInterval(50); // at most 20 questions a second

ThrottledKeyState &systemState()
{
    static ThrottledKeyState state(x11EscapeDown, SystemInterval);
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
#if QT_CONFIG(xcb)
    if (x11Connection())
        return SystemInterval;
#endif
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
