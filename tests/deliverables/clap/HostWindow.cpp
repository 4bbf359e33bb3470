#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace testhost
{
bool Picture::save (const std::string& path) const
{
    if (empty())
        return false;
    const auto raw = path + ".ppm";
    FILE* f = std::fopen (raw.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::fprintf (f, "P6\n%d %d\n255\n", width, height);
    for (auto p : pixels)
    {
        const unsigned char rgb[3] = { (unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p };
        std::fwrite (rgb, 1, 3, f);
    }
    std::fclose (f);
    const auto command = "convert '" + raw + "' '" + path + "' && rm -f '" + raw + "'";
    return std::system (command.c_str()) == 0;
}

HostWindow::HostWindow (int width, int height)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const int screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned)width, (unsigned)height, 0,
                                  BlackPixel (display, screen), 0x202020);
    XStoreName (display, window, "Tarnwick test host");
    XMapWindow (display, window);
    XSync (display, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow (display, window);
    XCloseDisplay (display);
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
    Picture picture;
    XWindowAttributes a {};
    if (XGetWindowAttributes (display, window, &a) == 0)
        return picture;

    // The server's own copy of the window: embedded children of the same depth included.
    XImage* image = XGetImage (display, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;

    picture.width = a.width;
    picture.height = a.height;
    picture.pixels.resize ((size_t)a.width * (size_t)a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            picture.pixels[(size_t)(y * a.width + x)] = (uint32_t)XGetPixel (image, x, y) & 0xFFFFFFu;
    XDestroyImage (image);
    return picture;
}
} // namespace testhost
