/*
 * Copies what an X11 display shows of a window into a Picture, writes pictures to image files and
 * chooses the folder for them. Each capture opens and closes its own display connection; without a
 * display or a viewable window it returns an empty Picture, which save() refuses to write.
 */
#include "support/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace test_support
{
bool Picture::save (const std::string& path) const
{
    if (empty())
        return false;
    // The pixels go first into a binary PPM beside the target, which convert then turns into the
    // format that the path's extension names. The raw file is removed only if convert succeeds.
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

// The window's area read from the root window: what the screen shows there,
// whatever the window's own depth, and every child window in it.
Picture captureWindow (unsigned long window)
{
    Picture picture;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return picture;

    XSync (display, False);
    XWindowAttributes a {};
    int x = 0, y = 0;
    Window child = 0;
    const auto root = DefaultRootWindow (display);
    if (XGetWindowAttributes (display, window, &a) != 0 && a.map_state == IsViewable &&
        XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child) != 0)
    {
        // XGetImage fails for an area that reaches beyond the root window, so the size is cut at
        // the right and bottom edges: a window 1280 wide at x = 200 on a screen 1280 wide gives
        // 1080 columns. One that starts left of or above the screen is not captured.
        const int w = std::min (a.width, DisplayWidth (display, DefaultScreen (display)) - x);
        const int h = std::min (a.height, DisplayHeight (display, DefaultScreen (display)) - y);
        if (x >= 0 && y >= 0 && w > 0 && h > 0)
            if (XImage* image = XGetImage (display, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap))
            {
                picture.width = w;
                picture.height = h;
                picture.pixels.resize ((size_t)w * (size_t)h);
                for (int row = 0; row < h; ++row)
                    for (int column = 0; column < w; ++column)
                        picture.pixels[(size_t)(row * w + column)] =
                            (std::uint32_t)XGetPixel (image, column, row) & 0xFFFFFFu;
                XDestroyImage (image);
            }
    }
    XCloseDisplay (display);
    return picture;
}

std::string screenshotPath (const std::string& name)
{
    const char* build = std::getenv ("TARNWICK_BUILD_DIR");
    const auto folder =
        build != nullptr ? std::filesystem::path (build) / "screenshots" : std::filesystem::temp_directory_path();
    // Made here because fopen in save() creates no folders.
    std::filesystem::create_directories (folder);
    return (folder / name).string();
}
} // namespace test_support
