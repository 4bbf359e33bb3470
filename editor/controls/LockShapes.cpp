#include "editor/controls/LockShapes.h"

namespace reverb::ui
{
namespace
{
std::unique_ptr<juce::DrawablePath> filled (const juce::Path& path, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    drawable->setFill (colour);
    return drawable;
}
} // namespace

LockShape lockShape (juce::Rectangle<float> area, bool locked)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    LockShape shape;
    shape.strokeWidth = juce::jmax (0.15f * w, 1.2f);

    const float bodyTop = y + h - 0.52f * h;
    shape.body.addRoundedRectangle (x, bodyTop, w, y + h - bodyTop, 0.14f * w);

    const float r = 0.3f * w, cx = x + w / 2.0f;
    const float cy = y + shape.strokeWidth / 2.0f + r + (locked ? 0.12f * h : 0.0f);
    shape.shackle.startNewSubPath (cx - r, bodyTop);
    shape.shackle.addCentredArc (cx, cy, r, r, 0.0f, -juce::MathConstants<float>::halfPi,
                                 juce::MathConstants<float>::halfPi, false);
    shape.shackle.lineTo (cx + r, locked ? bodyTop : cy + 0.35f * (bodyTop - cy));
    return shape;
}

std::unique_ptr<juce::DrawablePath> lockIcon (bool ticked, juce::Colour colour)
{
    const auto lock = lockShape ({ 0.0f, 0.0f, 12.0f, 16.0f }, true);

    juce::Path icon;
    juce::PathStrokeType (lock.strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
        .createStrokedPath (icon, lock.shackle);

    juce::Path part;
    if (ticked)
    {
        icon.addPath (lock.body);
        const auto b = lock.body.getBounds();
        juce::Path tick;
        tick.startNewSubPath (b.getX() + 0.24f * b.getWidth(), b.getY() + 0.5f * b.getHeight());
        tick.lineTo (b.getX() + 0.43f * b.getWidth(), b.getY() + 0.74f * b.getHeight());
        tick.lineTo (b.getX() + 0.78f * b.getWidth(), b.getY() + 0.28f * b.getHeight());
        juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (part, tick);
    }
    else
        juce::PathStrokeType (1.2f).createStrokedPath (part, lock.body);
    icon.addPath (part);

    icon.setUsingNonZeroWinding (false); // the tick shows as a cut into the body
    return filled (icon, colour);
}

std::unique_ptr<juce::DrawablePath> switchIcon (bool on, juce::Colour colour)
{
    juce::Path track;
    track.addRoundedRectangle (0.0f, 4.0f, 16.0f, 8.0f, 4.0f);

    juce::Path icon;
    if (on)
    {
        icon = track;
        icon.addEllipse (9.5f, 5.5f, 5.0f, 5.0f);
        icon.setUsingNonZeroWinding (false); // the knob is cut out
    }
    else
    {
        juce::PathStrokeType (1.2f).createStrokedPath (icon, track);
        icon.addEllipse (1.5f, 5.5f, 5.0f, 5.0f);
    }
    return filled (icon, colour);
}

} // namespace reverb::ui
