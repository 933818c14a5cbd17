// Escape from the X server's key map: the keys that carry Escape, read once, then
// the keys down on the whole display.
#include "platform/system_escape.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <vector>

namespace kalvento {

namespace {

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
#endif

} // namespace

#if QT_CONFIG(xcb)
std::optional<bool> queryEscapeDown() { return x11EscapeDown(); }
bool systemTellsKeyState() { return x11Connection() != nullptr; }
#else
std::optional<bool> queryEscapeDown() { return std::nullopt; }
bool systemTellsKeyState() { return false; }
#endif

} // namespace kalvento
