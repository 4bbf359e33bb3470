#pragma once

// A window as the display server shows it, children included: what a user
// sees of a hosted editor, which is a window of its own inside the host's.
// Kept apart from the framework's headers (the X11 headers clash with them).

#include <cstdint>
#include <string>
#include <vector>

namespace test_support
{
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row

    std::uint32_t at (int x, int y) const { return pixels[(size_t)(y * width + x)]; }
    bool empty() const { return pixels.empty(); }
    // Writes a PNG (through ImageMagick's convert); false when it could not.
    bool save (const std::string& path) const;
};

// The window's whole area, read from the server; empty when it cannot be read.
Picture captureWindow (unsigned long window);

// Where the screenshots of the GUI tests go: the build folder's
// screenshots/, else the temporary folder.
std::string screenshotPath (const std::string& name);
} // namespace test_support
