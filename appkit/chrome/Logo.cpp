/*
 * Parses two embedded SVG drawings on first use and keeps them in function-local statics, so the
 * returned pointers stay valid until the program shuts down and must not be deleted by callers. A
 * coloured maker logo is made by copying the parsed drawing, walking the copy's component tree and
 * storing it in a map keyed by the ARGB value. The parsed drawing itself stays unchanged, so a
 * copy starts from the source greys. A failed parse gives null, and the draw functions then paint
 * nothing.
 */
#include "appkit/chrome/Logo.h"

#include "LookData.h"

#include <map>
#include <memory>
#include <mutex>

namespace quorvane::appkit::chrome
{
namespace
{
std::unique_ptr<juce::Drawable> parse (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}

juce::Colour scaled (juce::Colour c, float factor)
{
    const auto channel = [factor] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (v * factor)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// Replacing one grey after another would also catch shapes an earlier
// replacement produced; one pass decides by each shape's own fill.
juce::FillType recoloured (const juce::FillType& fill, juce::Colour colour)
{
    if (! fill.isColour())
        return fill;

    // Alpha is part of the comparison, so only fully opaque shapes match; a half-transparent white
    // one keeps its fill.
    const auto original = fill.colour.getARGB();
    if (original == 0xFFFFFFFF)
        return colour;
    if (original == 0xFF999999)
        return scaled (colour, 0.8f);
    if (original == 0xFF444444)
        return scaled (colour, 0.45f);
    return fill;
}

void recolourTree (juce::Component& node, juce::Colour colour)
{
    // A group node is no DrawableShape, but its children are still visited below.
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&node))
    {
        shape->setFill (recoloured (shape->getFill(), colour));
        shape->setStrokeFill (recoloured (shape->getStrokeFill(), colour));
    }
    for (auto* child : node.getChildren())
        recolourTree (*child, colour);
}

const juce::Drawable* productLogo()
{
    static const auto logo = parse (LookData::ProductLogo_svg, LookData::ProductLogo_svgSize);
    return logo.get();
}
} // namespace

const juce::Drawable* logoDrawable()
{
    static const auto logo = parse (LookData::MakerLogo_svg, LookData::MakerLogo_svgSize);
    return logo.get();
}

void recolourLogo (juce::Drawable& logo, juce::Colour colour) { recolourTree (logo, colour); }

const juce::Drawable* logoFor (juce::Colour colour)
{
    const auto* logo = logoDrawable();
    if (logo == nullptr || colour.getARGB() == 0xFFFFFFFF)
        return logo;

    static std::mutex lock;
    static std::map<juce::uint32, std::unique_ptr<juce::Drawable>> byColour;

    // Held while the entry is looked up and built, so two threads asking for the same new colour
    // cannot both fill it. Later insertions leave the drawables already handed out where they are.
    const std::lock_guard<std::mutex> held (lock);
    auto& entry = byColour[colour.getARGB()];
    if (entry == nullptr)
    {
        entry = logo->createCopy();
        recolourLogo (*entry, colour);
    }
    return entry.get();
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Colour colour)
{
    if (const auto* logo = logoFor (colour))
        logo->drawWithin (g, area.withSizeKeepingCentre (area.getWidth() * scale, area.getHeight() * scale),
                          juce::RectanglePlacement::centred, 1.0f);
}

void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    if (const auto* logo = productLogo())
        logo->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}

} // namespace quorvane::appkit::chrome
