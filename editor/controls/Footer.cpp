#include "editor/controls/Footer.h"

#include "appkit/Look.h"
#include "editor/controls/TrimPot.h"
#include "editor/shared/TooltipTable.h"

#include <cmath>
#include <utility>

namespace reverb::ui
{
namespace
{
constexpr int leftStrip = 250;
constexpr int rightReserve = 198;
constexpr int controlWidth = 27;
constexpr float loadSmoothing = 0.06f;
} // namespace

Footer::Footer()
{
    for (auto* anchor : { &loopAnchor, &cpuAnchor })
    {
        anchor->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*anchor);
    }
}

Footer::~Footer() = default;

juce::Rectangle<int> Footer::cpuArea() const
{
    const int m = juce::jmin (getWidth(), leftStrip);
    return { 12, 0, juce::jmin (juce::jmax (m - 24, 0), 90), juce::jmax (getHeight(), 0) };
}

juce::Rectangle<int> Footer::reportArea() const
{
    const int m = juce::jmin (getWidth(), leftStrip);
    return { 12, 0, juce::jmax (m - 24, 0), juce::jmax (getHeight(), 0) };
}

juce::Rectangle<int> Footer::playButton() const
{
    const int a = juce::jmax (getWidth() - 18, 0), s = juce::jmin (a, 190);
    const int sw = juce::jmax (s - 4, 0), bh = juce::jmax (getHeight() - 10, 0);
    return { a - s + 2, 5, juce::jmin (sw, bh + 6), bh };
}

juce::Rectangle<int> Footer::loopNameBox() const
{
    const int a = juce::jmax (getWidth() - 18, 0), s = juce::jmin (a, 190);
    const int sw = juce::jmax (s - 4, 0), bh = juce::jmax (getHeight() - 10, 0);
    return { a - s + 2 + bh + 10, 5, juce::jmax (sw - bh - 10, 0), bh };
}

void Footer::followLoad (float load)
{
    cpuSmoothed += (load - cpuSmoothed) * loadSmoothing;
    const float s = std::round (cpuSmoothed * 10.0f) / 10.0f;
    if (s != cpuShown || std::isnan (s) || std::isnan (cpuShown))
    {
        cpuShown = s;
        if (! reportShown) // the report covers the readout
            repaint (cpuArea());
    }
}

void Footer::addControl (std::unique_ptr<juce::Component> control)
{
    addAndMakeVisible (*control);
    controls.push_back (std::move (control));
    resized();
}

void Footer::syncControls()
{
    for (auto& control : controls)
        if (auto* pot = dynamic_cast<TrimPot*> (control.get()))
            pot->refresh();
}

void Footer::setLoopState (bool available, bool nowPlaying, const juce::String& name)
{
    if (available != loopsAvailable || nowPlaying != playing || name != loopName)
    {
        loopsAvailable = available;
        playing = nowPlaying;
        loopName = name;
        repaint();
    }
}

void Footer::showReport (const juce::String& name, const juce::String& value, bool active)
{
    reportName = name;
    reportValue = value;
    reportShown = active;
    repaint();
}

void Footer::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position.roundToInt();
    if (cpuArea().contains (p) && onCpu)
        onCpu();
    else if (loopsAvailable && playButton().contains (p))
    {
        if (onPlayStop)
            onPlayStop();
    }
    else if (loopsAvailable && loopNameBox().contains (p))
    {
        if (onPickLoop)
            onPickLoop();
    }
}

juce::String Footer::tip (juce::Point<float> p)
{
    if (cpuArea().toFloat().contains (p))
        return tipText (tips::dspLoad);
    if (loopsAvailable && playButton().toFloat().contains (p))
        return tipText (tips::playStop);
    if (loopsAvailable && loopNameBox().toFloat().contains (p))
        return tipText (tips::pickLoop);
    return {};
}

void Footer::resized()
{
    loopAnchor.setBounds (loopNameBox());
    cpuAnchor.setBounds (cpuArea());

    const int ww = juce::jmax (getWidth(), 0), m = juce::jmin (ww, leftStrip);
    const int avail = ww - m - juce::jmin (ww - m, rightReserve);

    int n = 0;
    for (auto& control : controls)
        n += control->isVisible() ? 1 : 0;
    const int sum = controlWidth * n;
    const int gap = n >= 2 ? juce::jlimit (4, 22, (avail - sum) / (n + 1)) : 0;

    int left = m + juce::jmax ((avail - gap * (n - 1) - sum) / 2, 0);
    for (auto& control : controls)
        if (control->isVisible())
        {
            control->setBounds (left, 4, controlWidth, juce::jmax (getHeight() - 8, 0));
            left += controlWidth + gap;
        }
}

void Footer::paint (juce::Graphics& g)
{
    g.fillAll (palette::bgPanel);
    g.setColour (palette::accentWash);
    g.drawHorizontalLine (0, 0.0f, (float)getWidth());

    g.setFont (textFont (13.0f));
    paintReadout (g);
    if (loopsAvailable && g.clipRegionIntersects (playButton().getUnion (loopNameBox()).expanded (2)))
        paintLoop (g);
}

void Footer::paintReadout (juce::Graphics& g)
{
    if (reportShown)
    {
        const auto area = reportArea();
        g.setColour (palette::textDim);
        g.drawText (reportName, area, juce::Justification::centredLeft, true);
        g.setColour (palette::text);
        g.drawText (reportValue, area, juce::Justification::centredRight, true);
        return;
    }

    const auto area = cpuArea();
    g.setColour (palette::textFaint);
    g.drawText ("CPU", area, juce::Justification::centredLeft, true);
    g.drawText ("%", area, juce::Justification::centredRight, true);

    // Right to left in fixed cells, so the digits keep their places.
    const auto font = g.getCurrentFont();
    const float digit = textWidth (font, "0"), point = textWidth (font, ".");
    const auto number = juce::String (cpuShown, 1);
    float right = (float)area.getRight() - 16.0f;
    for (int i = number.length(); --i >= 0;)
    {
        const auto c = number[i];
        const float cell = c == '.' ? point : digit;
        g.drawText (juce::String::charToString (c),
                    juce::Rectangle<float> (right - cell, (float)area.getY(), cell, (float)area.getHeight()),
                    juce::Justification::centred, false);
        right -= cell;
    }
}

void Footer::paintLoop (juce::Graphics& g)
{
    const auto button = playButton().toFloat();
    g.setColour (playing ? atAlpha (palette::warn, 0.16) : palette::bgRaised);
    g.fillRoundedRectangle (button, 4.0f);
    g.setColour (playing ? palette::warn : palette::accentWash);
    g.drawRoundedRectangle (button, 4.0f, 1.0f);

    const float cx = button.getCentreX(), cy = button.getCentreY();
    g.setColour (playing ? palette::warn : palette::textDim);
    if (playing)
        g.fillRect (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
    else
    {
        juce::Path triangle;
        triangle.addTriangle (cx - 3.5f, cy - 5.0f, cx - 3.5f, cy + 5.0f, cx + 5.0f, cy);
        g.fillPath (triangle);
    }

    const auto box = loopNameBox().toFloat();
    g.setColour (palette::bgRaised);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (palette::accentWash);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    const float px = box.getX(), py = box.getY(), pw = box.getWidth(), ph = box.getHeight();
    g.setColour (playing ? palette::text : palette::textDim);
    g.drawText (loopName.isEmpty() ? juce::String ("Pick a loop") : loopName,
                juce::Rectangle<float> (px + 8.0f, py, juce::jmax (juce::jmax (pw - 16.0f, 0.0f) - 10.0f, 0.0f),
                                        juce::jmax (ph, 0.0f))
                    .toNearestInt(),
                juce::Justification::centredLeft, true);

    const float m = py + ph / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (px + pw - 14.0f, m - 2.0f, px + pw - 6.0f, m - 2.0f, px + pw - 10.0f, m + 3.0f);
    g.setColour (palette::textDim);
    g.fillPath (arrow);
}

} // namespace reverb::ui
