#include "editor/window/LoadPanel.h"

#include "appkit/Look.h"
#include "plugin/ProductIdentity.h"
#include "plugin/ReverbProcessor.h"

#include <algorithm>
#include <cstdio>

namespace reverb
{
namespace
{
namespace palette = ui::palette;

constexpr const char* stageNames[DspLoad::numStages] = { "REVERB", "ANALYZERS", "LOOP", "TOTAL" };
constexpr int totalStage = (int)DspStage::Total;

juce::String formatted (const char* format, const char* name, double a, double b)
{
    char line[128];
    std::snprintf (line, sizeof (line), format, name, a, b);
    return line;
}
} // namespace

int LoadPanel::Layout::rowTop (int row) const
{
    int y = rowsTop;
    for (int i = 0; i < row; ++i)
        y += rowHeight[i];
    return y;
}

LoadPanel::Layout LoadPanel::layoutFor (int width, int height)
{
    Layout l;
    const int inner = std::max (width - 24, 0);
    const int innerHeight = std::max (height - 12, 0);
    const int bottom = 6 + innerHeight;
    const auto remaining = [bottom] (int y) { return std::max (bottom - y, 0); };

    l.inner = inner;
    const int titleHeight = std::min (innerHeight, 24);
    l.title = { 12, 6, inner, titleHeight };

    const int historyTop = 6 + titleHeight;
    const int historyHeight = std::min (innerHeight - titleHeight, 70);
    l.history = { 12, historyTop, inner, historyHeight };
    const int gap = std::min (innerHeight - titleHeight - historyHeight, 8);

    int y = historyTop + historyHeight + gap;
    l.rowsTop = y;
    for (auto& rowHeight : l.rowHeight)
    {
        rowHeight = std::min (remaining (y), 24);
        y += rowHeight;
    }
    l.overruns = { 12, y, inner, std::min (remaining (y), 26) };

    l.nameWidth = std::min (inner, 92);
    l.worstWidth = std::min (inner - l.nameWidth, 52);
    const int rest = inner - l.nameWidth - l.worstWidth;
    l.worstX = 12 + l.nameWidth + rest;
    l.meanWidth = std::min (rest, 56);
    l.meanX = l.worstX - l.meanWidth;
    l.barX = 12 + l.nameWidth + 6;
    l.barWidth = std::max (rest - l.meanWidth - 12, 0);

    const int buttonHeight = std::min (innerHeight, 26);
    const int buttonWidth = std::min (inner, 90);
    const int buttonY = 6 + innerHeight - buttonHeight;
    l.reset = { 12, buttonY, buttonWidth, buttonHeight };
    l.copy = { 12 + inner - buttonWidth, buttonY, buttonWidth, buttonHeight };
    return l;
}

LoadPanel::LoadPanel (ReverbProcessor& p) : processor (&p)
{
    setSize (panelWidth, panelHeight);
    startTimerHz (15);
}

LoadPanel::~LoadPanel() { stopTimer(); }

void LoadPanel::release()
{
    stopTimer();
    processor = nullptr;
}

void LoadPanel::setInView (bool inView)
{
    if (processor == nullptr || inView == isTimerRunning())
        return;
    if (inView)
    {
        startTimerHz (15);
        repaint();
    }
    else
        stopTimer();
}

void LoadPanel::timerCallback()
{
    if (copiedCountdown > 0)
        --copiedCountdown;
    repaint();
}

juce::String LoadPanel::report() const
{
    if (processor == nullptr)
        return {};
    const auto& load = processor->dspLoad;
    juce::String text;
    text << juce::String (product.productName.data(), product.productName.size()) << " DSP report  |  "
         << juce::String (processor->getSampleRate() / 1000.0, 1) << " kHz  |  block " << processor->getBlockSize()
         << "\n";

    char header[64];
    std::snprintf (header, sizeof (header), "%-10s %8s %8s\n", "STAGE", "MEAN", "WORST");
    text << header;

    for (int j = 0; j < DspLoad::numStages; ++j)
        text << formatted ("%-10s %7.1f%% %7.0f%%\n", stageNames[j], load.get (load.mean[(size_t)j]),
                           load.get (load.worst[(size_t)j]));

    text << "OVERRUNS " << load.overruns.load (std::memory_order_relaxed) << "\n";
    return text;
}

void LoadPanel::mouseDown (const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;
    const auto l = layoutFor (getWidth(), getHeight());
    const auto at = e.getPosition();

    if (l.reset.contains (at))
    {
        processor->dspLoad.clearPeaks();
        repaint();
    }
    else if (l.copy.contains (at))
    {
        juce::SystemClipboard::copyTextToClipboard (report());
        copiedCountdown = copiedTicks;
        repaint();
    }
}

void LoadPanel::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    const auto l = layoutFor (getWidth(), getHeight());

    g.setColour (palette::text);
    ui::drawTracked (g, "DSP LOAD", l.title.toFloat(), 13.0f, 0.12f, juce::Justification::centredLeft);
    g.setColour (palette::textDim);
    ui::drawTracked (g, "MEAN / WORST", l.title.toFloat(), 11.0f, 0.1f, juce::Justification::centredRight);

    paintHistory (g, l);
    for (int j = 0; j < DspLoad::numStages; ++j)
        paintStage (g, l, j);

    const int overruns = processor->dspLoad.overruns.load (std::memory_order_relaxed);
    g.setFont (ui::textFont (13.0f));
    g.setColour (overruns <= 0 ? palette::textDim : palette::warn);
    g.drawText ("Overruns " + juce::String (overruns), l.overruns, juce::Justification::centredLeft, true);

    drawButton (g, l.reset, "RESET");
    drawButton (g, l.copy, copiedCountdown > 0 ? "COPIED" : "COPY");
}

void LoadPanel::paintHistory (juce::Graphics& g, const Layout& l)
{
    const auto& load = processor->dspLoad;
    const auto strip = l.history.toFloat();
    const float height = strip.getHeight();
    const float step = strip.getWidth() / (float)DspLoad::historySize;

    g.setColour (palette::bgWell);
    g.fillRoundedRectangle (strip, 3.0f);

    // The strip's full height is 150 %: the line marks 100 %.
    g.setColour (palette::accentEdge);
    g.fillRect (strip.getX(), strip.getBottom() - height * 2.0f / 3.0f, strip.getWidth(), 1.0f);

    const int newest = load.historyIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < DspLoad::historySize; ++i)
    {
        const float v = load.get (load.history[(size_t)((newest + i + 1) % DspLoad::historySize)]);
        if (! (v > 0.01f))
            continue;
        const float h = std::clamp (v / 150.0f, 0.0f, 1.0f) * height;
        g.setColour (v > 100.0f ? palette::warn : ui::atAlpha (palette::accent, 0.75));
        g.fillRect (strip.getX() + (float)i * step, strip.getBottom() - h, std::max (step, 1.0f), h);
    }
}

void LoadPanel::paintStage (juce::Graphics& g, const Layout& l, int j)
{
    const auto& load = processor->dspLoad;
    const bool total = j == totalStage;
    const float mean = load.get (load.mean[(size_t)j]);
    const float worst = load.get (load.worst[(size_t)j]);
    const int y = l.rowTop (j);
    const int rowHeight = l.rowHeight[j];

    // The name's ink starts at the panel's inner edge, on a baseline centred in the row.
    auto name = ui::tracked (stageNames[j], 11.0f, 0.1f);
    const auto font = ui::displayFont (11.0f);
    const float baseline = (float)y + (float)rowHeight / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    const auto box = name.getBoundingBox (0, -1, true);
    name.moveRangeOfGlyphs (0, -1, 12.0f - box.getX(), baseline);
    g.setColour (total ? palette::text : palette::textDim);
    name.draw (g);

    g.setFont (ui::textFont (13.0f));
    g.setColour (worst > 100.0f ? palette::warn : palette::textFaint);
    g.drawText (juce::String (juce::roundToInt (worst)) + " %", l.worstX, y, l.worstWidth, rowHeight,
                juce::Justification::centredRight, true);
    g.setColour (mean > 50.0f ? palette::warn : total ? palette::text : palette::textDim);
    g.drawText (juce::String (mean, 1) + " %", l.meanX, y, l.meanWidth, rowHeight, juce::Justification::centredRight,
                true);

    const juce::Rectangle<float> track ((float)l.barX, (float)y + 8.0f, (float)l.barWidth,
                                        (float)std::max (rowHeight - 16, 0));
    g.setColour (palette::accentWash);
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (total ? palette::accent : ui::atAlpha (palette::accentLight, 0.8));
    g.fillRoundedRectangle (track.withWidth (std::clamp (mean / 100.0f, 0.0f, 1.0f) * track.getWidth()), 2.0f);
}

void LoadPanel::drawButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    const auto face =
        juce::Rectangle<float> ((float)area.getX() + 1.0f, (float)area.getY() + 1.0f,
                                (float)std::max (area.getWidth() - 2, 0), (float)std::max (area.getHeight() - 2, 0));
    g.setColour (palette::bgRaised);
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (palette::accentEdge);
    g.drawRoundedRectangle (face, 4.0f, 1.0f);
    g.setColour (palette::text);
    ui::drawTracked (g, text, area.toFloat(), 11.0f, 0.1f, juce::Justification::centred);
}
} // namespace reverb
