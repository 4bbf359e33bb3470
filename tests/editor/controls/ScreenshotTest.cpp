#include "appkit/Look.h"
#include "editor/controls/Fader.h"
#include "editor/controls/Footer.h"
#include "editor/controls/MixColumn.h"
#include "editor/controls/ModeBar.h"
#include "editor/controls/TrimPot.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ModeColours.h"
#include "editor/shared/ProcessorRig.h"
#include "editor/shared/Screenshots.h"
#include "editor/shared/TooltipLook.h"
#include "editor/shared/TooltipTable.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace palette = reverb::ui::palette;
using namespace reverb::ui;

namespace
{
// The editor's controls where the editor puts them on its 1280 x 600 canvas.
struct ControlsWindow : gui::TestWindow
{
    explicit ControlsWindow (rig::Plugin& p)
        : gui::TestWindow ({ 620, 470, 1280, 600 }), plugin (p), modeBar (p.handle ("mode")),
          decay (p.handle ("decayhall"), "Decay", palette::accent), pre (p.handle ("predelay"), "Pre", palette::accent),
          tone (p.handle ("tonehall"), "Tone", palette::accent), bass (p.handle ("bass"), "Bass", palette::accent),
          mixColumn (p.handle ("mix"))
    {
        plugin.setReal ("mode", 1.0f);
        plugin.setReal ("bass", 1.5f);

        addAndMakeVisible (modeBar);
        modeBar.setBounds (174, 36, 700, 40);
        int i = 0;
        for (auto* fader : faders())
        {
            addAndMakeVisible (*fader);
            fader->setBounds (1280 - 246 + 44 * i++, 76, 44, 480);
            fader->refresh();
        }
        decay.tipId = 16;

        addAndMakeVisible (mixColumn);
        mixColumn.setBounds (1280 - 64, 36, 52, 520);
        mixColumn.setFlags (true, true, true, false);
        reverb::MeterFrame frame;
        frame.dryRmsDb = -12.0f;
        frame.dryPeakDb = -3.0f;
        frame.wetRmsDb = -6.0f;
        frame.wetPeakDb = -0.05f;
        for (int k = 0; k < 5; ++k)
            mixColumn.updateMeters (&frame, 1.0 / 30.0);

        addAndMakeVisible (footer);
        footer.setBounds (0, 566, 1280, 34);
        for (const char* id : { "density", "mod" })
        {
            auto pot = std::make_unique<TrimPot> (plugin.handle (id),
                                                  juce::String (id) == "density" ? "Density" : "Mod", palette::accent);
            pots.push_back (pot.get());
            footer.addControl (std::move (pot));
        }
        footer.setLoopState (true, false, "drums.wav");
        footer.cpuSmoothed = 12.3f;
        footer.followLoad (12.3f);

        tooltips.setLookAndFeel (&look);
        addAndMakeVisible (tooltips);
        tooltips.displayTip (localPointToGlobal (juce::Point<int> (900, 450)), tipText (tips::mixBar));
    }

    ~ControlsWindow() override { tooltips.setLookAndFeel (nullptr); }

    std::vector<Fader*> faders() { return { &decay, &pre, &tone, &bass }; }

    rig::Plugin& plugin;
    TooltipLook look;
    juce::TooltipWindow tooltips { nullptr, 500 };
    ModeBar modeBar;
    Fader decay, pre, tone, bass;
    MixColumn mixColumn;
    Footer footer;
    std::vector<TrimPot*> pots;
};

bool isOrange (juce::Colour c) { return c.getRed() > c.getGreen() && c.getGreen() > c.getBlue() + 20; }
} // namespace

TEST (ControlsScreenshot, EveryControlWhereTheEditorPutsIt)
{
    rig::Plugin plugin;
    ControlsWindow window (plugin);
    gui::Pointer mouse (window); // a shown tip stays while the mouse is over the window
    mouse.move ({ 900.0f, 450.0f });
    testing_support::pumpMessages (300);

    auto shot = window.snapshot();
    shots::save (shot, "controls.png");

    const auto shown = shots::screen ({ 620, 470, 1280, 600 });
    shots::save (shown, "controls-screen.png");

    // Each fader's thumb stripe sits at its value.
    for (auto* fader : window.faders())
    {
        const float v = fader->getHandle().normalised();
        const float valueY = fader->trackTop() + fader->trackLen() * (1.0f - v);
        const auto at = fader->getPosition() + juce::Point<int> (22, (int)valueY);
        EXPECT_EQ (shot.getPixelAt (at.x, at.y), palette::accent) << fader->getTooltip();
        EXPECT_EQ (shown.getPixelAt (at.x, at.y), palette::accent) << fader->getTooltip();

        // Filled below the thumb, empty above it.
        const auto below = shot.getPixelAt (at.x, at.y + 12), above = shot.getPixelAt (at.x, at.y - 12);
        if (v < 0.95f && v > 0.05f)
        {
            EXPECT_GT (below.getBlue(), 120) << fader->getTooltip();
            EXPECT_LT (above.getBlue(), 40) << fader->getTooltip();
        }
    }

    // The selected tab (Hall) carries the warn stripe.
    EXPECT_EQ (shot.getPixelAt (174 + 175 + 88, 36 + 1), palette::warn);
    EXPECT_EQ (shown.getPixelAt (174 + 175 + 88, 36 + 1), palette::warn);
    EXPECT_NE (shot.getPixelAt (174 + 88, 36 + 1), palette::warn);

    // The mix handle at 30 %, orange on both sides of its groove.
    auto& column = window.mixColumn;
    const int handleY = 36 + (int)column.mixY (30.0f);
    EXPECT_TRUE (isOrange (shot.getPixelAt (1216 + 4, handleY - 3)));
    EXPECT_TRUE (isOrange (shot.getPixelAt (1216 + 48, handleY + 3)));

    // The dry bar reaches -12 dB, the wet one clips.
    const auto dry = column.meterArea (0).translated (1216.0f, 36.0f);
    const auto wet = column.meterArea (1).translated (1216.0f, 36.0f);
    const int dryTop = (int)(dry.getY() + 0.2f * dry.getHeight());
    const int dx = (int)dry.getCentreX();
    EXPECT_GT (shot.getPixelAt (dx, dryTop + 6).getBrightness(),
               shot.getPixelAt (dx, dryTop - 6).getBrightness() + 0.1f);
    EXPECT_EQ (shot.getPixelAt ((int)wet.getCentreX(), (int)wet.getY() + 2), palette::clipRed);
    EXPECT_NE (shot.getPixelAt (dx, (int)dry.getY() + 2), palette::clipRed);
    EXPECT_GT (shot.getPixelAt (dx, dryTop).getBrightness(), 0.7f); // the hold line

    // The padlock is lit (locked), the pill is off.
    const auto lock = column.lockArea().translated (1216.0f, 36.0f);
    EXPECT_EQ (shot.getPixelAt ((int)lock.getX() + 2, (int)lock.getBottom() - 2), palette::warn);

    // The footer's pots sit in the middle row, the play button shows its triangle.
    EXPECT_EQ (window.pots[0]->getBounds(), juce::Rectangle<int> (628, 4, 27, 26));
    const auto play = window.footer.playButton().translated (0, 566);
    EXPECT_EQ (shot.getPixelAt (play.getX() + 2, play.getCentreY()), palette::bgRaised);

    // In the lower right the tooltip opens left of and above the pointer, in its look.
    const auto tip = window.tooltips.getBounds();
    EXPECT_EQ (tip.getRight(), 900 - 12);
    EXPECT_EQ (tip.getBottom(), 450 - 6);
    EXPECT_EQ (shot.getPixelAt (tip.getX() + 4, tip.getBottom() - 4), palette::bgRaised);
}

TEST (ControlsScreenshot, ColourfulModesWetOnlyAPlayingLoopAndATouchedPot)
{
    rig::Plugin plugin;
    ControlsWindow window (plugin);
    window.tooltips.hideTip();
    window.modeBar.colourful = true;
    window.mixColumn.setFlags (true, true, true, true);
    window.footer.setLoopState (true, true, "drums.wav");
    gui::Pointer mouse (*window.pots[0]);
    mouse.move ({ 13.0f, 13.0f });
    window.footer.showReport ("Density", "100 %", true);
    window.repaint();

    auto shot = window.snapshot();
    shots::save (shot, "controls-active.png");

    EXPECT_EQ (shot.getPixelAt (174 + 175 + 88, 36 + 1), modeColour (1));
    const int handleY = 36 + (int)window.mixColumn.mixY (30.0f);
    EXPECT_FALSE (isOrange (shot.getPixelAt (1216 + 4, handleY - 3))); // greyed
    const auto pill = window.mixColumn.pillArea().translated (1216.0f, 36.0f);
    EXPECT_EQ (shot.getPixelAt ((int)pill.getX() + 8, (int)pill.getCentreY() + 5), palette::warn);
    const auto play = window.footer.playButton().translated (0, 566);
    EXPECT_EQ (shot.getPixelAt (play.getCentreX(), play.getCentreY()), palette::warn);
}
