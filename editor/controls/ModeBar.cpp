#include "editor/controls/ModeBar.h"

#include "appkit/Look.h"
#include "editor/shared/ModeColours.h"
#include "editor/shared/TooltipTable.h"

#include <cmath>
#include <utility>

namespace reverb::ui
{
namespace
{
const char* const labels[] = { "PLATE", "HALL", "AMBIENCE", "ROOM" };

constexpr float glowRate = 0.28f;
constexpr float glowSnap = 0.02f;

float trackedWidth (const juce::String& text, float height, float tracking)
{
    return tracked (text, height, tracking).getBoundingBox (0, -1, true).getWidth();
}
} // namespace

ModeBar::ModeBar (params::Handle h) : mode (std::move (h)) {}

ModeBar::~ModeBar() = default;

void ModeBar::setColourful (bool on)
{
    if (on != colourful)
    {
        colourful = on;
        repaint();
    }
}

int ModeBar::tabWidth() const { return juce::jmax (1, getWidth() / 4); }

int ModeBar::tabAt (float x) const
{
    if (x < 0.0f)
        return -1;
    const int i = (int)x / tabWidth();
    return i <= 3 ? i : -1;
}

int ModeBar::currentMode() const { return (int)mode.real(); }

void ModeBar::mouseMove (const juce::MouseEvent& e)
{
    const int i = tabAt ((float)e.x);
    if (i != hover)
    {
        hover = i;
        repaint();
    }
}

void ModeBar::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void ModeBar::mouseDown (const juce::MouseEvent& e)
{
    const int i = tabAt ((float)e.x);
    if (i < 0)
        return;

    if (i != currentMode())
    {
        mode.beginGesture();
        mode.setNormalised (mode.toNormalised ((float)i));
        mode.endGesture();
    }
    tick();
}

void ModeBar::tick()
{
    const float v = mode.real();
    if (v != shownValue || std::isnan (v) || std::isnan (shownValue))
    {
        shownValue = v;
        repaint();
    }

    bool moved = false;
    for (int k = 0; k < 4; ++k)
    {
        auto& g = glow[(size_t)k];
        const float target = k == hover ? 1.0f : 0.0f;
        if (g != target)
        {
            g += (target - g) * glowRate;
            if (std::abs (target - g) < glowSnap)
                g = target;
            moved = true;
        }
    }
    if (moved)
        repaint();
}

juce::String ModeBar::tip (juce::Point<float> p)
{
    const int i = tabAt (std::trunc (p.x));
    return i >= 0 ? tipText (tips::plate + i) : juce::String();
}

void ModeBar::paint (juce::Graphics& g)
{
    const int s = tabWidth(), m = currentMode();
    const int bottom = getHeight() - 1;

    // The baseline is open under the selected tab.
    g.setColour (palette::accentWash);
    g.drawHorizontalLine (bottom, 0.0f, (float)(m * s + 3));
    g.drawHorizontalLine (bottom, (float)(m * s + 3 + juce::jmax (s - 6, 0)), (float)getWidth());

    for (int i = 0; i < 4; ++i)
        paintTab (g, i, i == m);
}

void ModeBar::paintTab (juce::Graphics& g, int i, bool selected)
{
    const int s = tabWidth();
    const float glowNow = glow[(size_t)i];
    const float x = (float)(s * i + 2), w = (float)juce::jmax (s - 4, 0), H = (float)getHeight();
    const juce::Colour u = colourful ? modeColour (i) : (selected ? palette::warn : palette::accent);

    juce::Path outline; // the bottom corners lie below the bar
    outline.addRoundedRectangle (x, 0.0f, w, H + 6.0f, 9.0f, 9.0f, true, true, false, false);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (x, 0.0f, w, H).getSmallestIntegerContainer());

        const double top = selected ? 0.3 : 0.07 + 0.07 * glowNow;
        const double low = selected ? 0.1 : 0.02;
        g.setGradientFill (juce::ColourGradient (atAlpha (u, top), 0.0f, 0.0f, atAlpha (u, low), 0.0f, H, false));
        g.fillPath (outline);

        g.setColour (atAlpha (u, selected ? 0.75 : 0.22 + 0.33 * glowNow));
        g.strokePath (outline, juce::PathStrokeType (selected ? 1.4f : 1.0f));

        if (selected)
        {
            g.setColour (u);
            g.fillRoundedRectangle (x + 8.0f, 1.0f, w - 16.0f, 2.0f, 1.0f);
        }
    }

    g.setColour (selected ? brightened (u, 0.3)
                          : atAlpha (brightened (u, 0.1), 0.85).interpolatedWith (brightened (u, 0.4), glowNow));

    const juce::String label (labels[i]);
    float tx = x + 8.0f;
    const float tw = juce::jmax (w - 16.0f, 0.0f);
    float room = juce::jmin (trackedWidth (label, 18.0f, 0.08f) + 4.0f, tw);
    tx += (tw - room) / 2.0f;
    room -= 2.0f;

    // Too long at 18 with tracking: drawn without tracking at the largest height that fits.
    float tracking = 0.08f;
    float h = fitHeight (label, 18.0f, tracking, room, 8.0f);
    if (h < 18.0f)
    {
        tracking = 0.0f;
        h = fitHeight (label, 18.0f, tracking, room, 8.0f);
    }
    drawTracked (g, label, { tx, 0.0f, juce::jmax (room, 0.0f), H }, h, tracking, juce::Justification::left);
}

} // namespace reverb::ui
