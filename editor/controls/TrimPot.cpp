#include "editor/controls/TrimPot.h"

#include "appkit/Look.h"
#include "editor/controls/ControlGestures.h"

#include <cmath>
#include <utility>

namespace reverb::ui
{
namespace
{
constexpr float travel = 160.0f; // pixels for the whole range
constexpr float knob = 13.0f;

// Alt, or Ctrl where the desktop takes Alt-drag and Alt-wheel for itself.
bool turns (const juce::ModifierKeys& mods) { return mods.isAltDown() || mods.isCtrlDown(); }
} // namespace

TrimPot::TrimPot (params::Handle h, const juce::String& t, juce::Colour c)
    : colour (c), handle (std::move (h)), title (t)
{}

void TrimPot::refresh()
{
    const float v = handle.normalised();
    if (v != shownValue || std::isnan (v) || std::isnan (shownValue))
    {
        shownValue = v;
        repaint();
        if (hover || drag.isDragging())
            report (true);
    }
}

void TrimPot::report (bool active)
{
    if (onReport)
        onReport (title, handle.valueText(), active);
}

void TrimPot::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
    report (true);
}

void TrimPot::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
    if (! drag.isDragging())
        report (false);
}

void TrimPot::mouseDown (const juce::MouseEvent& e)
{
    if (! turns (e.mods) || ! handle.isBound())
        return;
    drag.start (handle, e);
    report (true);
}

void TrimPot::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.follow (handle, e, travel))
        refresh();
}

void TrimPot::mouseUp (const juce::MouseEvent&)
{
    if (drag.end (handle))
        report (hover);
}

void TrimPot::mouseDoubleClick (const juce::MouseEvent&)
{
    handle.setAsGesture (handle.toReal (handle.normalisedDefault()));
    refresh();
}

void TrimPot::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! turns (e.mods))
        return;
    wheelNudge (handle, e, wheel);
    refresh();
}

void TrimPot::paint (juce::Graphics& g)
{
    const bool lit = hover || drag.isDragging();
    const float kx = (float)getWidth() / 2.0f - knob / 2.0f, ky = (float)getHeight() / 2.0f - knob / 2.0f;
    const float cx = kx + knob / 2.0f, cy = ky + knob / 2.0f;

    g.setColour (atAlpha (juce::Colours::black, 0.85));
    g.fillEllipse (kx, ky, knob, knob);

    g.setGradientFill (juce::ColourGradient (juce::Colours::black, cx, ky, palette::accentEdge, cx, ky + knob, false));
    g.drawEllipse (kx + 0.5f, ky + 0.5f, 12.0f, 12.0f, 1.0f);

    g.setColour (brightened (palette::bgRaised, lit ? 0.3 : 0.12));
    g.fillEllipse (kx + 2.2f, ky + 2.2f, 8.6f, 8.6f);

    // From -135 degrees at 0 to +135 at 1, clockwise from straight up.
    const float a = handle.normalised() * 4.712389f - 2.3561945f;
    const juce::Point<float> p (cx + 4.03f * std::sin (a), cy - 4.03f * std::cos (a));
    const juce::Point<float> q (cx + 4.03f * std::sin (a + juce::MathConstants<float>::pi),
                                cy - 4.03f * std::cos (a + juce::MathConstants<float>::pi));

    g.setColour (atAlpha (juce::Colours::black, 0.9));
    g.drawLine ({ p, q }, 1.8f);

    g.setColour (lit ? brightened (colour, 0.3) : colour);
    g.fillEllipse (p.x - 1.2f, p.y - 1.2f, 2.4f, 2.4f);
}

} // namespace reverb::ui
