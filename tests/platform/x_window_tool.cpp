// A real X window that no launcher started, for the tests of finding windows on a display.
//   x_window_tool CLASS NET_WM_NAME WM_NAME [managed]
// makes a top-level window whose WM_CLASS is CLASS (instance and class), with the two titles
// ("-" leaves one unset), maps it, writes "ready" and keeps it until its input ends. With
// "managed" it writes "ready" only once a window manager has taken the window in (WM_STATE set).
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/ready_then_wait.h"

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const std::string& text) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<uint32_t>(text.size()), text.data());
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr);
    bool has = reply != nullptr && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

// Whether a window manager puts WM_STATE on the window within 20 seconds, whenever it starts.
bool becomesManaged(xcb_connection_t* connection, xcb_window_t window) {
    xcb_atom_t wmState = atom(connection, "WM_STATE");
    while (!hasProperty(connection, window, wmState)) {
        pollfd events{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&events, 1, 20000) <= 0) return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool managed = argc == 5 && std::strcmp(argv[4], "managed") == 0;
    if (argc != 4 && !managed) return 64;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    std::string wmClass = std::string(argv[1]) + '\0' + argv[1] + '\0';
    setText(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
    if (std::strcmp(argv[2], "-") != 0) {
        setText(connection, window, atom(connection, "_NET_WM_NAME"),
                atom(connection, "UTF8_STRING"), argv[2]);
    }
    if (std::strcmp(argv[3], "-") != 0) {
        setText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, argv[3]);
    }
    xcb_map_window(connection, window);
    // Asked for and answered: the window and its properties are on the server.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (managed && !becomesManaged(connection, window)) return 3;
    reportReadyAndWaitForInputEnd();
    xcb_disconnect(connection);
    return 0;
}
