#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
// Without a window manager nobody has created the atoms the framework only
// looks up, and it would hand atom 0 to the server. The connection stays
// open so the atoms live as long as the tests; they are made before main,
// so before the framework first looks.
bool internWindowManagerAtoms()
{
    static Display* keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return false;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
        XInternAtom (keeper, name, False);
    XSync (keeper, False);
    return true;
}

[[maybe_unused]] const bool interned = internWindowManagerAtoms();
} // namespace
