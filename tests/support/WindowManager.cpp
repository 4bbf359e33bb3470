#include "support/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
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
pid_t manager = 0;
std::string managerHome;

void stopManager()
{
    if (manager > 0)
    {
        kill (manager, SIGTERM);
        waitpid (manager, nullptr, 0);
        manager = 0;
    }
    if (! managerHome.empty())
        std::system (("rm -rf '" + managerHome + "'").c_str());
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

    char folder[] = "/tmp/wm-home-XXXXXX";
    if (mkdtemp (folder) == nullptr)
        return false;
    managerHome = folder;
    std::atexit (stopManager);

    manager = fork();
    if (manager == 0)
    {
        setenv ("HOME", managerHome.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (managerHome + "/.config").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (managerHome + "/.cache").c_str(), 1);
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
