#include "platform/x11_escape.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
// Xlib's macros (None, KeyPress, Success, ...) come last, after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#endif

namespace kalvento {

#if QT_CONFIG(xcb)
namespace {

constexpr xcb_keysym_t EscapeKeysym = 0xff1b; // XK_Escape

// The keys that carry Escape in the server's keyboard map; empty when the map
// cannot be read.
std::vector<std::uint32_t> escapeKeycodes(xcb_connection_t *connection)
{
    std::vector<std::uint32_t> codes;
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
                codes.push_back(std::uint32_t(setup->min_keycode + i));
                break;
            }
    std::free(reply);
    return codes;
}

// The first bytes of an XInput2 raw event as the server sends them (they stay
// in place when xcb hands the event on).
struct RawEventHead {
    std::uint8_t type; // GenericEvent
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t evtype;
    std::uint16_t deviceid;
    std::uint32_t time;
    std::uint32_t detail; // the key code
};
static_assert(sizeof(RawEventHead) == 20);
constexpr std::uint8_t GenericEventType = 35;

// Notes every press of Escape on the display from the raw key events the server
// sends to the root window. The events come on the X connection Qt watches
// already: a press wakes the event loop, and nothing else does. A child of the
// application, it goes with it.
class DisplayEscapeListener : public QObject, public QAbstractNativeEventFilter {
public:
    static DisplayEscapeListener *start(void (*onPress)())
    {
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display *display = x11 ? x11->display() : nullptr;
        if (!display || !x11->connection())
            return nullptr;
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError))
            return nullptr;
        // No version query of our own: Qt asked for its XInput version on this
        // connection already, and asking again for another one is an error. The
        // selection fails where the server has no XInput 2.
        std::vector<std::uint32_t> codes = escapeKeycodes(x11->connection());
        if (codes.empty())
            return nullptr;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success)
            return nullptr;
        XFlush(display);
        auto *listener = new DisplayEscapeListener(std::uint8_t(opcode), std::move(codes), onPress);
        QCoreApplication::instance()->installNativeEventFilter(listener);
        return listener;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        RawEventHead head;
        std::memcpy(&head, message, sizeof head);
        if ((head.type & 0x7f) == GenericEventType && head.extension == m_opcode && head.evtype == XI_RawKeyPress)
            for (std::uint32_t code : m_codes)
                if (head.detail == code)
                    m_onPress();
        return false;
    }

private:
    DisplayEscapeListener(std::uint8_t opcode, std::vector<std::uint32_t> codes, void (*onPress)())
        : QObject(QCoreApplication::instance()), m_opcode(opcode), m_codes(std::move(codes)), m_onPress(onPress) {}

    std::uint8_t m_opcode;
    std::vector<std::uint32_t> m_codes;
    void (*m_onPress)();
};

} // namespace

bool listenForEscapeOnX11Display(void (*onPress)())
{
    return DisplayEscapeListener::start(onPress) != nullptr;
}
#else
bool listenForEscapeOnX11Display(void (*)()) { return false; }
#endif

} // namespace kalvento
