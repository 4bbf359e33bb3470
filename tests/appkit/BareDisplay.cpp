#include "BareDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace test_support
{
void prepareBareDisplay()
{
    static Display* const keeper = [] {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return display;
        for (const char* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        XSync (display, False);
        return display;
    }();
    (void)keeper;
}
} // namespace test_support
