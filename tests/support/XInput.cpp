#include "XInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

std::string keyNameOf (char c)
{
    switch (c)
    {
        case ' ': return "space";
        case '.': return "period";
        case '-': return "minus";
        case ',': return "comma";
        default: return std::string (1, c);
    }
}

// Plain data, set up before any constructor runs: a test program starts the
// manager while its globals are still being constructed.
pid_t manager = 0;
char managerHome[64] = {};

void stopManager()
{
    if (manager > 0)
    {
        kill (manager, SIGTERM);
        waitpid (manager, nullptr, 0);
        manager = 0;
    }
    if (managerHome[0] != 0)
    {
        std::error_code ignored;
        std::filesystem::remove_all (managerHome, ignored);
        managerHome[0] = 0;
    }
}

// A window manager announces itself with a check window on the root.
bool managerRunning (Display* display)
{
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}
} // namespace

XInput::XInput() : display (XOpenDisplay (nullptr)) {}

XInput::~XInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void XInput::moveTo (int x, int y) { XTestFakeMotionEvent (asDisplay (display), -1, x, y, CurrentTime); }

void XInput::press (int button) { XTestFakeButtonEvent (asDisplay (display), (unsigned)button, True, CurrentTime); }

void XInput::release (int button) { XTestFakeButtonEvent (asDisplay (display), (unsigned)button, False, CurrentTime); }

void XInput::click (int x, int y, int button)
{
    moveTo (x, y);
    press (button);
    release (button);
}

void XInput::wheel (int x, int y, bool up) { click (x, y, up ? 4 : 5); }

void XInput::keyEvent (const std::string& name, bool down)
{
    const KeySym sym = XStringToKeysym (name.c_str());
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (asDisplay (display), sym) : 0;
    if (code != 0)
        XTestFakeKeyEvent (asDisplay (display), code, down ? True : False, CurrentTime);
}

void XInput::keyDown (const std::string& name) { keyEvent (name, true); }
void XInput::keyUp (const std::string& name) { keyEvent (name, false); }

void XInput::key (const std::string& name)
{
    keyDown (name);
    keyUp (name);
}

void XInput::type (const std::string& text)
{
    for (const char c : text)
    {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital)
            keyDown ("Shift_L");
        key (keyNameOf (capital ? (char)(c - 'A' + 'a') : c));
        if (capital)
            keyUp ("Shift_L");
    }
}

void XInput::flush() { XFlush (asDisplay (display)); }

unsigned long XInput::focusWindow() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus (asDisplay (display), &focus, &revert);
    return focus;
}

unsigned long XInput::rootWindow() const { return DefaultRootWindow (asDisplay (display)); }

bool startWindowManager()
{
    if (manager > 0)
        return true;

    char folder[] = "/tmp/openbox-home-XXXXXX";
    static_assert (sizeof (folder) <= sizeof (managerHome));
    if (mkdtemp (folder) == nullptr)
        return false;
    const std::string home (folder);
    std::memcpy (managerHome, folder, sizeof (folder));

    manager = fork();
    if (manager == 0)
    {
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        execlp ("openbox", "openbox", "--sm-disable", (char*)nullptr);
        _exit (127);
    }
    std::atexit (stopManager);
    if (manager < 0)
        return false;

    Display* display = XOpenDisplay (nullptr);
    bool running = false;
    for (int i = 0; i < 100 && display != nullptr && ! running; ++i)
    {
        running = managerRunning (display);
        if (! running)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (display != nullptr)
        XCloseDisplay (display);
    return running;
}
} // namespace test_support
