#pragma once

// A window manager for tests that must see what users of a desktop see: the
// manager places, frames and focuses the windows. Kept apart from the
// framework's headers (the X11 headers clash with them).

namespace test_support
{
// Starts openbox on the current display (a virtual display of the test
// program's own) with a home folder of its own; it stops when the process
// ends. False when no manager took the display within 10 s.
bool startWindowManager();

// Where a window lies on the screen as the display server has it (without
// the manager's frame); all zero when it cannot be read.
struct ScreenArea
{
    int x = 0, y = 0, width = 0, height = 0;
};
ScreenArea placeOnScreen (unsigned long window);

// The screen's root window, for photographs of the whole screen.
unsigned long rootWindow();
} // namespace test_support
