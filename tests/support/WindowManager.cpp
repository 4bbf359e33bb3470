#include "support/WindowManager.h"
#include "support/StopChild.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support
{
namespace
{
// Plain data: the manager starts while the test program's statics are made.
pid_t manager = 0;
char managerHome[64] = {};

void stopManager()
{
    if (manager > 0)
    {
        stopChild (manager);
        manager = 0;
    }
    if (managerHome[0] != 0)
        std::system ((std::string ("rm -rf '") + managerHome + "'").c_str());
}

// A manager announces itself with a check window on the root.
bool managerRuns()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                &count, &after, &data) == Success)
        {
            found = count == 1;
            if (data != nullptr)
                XFree (data);
        }
    }
    XCloseDisplay (display);
    return found;
}
} // namespace

bool startWindowManager()
{
    if (manager > 0)
        return true;

    std::snprintf (managerHome, sizeof (managerHome), "/tmp/wm-home-XXXXXX");
    if (mkdtemp (managerHome) == nullptr)
    {
        managerHome[0] = 0;
        return false;
    }
    std::atexit (stopManager);
    const std::string home (managerHome);

    manager = fork();
    if (manager == 0)
    {
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        const int quiet = open ("/dev/null", O_WRONLY);
        dup2 (quiet, 1);
        dup2 (quiet, 2);
        execlp ("openbox", "openbox", "--sm-disable", (char*)nullptr);
        _exit (127);
    }
    if (manager < 0)
        return false;

    for (int waited = 0; waited < 10000; waited += 50)
    {
        if (managerRuns())
            return true;
        if (waitpid (manager, nullptr, WNOHANG) == manager)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return false;
}

ScreenArea placeOnScreen (unsigned long window)
{
    ScreenArea area;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return area;
    XSync (display, False);
    XWindowAttributes a {};
    Window child = 0;
    if (XGetWindowAttributes (display, window, &a) != 0 &&
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &area.x, &area.y, &child) != 0)
    {
        area.width = a.width;
        area.height = a.height;
    }
    XCloseDisplay (display);
    return area;
}

unsigned long rootWindow()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    const auto root = DefaultRootWindow (display);
    XCloseDisplay (display);
    return root;
}
} // namespace test_support
