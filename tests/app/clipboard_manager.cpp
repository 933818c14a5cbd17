// A clipboard manager as a desktop runs one, reduced to what the end of a
// program needs: it owns the selection CLIPBOARD_MANAGER; when a program that
// owns the clipboard asks it to save the clipboard (SAVE_TARGETS), it fetches
// the text, says "saved" with the text's bytes in hex on stdout, confirms to the
// program, and from then on owns the clipboard itself and hands the text to
// whoever asks (xclip -o -selection clipboard).
//   clipboard_manager            on $DISPLAY; says "ready" once it is the manager
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_connection_t *c = nullptr;
xcb_window_t window = 0;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

xcb_generic_event_t *waitFor(int type)
{
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == type)
            return e;
        std::free(e);
    }
    return nullptr;
}

void notify(const xcb_selection_request_event_t *request, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = request->time;
    n.requestor = request->requestor;
    n.selection = request->selection;
    n.target = request->target;
    n.property = property;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&n));
    xcb_flush(c);
}

} // namespace

int main()
{
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), clipboard = atom("CLIPBOARD"),
                     saveTargets = atom("SAVE_TARGETS"), targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"),
                     held = atom("KALVENTO_SAVED");
    xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "another clipboard manager runs\n");
        return 2;
    }
    std::free(owner);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string saved;
    bool haveSaved = false;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
            std::free(e);
            continue;
        }
        const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(e);
        if (request->selection == manager && request->target == saveTargets) {
            // fetch the text from the clipboard's owner, as it stands now
            xcb_convert_selection(c, window, clipboard, utf8, held, XCB_CURRENT_TIME);
            xcb_flush(c);
            if (xcb_generic_event_t *answer = waitFor(XCB_SELECTION_NOTIFY)) {
                if (reinterpret_cast<xcb_selection_notify_event_t *>(answer)->property != XCB_ATOM_NONE) {
                    xcb_get_property_reply_t *p = xcb_get_property_reply(
                        c, xcb_get_property(c, 1, window, held, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
                    if (p) {
                        saved.assign(static_cast<const char *>(xcb_get_property_value(p)),
                                     size_t(xcb_get_property_value_length(p)));
                        haveSaved = true;
                        std::free(p);
                    }
                }
                std::free(answer);
            }
            std::printf("saved ");
            for (unsigned char ch : saved)
                std::printf("%02x", ch);
            std::printf("\n");
            std::fflush(stdout);
            notify(request, haveSaved ? request->property : xcb_atom_t(XCB_ATOM_NONE));
            if (haveSaved)
                xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
            xcb_flush(c);
        } else if (request->selection == clipboard && haveSaved) {
            xcb_atom_t property = request->property ? request->property : request->target;
            if (request->target == targets) {
                const xcb_atom_t list[] = {targets, utf8};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2, list);
            } else if (request->target == utf8) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8,
                                    uint32_t(saved.size()), saved.data());
            } else {
                property = XCB_ATOM_NONE;
            }
            notify(request, property);
        } else {
            notify(request, XCB_ATOM_NONE);
        }
        std::free(e);
    }
    return 0;
}
