#include "DesktopSupport.h"

#include <X11/Xlib.h>

namespace tarnwick::test
{

// The framework only looks these up ("if they exist"), which on a bare
// virtual display, without a window manager, they do not: a window would
// then be set up with atom 0 and the server would refuse it. The display
// connection stays open so the atoms live as long as the test program.
void internWindowManagerAtoms()
{
    static ::Display* const keep = [] {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return display;

        const char* const names[] = {
            "WM_PROTOCOLS",
            "WM_TAKE_FOCUS",
            "WM_DELETE_WINDOW",
            "_NET_WM_PING",
            "WM_CHANGE_STATE",
            "WM_STATE",
            "_NET_WM_WINDOW_TYPE",
            "_NET_WM_STATE",
            "_NET_WM_STATE_HIDDEN",
            "_NET_WM_STATE_FULLSCREEN",
            "_NET_FRAME_EXTENTS",
            "_NET_WORKAREA",
            "_MOTIF_WM_HINTS",
            "_NET_WM_ALLOWED_ACTIONS",
            "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_STATE_ABOVE",
            "_NET_WM_ACTION_MOVE",
            "_NET_WM_ACTION_RESIZE",
            "_NET_WM_ACTION_CLOSE",
            "_NET_WM_ACTION_MINIMIZE",
            "_NET_WM_ACTION_MAXIMIZE_HORZ",
            "_NET_WM_ACTION_MAXIMIZE_VERT",
            "_NET_WM_ACTION_FULLSCREEN",
        };
        for (const auto* name : names)
            XInternAtom (display, name, False);
        XSync (display, False);
        return display;
    }();
    (void)keep;
}

} // namespace tarnwick::test
