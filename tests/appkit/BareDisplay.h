#pragma once

// A test window on a virtual display without a window manager. The
// framework only looks up the window manager's atoms (it never creates
// them) and then sets window properties with them, which such a display
// answers with BadAtom. Creating the atoms first, on a connection that
// stays open, keeps them for the framework.

namespace test_support
{
// Call before the framework's first window; safe to call more than once.
void prepareBareDisplay();
} // namespace test_support
