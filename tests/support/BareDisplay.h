#pragma once

// Test windows on a virtual display without a window manager.

namespace test_support
{
// Starts a virtual display for this process alone and points DISPLAY at
// it, so a test that photographs the screen sees only its own windows.
// The display stops when the process ends. Call before the framework
// starts; false when no display could be started.
bool useDisplayOfItsOwn (const char* screen = "1920x1080x24");

// The process id of the display that useDisplayOfItsOwn started, 0 without one.
int displayServerProcess();

// The framework only looks up the window manager's atoms (it never creates
// them) and sets window properties with them, which a display without a
// window manager answers with BadAtom. Creating the atoms first, on a
// connection that stays open, keeps them for the framework. Call before the
// framework's first window; safe to call more than once.
void prepareBareDisplay();

// A window that is destroyed between two requests about it (the framework
// asks which window has the focus, then that window's parent; a window
// manager's frame may go in between) answers the second with BadWindow. The
// standalone program's framework ignores X errors; in a test program it
// installs no handler, and Xlib's own ends the program. This lets such
// BadWindow errors pass and leaves every other error to Xlib's handler.
void letGoneWindowsPass();

// A test fixture's first member: a bare display of the test's own, made
// ready for the framework's windows before the framework starts.
struct BareDisplayFirst
{
    BareDisplayFirst()
    {
        if (useDisplayOfItsOwn())
            prepareBareDisplay();
    }
};
} // namespace test_support
