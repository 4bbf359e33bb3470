#pragma once

// What the display server shows, read back from its root window, for looking
// at what a user sees. Kept apart from the framework's headers: the X11
// headers define names that clash with them.

#include <cstdint>
#include <vector>

// ARGB pixels of the screen area, row by row; empty when it cannot be read.
std::vector<std::uint32_t> captureScreen (int x, int y, int width, int height);
