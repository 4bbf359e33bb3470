// The DSP load panel: its layout, its report, what RESET and COPY do, and
// the history and stage rows as drawn.

#include "editor/window/LoadPanel.h"
#include "appkit/Look.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
namespace palette = reverb::ui::palette;

struct Panel
{
    Panel()
    {
        plugin.processor->setRateAndBufferSizeDetails (44100.0, 256);
        panel = std::make_unique<reverb::LoadPanel> (*plugin.processor);
    }

    reverb::DspLoad& load() { return plugin.processor->dspLoad; }

    // The history in drawing order: oldest at bar 0.
    void setHistory (int bar, float value)
    {
        load().historyIndex.store (reverb::DspLoad::historySize - 1);
        load().history[(size_t)bar].store (value);
    }

    juce::Image picture()
    {
        juce::Image image (juce::Image::RGB, reverb::LoadPanel::panelWidth, reverb::LoadPanel::panelHeight, true);
        juce::Graphics g (image);
        g.fillAll (palette::bgRaised);
        panel->paintEntireComponent (g, false);
        return image;
    }

    rig::Plugin plugin;
    std::unique_ptr<reverb::LoadPanel> panel;
};

bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

bool anyPixel (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                return true;
    return false;
}

bool isOrange (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 170 && c.getBlue() < 110; }
} // namespace

TEST (LoadPanel, LaysItsPartsOutForItsSize)
{
    const auto l = reverb::LoadPanel::layoutFor (340, 264);
    EXPECT_EQ (l.inner, 316);
    EXPECT_EQ (l.title, juce::Rectangle<int> (12, 6, 316, 24));
    EXPECT_EQ (l.history, juce::Rectangle<int> (12, 30, 316, 70));
    EXPECT_EQ (l.rowsTop, 108);
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ (l.rowTop (row), 108 + 24 * row);
        EXPECT_EQ (l.rowHeight[row], 24);
    }
    EXPECT_EQ (l.overruns, juce::Rectangle<int> (12, 204, 316, 26));
    EXPECT_EQ (l.nameWidth, 92);
    EXPECT_EQ (l.worstWidth, 52);
    EXPECT_EQ (l.worstX, 276);
    EXPECT_EQ (l.meanWidth, 56);
    EXPECT_EQ (l.meanX, 220);
    EXPECT_EQ (l.barX, 110);
    EXPECT_EQ (l.barWidth, 104);
    EXPECT_EQ (l.reset, juce::Rectangle<int> (12, 232, 90, 26));
    EXPECT_EQ (l.copy, juce::Rectangle<int> (238, 232, 90, 26));

    // A panel too small for its parts squeezes them without negative sizes.
    const auto tiny = reverb::LoadPanel::layoutFor (10, 10);
    EXPECT_EQ (tiny.inner, 0);
    EXPECT_GE (tiny.barWidth, 0);
    EXPECT_GE (tiny.overruns.getHeight(), 0);
    for (int h : tiny.rowHeight)
        EXPECT_GE (h, 0);
}

TEST (LoadPanel, ReportsTheStagesAsPlainText)
{
    Panel p;
    const float mean[] = { 12.34f, 3.0f, 0.0f, 15.36f };
    const float worst[] = { 100.4f, 7.6f, 0.0f, 120.5f };
    for (size_t j = 0; j < 4; ++j)
    {
        p.load().mean[j].store (mean[j]);
        p.load().worst[j].store (worst[j]);
    }
    p.load().overruns.store (3);

    EXPECT_EQ (p.panel->report(), "Reverb DSP report  |  44.1 kHz  |  block 256\n"
                                  "STAGE          MEAN    WORST\n"
                                  "REVERB        12.3%     100%\n"
                                  "ANALYZERS      3.0%       8%\n"
                                  "LOOP           0.0%       0%\n"
                                  "TOTAL         15.4%     120%\n"
                                  "OVERRUNS 3\n");
    EXPECT_EQ (juce::StringArray::fromLines (p.panel->report().trimEnd()).size(), 7);
}

TEST (LoadPanel, ResetClearsWorstOverrunsAndHistoryButKeepsTheMeans)
{
    Panel p;
    for (size_t j = 0; j < 4; ++j)
    {
        p.load().mean[j].store (5.0f + (float)j);
        p.load().worst[j].store (50.0f);
    }
    p.load().overruns.store (9);
    p.setHistory (40, 80.0f);

    const auto reset = reverb::LoadPanel::layoutFor (340, 264).reset.getCentre();
    p.panel->mouseDown (gui::directEvent (*p.panel, reset.toFloat()));
    for (size_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ (p.load().worst[j].load(), 0.0f);
        EXPECT_EQ (p.load().mean[j].load(), 5.0f + (float)j);
    }
    EXPECT_EQ (p.load().overruns.load(), 0);
    EXPECT_EQ (p.load().history[40].load(), 0.0f);
}

TEST (LoadPanel, CopyPutsTheReportOnTheClipboardAndSaysSoForAWhile)
{
    Panel p;
    const auto copy = reverb::LoadPanel::layoutFor (340, 264).copy.getCentre().toFloat();
    juce::SystemClipboard::copyTextToClipboard ("before");
    p.panel->mouseDown (gui::directEvent (*p.panel, copy));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), p.panel->report());
    EXPECT_EQ (p.panel->copiedCountdown, 24);

    for (int i = 0; i < 10; ++i)
        p.panel->timerCallback();
    EXPECT_EQ (p.panel->copiedCountdown, 14);
    p.panel->mouseDown (gui::directEvent (*p.panel, copy));
    EXPECT_EQ (p.panel->copiedCountdown, 24) << "a second copy starts the count again";
    for (int i = 0; i < 30; ++i)
        p.panel->timerCallback();
    EXPECT_EQ (p.panel->copiedCountdown, 0);

    // A click elsewhere does nothing.
    p.load().worst[0].store (33.0f);
    p.panel->mouseDown (gui::directEvent (*p.panel, { 170.0f, 60.0f }));
    EXPECT_EQ (p.load().worst[0].load(), 33.0f);
}

TEST (LoadPanel, HistoryBarsRiseToOneHundredFiftyPercent)
{
    Panel p;
    p.setHistory (10, 0.01f);  // no bar
    p.setHistory (20, 150.0f); // the strip's full height
    p.setHistory (30, 100.0f); // up to the 100 % line
    p.setHistory (50, 300.0f); // clamped, in warn
    const auto image = p.picture();
    const float step = 316.0f / 120.0f;
    const auto column = [step] (int bar) { return 12 + (int)(bar * step + step / 2.0f); };
    const auto well = image.getPixelAt (200, 32);

    EXPECT_TRUE (near (image.getPixelAt (column (10), 98), well)) << "0.01 % draws nothing";
    EXPECT_FALSE (near (image.getPixelAt (column (20), 31), well)) << "150 % reaches the top";
    EXPECT_FALSE (near (image.getPixelAt (column (30), 55), well)) << "100 % reaches the line at y 53.3";
    EXPECT_TRUE (near (image.getPixelAt (column (30), 51), well));
    EXPECT_TRUE (isOrange (image.getPixelAt (column (20), 60))) << "over 100 %: warn";
    EXPECT_FALSE (isOrange (image.getPixelAt (column (30), 70))) << "100 % itself: accent";
    EXPECT_TRUE (isOrange (image.getPixelAt (column (50), 31)));
}

TEST (LoadPanel, TheWorstColumnWarnsAboveOneHundredPercent)
{
    struct Case
    {
        float worst;
        bool warns;
    };
    for (const auto c : { Case { 100.4f, true }, Case { 99.6f, false }, Case { 150.0f, true } })
    {
        Panel p;
        p.load().worst[0].store (c.worst);
        const auto l = reverb::LoadPanel::layoutFor (340, 264);
        const auto image = p.picture();
        const juce::Rectangle<int> cell (l.worstX, l.rowTop (0), l.worstWidth, l.rowHeight[0]);
        EXPECT_EQ (anyPixel (image, cell, isOrange), c.warns) << c.worst;
        EXPECT_TRUE (anyPixel (image, cell, [] (juce::Colour px) { return px.getBrightness() > 0.3f; }))
            << "the number is drawn";
    }
}

// Out of view the panel's timer stops (its COPIED countdown holds still)
// and starts again when the window shows.
TEST (LoadPanel, StopsWhileTheWindowIsOutOfView)
{
    Panel p;
    p.panel->copiedCountdown = 10;
    p.panel->setInView (false);
    testing_support::pumpMessages (300);
    EXPECT_EQ (p.panel->copiedCountdown, 10);
    p.panel->setInView (true);
    testing_support::pumpMessages (300);
    EXPECT_LT (p.panel->copiedCountdown, 10);
}
