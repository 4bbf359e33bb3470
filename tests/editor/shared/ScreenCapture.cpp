#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<std::uint32_t> captureScreen (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return pixels;

    XSync (display, False);
    if (XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned)width, (unsigned)height,
                                   AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t)width * (size_t)height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back (0xFF000000u | (std::uint32_t) (XGetPixel (image, column, row) & 0xFFFFFFu));
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return pixels;
}
