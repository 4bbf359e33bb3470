#pragma once

// Pictures the GUI tests write for people to look at: into the build
// folder's screenshots/, or the temporary folder outside a build.

#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace shots
{
inline juce::File folder()
{
    const char* build = std::getenv ("TARNWICK_BUILD_DIR");
    auto f = build != nullptr ? juce::File (build).getChildFile ("screenshots")
                              : juce::File::getSpecialLocation (juce::File::tempDirectory);
    f.createDirectory();
    return f;
}

inline void save (const juce::Image& image, const juce::String& name)
{
    auto file = folder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// What the display server shows of a screen area: what a user sees.
inline juce::Image screen (juce::Rectangle<int> area)
{
    const auto pixels = captureScreen (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image image (juce::Image::RGB, std::max (area.getWidth(), 1), std::max (area.getHeight(), 1), true);
    if (pixels.size() == (size_t)(area.getWidth() * area.getHeight()))
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[(size_t)(y * area.getWidth() + x)]));
    return image;
}
} // namespace shots
