#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testhost
{
HostWindow::HostWindow (int width, int height)
{
    display = XOpenDisplay (nullptr);
    // Without a display the window id stays 0 and isOpen tells the caller.
    if (display == nullptr)
        return;

    const int screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned)width, (unsigned)height, 0,
                                  BlackPixel (display, screen), 0x202020);
    XStoreName (display, window, "Tarnwick test host");
    XMapWindow (display, window);
    // The window must exist at the server before its id is handed to a plug-in.
    XSync (display, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;
    destroy();
    XCloseDisplay (display);
}

void HostWindow::destroy()
{
    if (window == 0)
        return;
    XDestroyWindow (display, window);
    XSync (display, False);
    window = 0;
}

void HostWindow::resize (int w, int h)
{
    XResizeWindow (display, window, (unsigned)w, (unsigned)h);
    XSync (display, False);
}

int HostWindow::width() const
{
    XWindowAttributes a {};
    XGetWindowAttributes (display, window, &a);
    return a.width;
}

int HostWindow::height() const
{
    XWindowAttributes a {};
    XGetWindowAttributes (display, window, &a);
    return a.height;
}

int HostWindow::childCount() const
{
    XSync (display, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // -1 keeps a failed query apart from a window without children.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree (children);
    return (int)count;
}

std::vector<std::pair<int, int>> HostWindow::mappedChildSizes() const
{
    XSync (display, False);
    std::vector<std::pair<int, int>> sizes;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return sizes;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        // IsViewable also requires every ancestor to be mapped, the host's window included.
        if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable)
            sizes.emplace_back (a.width, a.height);
    }
    if (children != nullptr)
        XFree (children);
    return sizes;
}

Picture HostWindow::capture() const
{
    XSync (display, False);
    return test_support::captureWindow (window);
}
} // namespace testhost
