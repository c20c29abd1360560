#include "x_windows.h"

#ifdef POCKETLAUNCH_NO_XCB

// Built without libxcb's headers: only the markers count.
bool pocketlaunch::detail::xWindowExists(LPCWSTR, LPCWSTR) {
    return false;
}

#else

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_fold.h"
#include "bounded_question.h"
#include "platform/run_time_library.h"

namespace pocketlaunch::detail {
namespace {

// The calls used, from libxcb loaded at run time: a launcher without a display never loads it.
struct Xcb {
    decltype(&xcb_connect) connect;
    decltype(&xcb_connection_has_error) hasError;
    decltype(&xcb_disconnect) disconnect;
    decltype(&xcb_get_setup) getSetup;
    decltype(&xcb_setup_roots_iterator) roots;
    decltype(&xcb_screen_next) nextScreen;
    decltype(&xcb_intern_atom) internAtom;
    decltype(&xcb_intern_atom_reply) internAtomReply;
    decltype(&xcb_query_tree) queryTree;
    decltype(&xcb_query_tree_reply) queryTreeReply;
    decltype(&xcb_query_tree_children) treeChildren;
    decltype(&xcb_query_tree_children_length) treeChildrenLength;
    decltype(&xcb_get_property) getProperty;
    decltype(&xcb_get_property_reply) getPropertyReply;
    decltype(&xcb_get_property_value) propertyValue;
    decltype(&xcb_get_property_value_length) propertyValueLength;
};

// Stays loaded once loaded, like the display libraries SDL2 brings for the message box.
const Xcb* loadXcb() {
    static const Xcb* loaded = []() -> const Xcb* {
        void* library = loadLibrary("libxcb.so.1");
        if (library == nullptr) return nullptr;
        static Xcb xcb;
        bool bound =
            bindFunction(library, "xcb_connect", xcb.connect) &&
            bindFunction(library, "xcb_connection_has_error", xcb.hasError) &&
            bindFunction(library, "xcb_disconnect", xcb.disconnect) &&
            bindFunction(library, "xcb_get_setup", xcb.getSetup) &&
            bindFunction(library, "xcb_setup_roots_iterator", xcb.roots) &&
            bindFunction(library, "xcb_screen_next", xcb.nextScreen) &&
            bindFunction(library, "xcb_intern_atom", xcb.internAtom) &&
            bindFunction(library, "xcb_intern_atom_reply", xcb.internAtomReply) &&
            bindFunction(library, "xcb_query_tree", xcb.queryTree) &&
            bindFunction(library, "xcb_query_tree_reply", xcb.queryTreeReply) &&
            bindFunction(library, "xcb_query_tree_children", xcb.treeChildren) &&
            bindFunction(library, "xcb_query_tree_children_length", xcb.treeChildrenLength) &&
            bindFunction(library, "xcb_get_property", xcb.getProperty) &&
            bindFunction(library, "xcb_get_property_reply", xcb.getPropertyReply) &&
            bindFunction(library, "xcb_get_property_value", xcb.propertyValue) &&
            bindFunction(library, "xcb_get_property_value_length", xcb.propertyValueLength);
        return bound ? &xcb : nullptr;
    }();
    return loaded;
}

// Replies are malloc'd by libxcb.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// The name as the property's type holds it: UTF-8, else Latin-1 (what STRING is, and what
// compound text of these characters is too). Empty when a character does not fit Latin-1.
std::string encodeName(LPCWSTR name, bool utf8, bool& fits) {
    std::string bytes;
    fits = true;
    for (const WCHAR* c = name; *c != 0; ++c) {
        char32_t code = *c;
        if (code >= 0xD800 && code < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (*++c - 0xDC00);
        }
        if (!utf8 || code < 0x80) {
            fits = fits && code < 0x100;
            bytes.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | code >> 6));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | code >> 12));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | code >> 18));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return bytes;
}

bool nameIs(LPCWSTR wanted, std::string_view held, bool utf8) {
    bool fits = true;
    std::string encoded = encodeName(wanted, utf8, fits);
    return fits && sameIgnoringAsciiCase<char>(encoded, held);
}

class Display {
  public:
    explicit Display(const Xcb& xcb) : xcb_(xcb), connection_(xcb.connect(nullptr, nullptr)) {}
    ~Display() { xcb_.disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool reached() const { return xcb_.hasError(connection_) == 0; }

    // The atoms of names, asked for together; XCB_ATOM_NONE for a name the server does not know.
    std::vector<xcb_atom_t> atoms(const std::vector<std::string_view>& names) {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (std::string_view name : names) {
            cookies.push_back(
                xcb_.internAtom(connection_, 1, static_cast<uint16_t>(name.size()), name.data()));
        }
        std::vector<xcb_atom_t> result;
        for (xcb_intern_atom_cookie_t cookie : cookies) {
            std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
                xcb_.internAtomReply(connection_, cookie, nullptr));
            result.push_back(reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
        }
        return result;
    }

    // Every root window's children, the clients a window manager lists, and the clients inside
    // the frames of one that lists none.
    std::vector<xcb_window_t> topLevelWindows(xcb_atom_t clientList, xcb_atom_t wmState) {
        std::vector<xcb_window_t> roots;
        for (xcb_screen_iterator_t screen = xcb_.roots(xcb_.getSetup(connection_)); screen.rem > 0;
             xcb_.nextScreen(&screen)) {
            roots.push_back(screen.data->root);
        }
        std::vector<PropertyReply> lists = properties(roots, clientList, XCB_ATOM_WINDOW);
        std::vector<xcb_window_t> windows = children(roots);
        for (const PropertyReply& list : lists) {
            if (list == nullptr || list->format != 32) continue;
            const auto* clients = static_cast<const xcb_window_t*>(xcb_.propertyValue(list.get()));
            windows.insert(windows.end(), clients,
                           clients + xcb_.propertyValueLength(list.get()) / 4);
        }
        std::vector<xcb_window_t> framed = clientsInFrames(windows, wmState);
        windows.insert(windows.end(), framed.begin(), framed.end());
        std::sort(windows.begin(), windows.end());
        windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
        return windows;
    }

    // The children of each window, asked for together.
    std::vector<xcb_window_t> children(const std::vector<xcb_window_t>& parents) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t parent : parents) trees.push_back(xcb_.queryTree(connection_, parent));
        std::vector<xcb_window_t> found;
        for (xcb_query_tree_cookie_t cookie : trees) {
            std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
                xcb_.queryTreeReply(connection_, cookie, nullptr));
            if (tree == nullptr) continue;
            const xcb_window_t* first = xcb_.treeChildren(tree.get());
            found.insert(found.end(), first, first + xcb_.treeChildrenLength(tree.get()));
        }
        return found;
    }

    // A window manager puts WM_STATE on each client window it manages, which lies inside a frame
    // of its own a level or a few down: below each top-level window without it, the nearest
    // windows that carry it, searched level by level.
    std::vector<xcb_window_t> clientsInFrames(const std::vector<xcb_window_t>& topLevels,
                                              xcb_atom_t wmState) {
        constexpr int kFrameDepth = 3;
        std::vector<xcb_window_t> clients;
        if (wmState == XCB_ATOM_NONE) return clients;
        std::vector<xcb_window_t> level = topLevels;
        for (int depth = 0; depth <= kFrameDepth && !level.empty(); ++depth) {
            std::vector<PropertyReply> states = properties(level, wmState, XCB_ATOM_ANY);
            std::vector<xcb_window_t> unmanaged;
            for (std::size_t i = 0; i < level.size(); ++i) {
                (states[i] != nullptr ? clients : unmanaged).push_back(level[i]);
            }
            level = depth < kFrameDepth ? children(unmanaged) : std::vector<xcb_window_t>{};
        }
        return clients;
    }

    // One property of each window, asked for together; null where a window has none of it.
    std::vector<PropertyReply> properties(const std::vector<xcb_window_t>& windows,
                                          xcb_atom_t property, xcb_atom_t type) {
        std::vector<PropertyReply> replies;
        if (property == XCB_ATOM_NONE) {
            replies.resize(windows.size());
            return replies;
        }
        std::vector<xcb_get_property_cookie_t> cookies;
        for (xcb_window_t window : windows) {
            // Names are short; 256 words hold any that could match.
            cookies.push_back(xcb_.getProperty(connection_, 0, window, property, type, 0, 256));
        }
        for (xcb_get_property_cookie_t cookie : cookies) {
            PropertyReply reply(xcb_.getPropertyReply(connection_, cookie, nullptr));
            if (reply != nullptr && reply->type == XCB_ATOM_NONE) reply.reset();
            replies.push_back(std::move(reply));
        }
        return replies;
    }

    std::string_view text(const PropertyReply& reply) const {
        return {static_cast<const char*>(xcb_.propertyValue(reply.get())),
                static_cast<std::size_t>(xcb_.propertyValueLength(reply.get()))};
    }

  private:
    const Xcb& xcb_;
    xcb_connection_t* connection_;
};

// WM_CLASS holds the instance name and then the class name, each ended by a zero byte.
std::string_view classPart(std::string_view wmClass) {
    std::size_t end = wmClass.find('\0');
    if (end == std::string_view::npos) return {};
    std::string_view rest = wmClass.substr(end + 1);
    return rest.substr(0, rest.find('\0'));
}

bool windowOnDisplay(LPCWSTR className, LPCWSTR title) {
    const Xcb* xcb = loadXcb();
    if (xcb == nullptr) return false;
    Display display(*xcb);
    if (!display.reached()) return false;
    std::vector<xcb_atom_t> atoms =
        display.atoms({"_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE"});
    std::vector<xcb_window_t> windows = display.topLevelWindows(atoms[0], atoms[3]);

    std::vector<PropertyReply> classes =
        display.properties(windows, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    std::vector<xcb_window_t> ofClass;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (classes[i] != nullptr &&
            nameIs(className, classPart(display.text(classes[i])), false)) {
            ofClass.push_back(windows[i]);
        }
    }
    if (ofClass.empty()) return false;
    // A title is UTF-8 when its type says so (as _NET_WM_NAME's does), else Latin-1.
    std::vector<PropertyReply> netNames = display.properties(ofClass, atoms[1], XCB_ATOM_ANY);
    std::vector<PropertyReply> names = display.properties(ofClass, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    for (std::size_t i = 0; i < ofClass.size(); ++i) {
        const PropertyReply& shown = netNames[i] != nullptr ? netNames[i] : names[i];
        bool utf8 = atoms[2] != XCB_ATOM_NONE && shown != nullptr && shown->type == atoms[2];
        if (shown != nullptr && nameIs(title, display.text(shown), utf8)) return true;
    }
    return false;
}

}  // namespace

// libxcb waits as long as the server takes: a stopped server, or a socket that takes the
// connection and never answers, would hold the launcher for good.
bool xWindowExists(LPCWSTR className, LPCWSTR title) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == 0) return false;
    return askWithin(kXLookUpLimit, [&] { return windowOnDisplay(className, title); });
}

}  // namespace pocketlaunch::detail

#endif  // POCKETLAUNCH_NO_XCB
