#pragma once

// Points of the editor at 1280 x 600 that tell a user at a glance that the
// whole window is there, in place and unscaled: the mode bar with Plate
// selected, the graph's filter chips, the faders' fills, the mix handle,
// the header, the panel and the footer. Colours are those of a new
// instance (default settings, Plate, no audio). The editor's own test holds
// the table to what the editor paints; the hosted tests look for it in what
// the display server shows. Plain C++: every test program can include it.

#include <cstdint>
#include <cstdlib>
#include <string>

namespace test_support
{
struct Landmark
{
    const char* what;
    int x, y;          // in the editor, pixels at zoom 100 %
    std::uint32_t rgb; // 0xRRGGBB
};

inline constexpr Landmark editorLandmarks[] = {
    { "Plate tab's lit edge", 290, 38, 0x9778FF },
    { "Hall tab, not lit", 460, 38, 0x141B27 },
    { "low cut chip, on", 31, 121, 0xFF8A3D },
    { "low-pass chip, off", 105, 121, 0x636367 },
    { "decay fader's fill", 1056, 450, 0x624EA3 },
    { "tone fader's fill", 1144, 450, 0x624EA3 },
    { "mix handle at 30 %", 1225, 384, 0xEE8A49 },
    { "canvas beside the graph", 1025, 300, 0x0C0C13 },
    { "panel behind the faders", 1213, 300, 0x13121C },
    { "header bar", 900, 15, 0x111119 },
    { "footer", 640, 590, 0x111119 },
};

// Every channel within the tolerance.
inline bool looksLike (std::uint32_t seen, std::uint32_t wanted, int tolerance = 10)
{
    for (int shift : { 16, 8, 0 })
        if (std::abs ((int)((seen >> shift) & 0xFF) - (int)((wanted >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Whether every landmark shows, scaled and moved by the origin, in a picture
// read through pixelAt (x, y) -> 0xRRGGBB.
template <typename PixelAt>
bool landmarksShown (PixelAt pixelAt, int originX, int originY, float scale, int tolerance = 10)
{
    for (const auto& mark : editorLandmarks)
        if (! looksLike (pixelAt (originX + (int)((float)mark.x * scale), originY + (int)((float)mark.y * scale)),
                         mark.rgb, tolerance))
            return false;
    return true;
}

inline std::string hex (std::uint32_t rgb)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 20; shift >= 0; shift -= 4)
        s += digits[(rgb >> shift) & 0xF];
    return s;
}
} // namespace test_support
