#include "editor/controls/MixColumn.h"
#include "appkit/Look.h"
#include "editor/controls/LockShapes.h"
#include "editor/controls/MeterBallistics.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"
#include "support/MessagePump.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using reverb::MeterFrame;
using reverb::ui::MeterState;
using reverb::ui::MixColumn;
namespace palette = reverb::ui::palette;

namespace
{
constexpr double tick = 1.0 / 30.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

MeterFrame frameOf (float dryRms, float dryPeak, float wetRms = -120.0f, float wetPeak = -120.0f)
{
    MeterFrame f;
    f.dryRmsDb = dryRms;
    f.dryPeakDb = dryPeak;
    f.wetRmsDb = wetRms;
    f.wetPeakDb = wetPeak;
    return f;
}
} // namespace

TEST (MeterBallistics, RisesAtOnceAndFallsAtItsRate)
{
    MeterState m;
    reverb::ui::advanceMeter (m, -80.0f, -90.0f, tick);
    EXPECT_EQ (m.rms, -60.0f); // the floor
    EXPECT_EQ (m.peak, -60.0f);
    EXPECT_EQ (m.hold, -60.0f);

    reverb::ui::advanceMeter (m, -10.0f, -3.0f, tick);
    EXPECT_EQ (m.rms, -10.0f);
    EXPECT_EQ (m.peak, -3.0f);
    EXPECT_EQ (m.hold, -10.0f);
    EXPECT_FLOAT_EQ (m.holdTime, 1.5f);

    for (int i = 0; i < 15; ++i) // half a second of silence
        reverb::ui::advanceMeter (m, -120.0f, -120.0f, tick);
    EXPECT_NEAR (m.rms, -20.0f, 1e-3f); // 20 dB per second
    EXPECT_NEAR (m.peak, -9.0f, 1e-3f); // 12 dB per second
    EXPECT_EQ (m.hold, -10.0f);         // waits 1.5 s

    for (int i = 0; i < 30; ++i)
        reverb::ui::advanceMeter (m, -120.0f, -120.0f, tick);
    EXPECT_NEAR (m.hold, -10.0f, 0.7f); // about to fall
    for (int i = 0; i < 15; ++i)
        reverb::ui::advanceMeter (m, -120.0f, -120.0f, tick);
    EXPECT_LT (m.hold, -13.0f);
    EXPECT_GE (m.hold, m.rms);

    for (int i = 0; i < 90; ++i)
        reverb::ui::advanceMeter (m, -120.0f, -120.0f, tick);
    EXPECT_EQ (m.rms, -60.0f);
    EXPECT_EQ (m.peak, -60.0f);
    EXPECT_EQ (m.hold, -60.0f); // never below the bar
}

TEST (MeterBallistics, HoldRestartsOnEveryNewHigh)
{
    MeterState m;
    reverb::ui::advanceMeter (m, -20.0f, -20.0f, tick);
    for (int i = 0; i < 30; ++i)
        reverb::ui::advanceMeter (m, -40.0f, -40.0f, tick);
    reverb::ui::advanceMeter (m, -15.0f, -15.0f, tick);
    EXPECT_EQ (m.hold, -15.0f);
    EXPECT_FLOAT_EQ (m.holdTime, 1.5f);
}

// A level that is not a number (a broken block upstream) must show as the
// floor and leave the next real level free to show.
TEST (MeterBallistics, LevelsThatAreNoNumbersCountAsTheFloor)
{
    for (float broken : { notANumber, infinity, -infinity })
    {
        MeterState m;
        reverb::ui::advanceMeter (m, -12.0f, -6.0f, tick);
        for (int i = 0; i < 200; ++i)
            reverb::ui::advanceMeter (m, broken, broken, tick);
        EXPECT_EQ (m.rms, -60.0f) << broken;
        EXPECT_EQ (m.peak, -60.0f) << broken;
        EXPECT_EQ (m.hold, -60.0f) << broken;
        EXPECT_TRUE (std::isfinite (m.holdTime));

        reverb::ui::advanceMeter (m, -30.0f, -24.0f, tick);
        EXPECT_EQ (m.rms, -30.0f) << broken;
        EXPECT_EQ (m.peak, -24.0f) << broken;
        EXPECT_EQ (m.hold, -30.0f) << broken;
    }

    MeterState m; // straight after a loud frame, too
    reverb::ui::advanceMeter (m, -6.0f, -1.0f, tick);
    reverb::ui::advanceMeter (m, notANumber, notANumber, tick);
    EXPECT_FALSE (std::isnan (m.rms));
    EXPECT_FALSE (std::isnan (m.peak));
}

namespace
{
class MixColumnTest : public ::testing::Test
{
protected:
    MixColumnTest()
    {
        column.setBounds (20, 20, 52, 520);
        window.addAndMakeVisible (column);
        column.onMixLock = [this] {
            ++lockClicks;
            plugin.workspace().setMixLock (! plugin.workspace().mixLock.load());
        };
        column.onWetOnly = [this] {
            ++pillClicks;
            plugin.workspace().setWetOnly (! plugin.workspace().wetOnly.load());
        };
        plugin.settle();
    }

    float mix() { return plugin.real ("mix"); }
    juce::Point<float> onBar (float mixValue) { return { 26.0f, column.mixY (mixValue) }; }
    juce::Point<float> onValue() { return column.valueStrip().getCentre().toFloat(); }
    size_t undoSteps() { return plugin.history().activeHistory().undo.size(); }

    rig::Plugin plugin;
    gui::TestWindow window { { 30, 30, 100, 560 } };
    MixColumn column { plugin.handle ("mix") };
    gui::Pointer mouse { column };
    int lockClicks = 0, pillClicks = 0;
};
} // namespace

TEST_F (MixColumnTest, GeometryWithAndWithoutTheButtons)
{
    EXPECT_EQ (column.barArea(), juce::Rectangle<float> (6, 22, 40, 474));
    EXPECT_FLOAT_EQ (column.mixTravel(), 462.0f);
    EXPECT_FLOAT_EQ (column.mixY (100.0f), 28.0f);
    EXPECT_FLOAT_EQ (column.mixY (0.0f), 490.0f);

    column.setFlags (true, false, true, false);
    EXPECT_EQ (column.pillArea(), juce::Rectangle<float> (6, 5, 40, 16));
    EXPECT_EQ (column.lockArea(), juce::Rectangle<float> (19.5f, 26.5f, 13, 17));
    EXPECT_EQ (column.captionArea(), juce::Rectangle<float> (0, 46, 52, 18));
    EXPECT_EQ (column.barArea(), juce::Rectangle<float> (6, 68, 40, 428));
    EXPECT_EQ (column.meterArea (0), juce::Rectangle<float> (14, 74, 9, 405));
    EXPECT_EQ (column.meterArea (1), juce::Rectangle<float> (29, 74, 9, 405));
    EXPECT_EQ (column.meterLabelArea (1), juce::Rectangle<float> (26, 480, 15, 10));
    EXPECT_EQ (column.barHitArea(), juce::Rectangle<float> (0, 68, 52, 428));
    EXPECT_EQ (column.valueStrip(), juce::Rectangle<int> (0, 498, 52, 22));
    EXPECT_FLOAT_EQ (column.mixY (50.0f), 68.0f + 6.0f + 208.0f);
}

TEST_F (MixColumnTest, DragFrom30To50IsOneUndoStepLabelledMix)
{
    ASSERT_FLOAT_EQ (mix(), 30.0f);
    const auto start = onBar (30.0f);
    mouse.down (start);
    for (int i = 1; i <= 20; ++i)
    {
        mouse.drag (start - juce::Point<float> (0.0f, 462.0f * (float)i / 100.0f));
        plugin.history().tick();
    }
    mouse.up (start - juce::Point<float> (0.0f, 92.4f));
    plugin.settle();

    EXPECT_NEAR (mix(), 50.0f, 0.05f);
    ASSERT_EQ (undoSteps(), 1u);
    EXPECT_EQ (plugin.history().undoLabel(), "Mix");
    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
}

TEST_F (MixColumnTest, AClickAwayFromTheHandleJumpsThereAndDrags)
{
    mouse.down (onBar (80.0f));
    EXPECT_NEAR (mix(), 80.0f, 0.05f);
    mouse.drag (onBar (80.0f) + juce::Point<float> (0.0f, 46.2f)); // the drag goes on from there
    EXPECT_NEAR (mix(), 70.0f, 0.05f);
    mouse.up (onBar (70.0f));
    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (undoSteps(), 1u);
    mouse.pause();

    // Within 5 pixels the click only grabs the handle.
    const float before = mix();
    mouse.down (onBar (before) + juce::Point<float> (0.0f, 4.5f));
    EXPECT_FLOAT_EQ (mix(), before);
    mouse.up (onBar (before) + juce::Point<float> (0.0f, 4.5f));
    EXPECT_EQ (undoSteps(), 1u);

    // Outside the bar's reach nothing happens.
    mouse.pause();
    column.setSize (70, 520);
    mouse.click ({ 1.0f, 300.0f });
    EXPECT_FLOAT_EQ (mix(), before);
}

TEST_F (MixColumnTest, ShiftIsTenTimesFinerAndNeverJumps)
{
    plugin.setReal ("mix", 50.0f);
    const auto start = onBar (50.0f);

    mouse.dragBy (start, { 0.0f, -10.0f });
    const float coarse = mix() - 50.0f;
    EXPECT_NEAR (coarse, 10.0f / 462.0f * 100.0f, 0.06f);

    plugin.setReal ("mix", 50.0f);
    mouse.hold (juce::ModifierKeys::shiftModifier);
    mouse.down (start);
    mouse.drag (start - juce::Point<float> (0.0f, 100.0f));
    EXPECT_NEAR (mix() - 50.0f, 100.0f / 462.0f * 10.0f, 0.06f);
    mouse.up (start - juce::Point<float> (0.0f, 100.0f));
    mouse.pause();

    // Pressing Shift in mid-drag: the next event anchors, the mix stays put.
    plugin.setReal ("mix", 50.0f);
    mouse.hold (0);
    mouse.down (start);
    mouse.drag (start - juce::Point<float> (0.0f, 92.4f));
    ASSERT_NEAR (mix(), 70.0f, 0.05f);
    mouse.hold (juce::ModifierKeys::shiftModifier);
    mouse.drag (start - juce::Point<float> (0.0f, 93.0f));
    EXPECT_NEAR (mix(), 70.0f, 0.05f);
    mouse.drag (start - juce::Point<float> (0.0f, 93.0f + 46.2f));
    EXPECT_NEAR (mix(), 71.0f, 0.05f);
    mouse.hold (0);
    mouse.drag (start - juce::Point<float> (0.0f, 139.5f));
    EXPECT_NEAR (mix(), 71.0f, 0.1f);
    mouse.up (start - juce::Point<float> (0.0f, 139.5f));
}

TEST_F (MixColumnTest, DoubleClicks)
{
    plugin.setReal ("mix", 75.0f);
    plugin.settle();
    const auto steps = undoSteps();

    // On the value strip the first click opens the field; no reset.
    mouse.doubleClick (onValue());
    EXPECT_FLOAT_EQ (mix(), 75.0f);
    EXPECT_TRUE (column.isTyping());
    auto* typer = gui::typerOf (column);
    ASSERT_NE (typer, nullptr);
    gui::press (*typer, juce::KeyPress::escapeKey);
    testing_support::drainMessages();
    EXPECT_FALSE (column.isTyping());

    mouse.doubleClick (onBar (75.0f));
    EXPECT_FLOAT_EQ (mix(), 30.0f);
    EXPECT_EQ (undoSteps(), steps + 1);
}

TEST_F (MixColumnTest, TypingAMix)
{
    mouse.click (onValue());
    auto* typer = gui::typerOf (column);
    ASSERT_NE (typer, nullptr);
    EXPECT_EQ (typer->getText(), "30");
    EXPECT_EQ (typer->getBounds(), juce::Rectangle<int> (6, 499, 40, 20));
    typer->insertTextAtCaret ("55");
    gui::press (*typer, juce::KeyPress::returnKey);
    testing_support::drainMessages();
    EXPECT_FLOAT_EQ (mix(), 55.0f);
    EXPECT_FALSE (column.isTyping());
    EXPECT_EQ (plugin.host.ends.size(), 1u);
}

TEST_F (MixColumnTest, AMixWithoutANumberChangesNothing)
{
    for (const char* typed : { "abc", "%", "half" })
    {
        mouse.click (onValue());
        auto* typer = gui::typerOf (column);
        ASSERT_NE (typer, nullptr);
        typer->insertTextAtCaret (typed);
        gui::press (*typer, juce::KeyPress::returnKey);
        testing_support::drainMessages();
        EXPECT_FLOAT_EQ (mix(), 30.0f) << typed;
        mouse.pause();
    }
    EXPECT_TRUE (plugin.host.begins.empty());

    mouse.click (onValue());
    gui::typerOf (column)->insertTextAtCaret ("45 %");
    gui::press (*gui::typerOf (column), juce::KeyPress::returnKey);
    testing_support::drainMessages();
    EXPECT_FLOAT_EQ (mix(), 45.0f);
}

TEST_F (MixColumnTest, PillAndPadlockShowTheirNewStateAtOnce)
{
    column.setFlags (true, false, true, false);

    mouse.click (column.pillArea().getCentre());
    EXPECT_EQ (pillClicks, 1);
    EXPECT_FALSE (column.isMixActive());
    EXPECT_FALSE (column.isLockEnabled());

    mouse.click (column.lockArea().getCentre()); // greyed while wet only is on
    EXPECT_EQ (lockClicks, 0);

    mouse.click (column.pillArea().getCentre());
    EXPECT_EQ (pillClicks, 2);
    EXPECT_TRUE (column.isMixActive());

    mouse.click (column.lockArea().getCentre() + juce::Point<float> (0.0f, 11.0f)); // widened by 4
    EXPECT_EQ (lockClicks, 1);
    EXPECT_TRUE (plugin.workspace().mixLock.load());
    EXPECT_EQ (column.tip (column.lockArea().getCentre()), "Mix locked: presets keep this Mix - click to unlock");
}

TEST_F (MixColumnTest, WetOnlyGreysTheMixAndEndsWhatIsUnderWay)
{
    mouse.down (onBar (30.0f));
    mouse.drag (onBar (40.0f));
    column.setFlags (true, false, true, true);
    EXPECT_FALSE (column.isDragging());
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    const float held = mix();
    mouse.drag (onBar (60.0f));
    mouse.up (onBar (60.0f));
    mouse.pause();
    EXPECT_FLOAT_EQ (mix(), held);

    mouse.click (onBar (80.0f));
    mouse.click (onValue());
    mouse.doubleClick (onBar (80.0f));
    EXPECT_FLOAT_EQ (mix(), held);
    EXPECT_FALSE (column.isTyping());

    EXPECT_EQ (column.tip (onBar (80.0f) + juce::Point<float> (-20.0f, 0.0f)), "Mix: not in play while WET ONLY is on");
    EXPECT_EQ (column.tip (column.lockArea().getCentre()),
               "Mix lock: greyed while WET ONLY is on (presets still follow it)");
    EXPECT_EQ (column.tip (column.pillArea().getCentre()),
               "WET ONLY: the reverb alone, no dry - click for the Mix again");

    mouse.click (column.pillArea().getCentre()); // the pill still toggles
    EXPECT_EQ (pillClicks, 1);
    EXPECT_TRUE (column.isMixActive());
}

TEST_F (MixColumnTest, SetFlagsClosesAnOpenFieldWhenWetOnlyComesOn)
{
    column.setFlags (false, false, true, false);
    mouse.click (onValue());
    ASSERT_TRUE (column.isTyping());
    column.setFlags (false, false, true, true);
    testing_support::drainMessages();
    EXPECT_FALSE (column.isTyping());

    // Wet only counts only while its pill is shown.
    column.setFlags (true, true, false, true);
    EXPECT_TRUE (column.isMixActive());
    EXPECT_TRUE (column.isLockEnabled());
}

TEST_F (MixColumnTest, TipsByPart)
{
    column.setFlags (true, false, true, false);
    const auto dry = column.meterArea (0), wet = column.meterArea (1);
    const struct
    {
        juce::Point<float> at;
        juce::String text;
    } cases[] = {
        { column.pillArea().getCentre(), "WET ONLY off: the Mix plays - click for the reverb alone" },
        { column.pillArea().getTopLeft() - juce::Point<float> (1.5f, 1.5f),
          "WET ONLY off: the Mix plays - click for the reverb alone" },
        { column.lockArea().getCentre(), "Mix unlocked: presets bring their own Mix - click to lock" },
        { dry.getCentre(), "Dry: your guitar as it leaves the plugin (after Mix). The bar is its RMS (what the ear "
                           "weighs), the line on top its recent maximum." },
        { { dry.getX() - 1.5f, dry.getCentreY() },
          "Dry: your guitar as it leaves the plugin (after Mix). The bar is "
          "its RMS (what the ear weighs), the line on top its recent "
          "maximum." },
        { column.meterLabelArea (1).getCentre(),
          "Wet: the reverb as it leaves the plugin (after Mix). The bar is its RMS, the line its recent maximum." },
        { { wet.getRight() + 1.0f, wet.getY() + 10.0f },
          "Wet: the reverb as it leaves the plugin (after Mix). The bar is its RMS, the line its recent maximum." },
        { onValue(), "Mix 30 % - click to type a value." },
        { { 3.0f, 300.0f },
          "Mix: the balance of dry and wet - drag the bar, Shift for fine, double-click for the default." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (column.tip (c.at), c.text) << c.at.toString();
}

TEST_F (MixColumnTest, MetersFreezeWithoutFramesAndTheClipCapLightsAboveMinusPointOne)
{
    const auto loud = frameOf (-6.0f, -0.05f, -12.0f, -0.1f);
    column.updateMeters (&loud, tick);
    const auto shownDry = column.dryMeter().rms;
    for (int i = 0; i < 30; ++i)
        column.updateMeters (nullptr, tick);
    EXPECT_EQ (column.dryMeter().rms, shownDry);
    EXPECT_EQ (column.wetMeter().peak, -0.1f);

    auto shot = window.snapshot();
    const auto dry = column.meterArea (0).translated (20.0f, 20.0f);
    const auto wet = column.meterArea (1).translated (20.0f, 20.0f);
    EXPECT_EQ (shot.getPixelAt ((int)dry.getCentreX(), (int)dry.getY() + 1), palette::clipRed);
    EXPECT_NE (shot.getPixelAt ((int)wet.getCentreX(), (int)wet.getY() + 1), palette::clipRed);
}

namespace
{
// What a component asks to repaint (the framework tells a component's
// cached image before anything else).
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> asked;
    bool whole = false;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return whole = true; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return true;
    }
    void releaseResources() override {}
};

juce::Image paintedWhole (MixColumn& column, juce::Colour under)
{
    juce::Image image (juce::Image::ARGB, column.getWidth(), column.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (under);
    column.paint (g);
    return image;
}
} // namespace

// The meters repaint only the rows that look different: the picture
// painted again in those parts is the one painted whole.
TEST_F (MixColumnTest, MetersRepaintOnlyWhatChangedAndLookAsIfPaintedWhole)
{
    MixColumn alone { plugin.handle ("mix") };
    alone.setBounds (0, 0, 52, 520);
    alone.setVisible (true); // an invisible component asks for nothing
    auto* recorder = new RepaintRecorder;
    alone.setCachedComponentImage (recorder);
    alone.updateMeters (nullptr, tick); // the mix's first look repaints it all
    const auto under = juce::Colour (0xFF101019);
    auto parts = paintedWhole (alone, under);

    struct Step
    {
        MeterFrame frame;
        int maxRows; // of what a meter repaints, at most
        const char* what;
    };
    const Step steps[] = {
        { frameOf (-20.0f, -14.0f, -30.0f, -24.0f), 520, "a rise from the floor" },
        { frameOf (-20.5f, -14.0f, -30.0f, -24.0f), 60, "a small fall" },
        { frameOf (-20.5f, -0.05f, -30.0f, -24.0f), 60, "the clip mark lights" },
        { frameOf (-24.0f, -18.0f, -31.0f, -25.0f), 80, "levels fall under their holds" },
        { frameOf (-3.0f, -1.0f, -6.0f, -2.0f), 520, "a loud jump" },
    };
    for (const auto& step : steps)
    {
        recorder->asked.clear();
        recorder->whole = false;
        alone.updateMeters (&step.frame, tick);
        ASSERT_FALSE (recorder->whole) << step.what;
        // Each meter on its own: the rows it asked for.
        for (int i = 0; i < 2; ++i)
        {
            juce::RectangleList<int> mine (recorder->asked);
            mine.clipTo (alone.meterArea (i).getSmallestIntegerContainer().expanded (1));
            int rows = 0;
            for (int y = 0; y < alone.getHeight(); ++y)
                rows += mine.intersectsRectangle ({ 0, y, alone.getWidth(), 1 }) ? 1 : 0;
            EXPECT_LE (rows, step.maxRows) << step.what << ", meter " << i;
        }
        {
            juce::Graphics g (parts);
            g.reduceClipRegion (recorder->asked);
            g.fillAll (under);
            alone.paint (g);
        }
        const auto whole = paintedWhole (alone, under);
        // Clipped edges round by a level at most; a stale part differs by far more.
        EXPECT_EQ (testing_support::pixelsApart (parts, whole, 2), 0) << step.what;
    }
}

TEST_F (MixColumnTest, NoDragNorJumpWithoutTravel)
{
    for (int height : { 0, 40 }) // 40 leaves a bar of 12 pixels: no travel
    {
        column.setSize (52, height);
        ASSERT_EQ (column.mixTravel(), 0.0f);
        column.mouseDown (gui::directEvent (column, { 26.0f, (float)height / 2.0f }));
        column.mouseDrag (gui::directEvent (column, { 26.0f, -50.0f }));
        column.mouseUp (gui::directEvent (column, { 26.0f, -50.0f }));
        EXPECT_FLOAT_EQ (mix(), 30.0f) << height;
        EXPECT_TRUE (plugin.host.begins.empty()) << height;
    }
}

TEST (LockShapes, ShackleClosesOrStandsOpen)
{
    const juce::Rectangle<float> area (0, 0, 12, 16);
    const auto locked = reverb::ui::lockShape (area, true);
    const auto open = reverb::ui::lockShape (area, false);

    EXPECT_FLOAT_EQ (locked.strokeWidth, 1.8f);
    EXPECT_FLOAT_EQ (reverb::ui::lockShape ({ 0, 0, 6, 8 }, true).strokeWidth, 1.2f);
    EXPECT_NEAR (locked.body.getBounds().getY(), 16.0f - 0.52f * 16.0f, 1e-4f);
    EXPECT_NEAR (locked.body.getBounds().getBottom(), 16.0f, 1e-4f);

    const float bodyTop = locked.body.getBounds().getY();
    EXPECT_NEAR (locked.shackle.getBounds().getBottom(), bodyTop, 1e-3f);
    EXPECT_LT (open.shackle.getBounds().getY(), locked.shackle.getBounds().getY()); // lifted
    EXPECT_NEAR (open.shackle.getBounds().getX(), 6.0f - 3.6f, 1e-3f);
    EXPECT_NEAR (open.shackle.getBounds().getRight(), 6.0f + 3.6f, 1e-3f);

    // The open shackle's right leg stops short of the body.
    juce::Path::Iterator it (open.shackle);
    juce::Point<float> last;
    while (it.next())
        last = { it.x1, it.y1 };
    EXPECT_NEAR (last.x, 9.6f, 1e-3f);
    EXPECT_LT (last.y, bodyTop - 1.0f);
}

TEST (LockShapes, MenuIcons)
{
    const auto ticked = reverb::ui::lockIcon (true, palette::text);
    const auto plain = reverb::ui::lockIcon (false, palette::text);
    const auto body = reverb::ui::lockShape ({ 0, 0, 12, 16 }, true).body.getBounds();
    const juce::Point<float> onTick (body.getX() + 0.43f * body.getWidth(), body.getY() + 0.74f * body.getHeight());

    EXPECT_FALSE (ticked->getPath().contains (onTick)); // cut into the body
    EXPECT_TRUE (ticked->getPath().contains (body.getX() + 1.0f, body.getBottom() - 1.5f));
    EXPECT_FALSE (plain->getPath().contains (body.getCentre())); // only the outline
    EXPECT_TRUE (plain->getPath().contains (body.getX() + 0.3f, body.getCentreY()));

    const auto on = reverb::ui::switchIcon (true, palette::text);
    const auto off = reverb::ui::switchIcon (false, palette::text);
    EXPECT_FALSE (on->getPath().contains (12.0f, 8.0f)); // the knob on the right is cut out
    EXPECT_TRUE (on->getPath().contains (4.0f, 8.0f));
    EXPECT_TRUE (off->getPath().contains (4.0f, 8.0f)); // the knob on the left
    EXPECT_FALSE (off->getPath().contains (12.0f, 8.0f));
    EXPECT_EQ (on->getFill().colour, palette::text);
}
