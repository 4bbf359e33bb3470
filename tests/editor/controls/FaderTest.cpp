#include "editor/controls/Fader.h"
#include "appkit/Palette.h"
#include "editor/controls/BareValueText.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <limits>

using reverb::ui::Fader;

TEST (BareValueText, DropsUnitsAndTheMultiplierSign)
{
    const struct
    {
        const char* text;
        const char* bare;
    } cases[] = {
        { "2.40 s", "2.40" }, { "-12.0 dB", "-12.0" }, { "x1.50", "1.50" }, { "X2.0", "2.0" },
        { "Off", "Off" },     { "  10 ms ", "10" },    { "x", "x" },        { "xy 1", "xy 1" },
        { "5.0 kHz", "5.0" }, { "30 %", "30" },        { "", "" },          { "Hz 12", "Hz 12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (reverb::ui::bareValueText (c.text), c.bare) << c.text;
}

namespace
{
// A fader of the editor's size in a window, bound to a real parameter.
class FaderTest : public ::testing::Test
{
protected:
    void make (const char* paramId, int height = 480)
    {
        id = paramId;
        fader = std::make_unique<Fader> (plugin.handle (id), "Pre", reverb::ui::palette::accent);
        fader->setBounds (20, 10, 44, height);
        window.addAndMakeVisible (*fader);
        fader->onTouch = [this] { ++touches; };
        fader->refresh();
        mouse = std::make_unique<gui::Pointer> (*fader);
        plugin.settle();
    }

    float value() const { return fader->getHandle().normalised(); }
    void setValue (float v) { plugin.parameter (id).setValueNotifyingHost (v); }

    // Points on the track and on the value strip.
    juce::Point<float> onTrack (float y = 200.0f) const { return { 22.0f, y }; }
    juce::Point<float> onValue() const { return { 22.0f, (float)fader->getHeight() - 8.0f }; }

    size_t undoSteps() { return plugin.history().activeHistory().undo.size(); }

    rig::Plugin plugin;
    juce::String id;
    gui::TestWindow window { { 50, 50, 200, 520 } };
    std::unique_ptr<Fader> fader;
    std::unique_ptr<gui::Pointer> mouse;
    int touches = 0;
};
} // namespace

TEST_F (FaderTest, TrackLeavesRoomForTitleAndValue)
{
    make ("predelay");
    EXPECT_FLOAT_EQ (fader->trackX(), 19.5f);
    EXPECT_FLOAT_EQ (fader->trackTop(), 24.0f);
    EXPECT_FLOAT_EQ (fader->trackLen(), 428.0f);
    EXPECT_EQ (fader->valueStrip(), juce::Rectangle<int> (0, 458, 44, 22));

    fader->setSize (44, 40);
    EXPECT_FLOAT_EQ (fader->trackTop(), 24.0f);
    EXPECT_FLOAT_EQ (fader->trackLen(), 0.0f);
    fader->setSize (44, 10);
    EXPECT_FLOAT_EQ (fader->trackTop(), 10.0f);
    EXPECT_EQ (fader->valueStrip(), juce::Rectangle<int> (0, 0, 44, 10));
}

TEST_F (FaderTest, DragCoversTheRangeOverTheTrackAndIsOneUndoStep)
{
    make ("predelay");
    setValue (0.25f);
    plugin.settle();
    const auto steps = undoSteps();

    mouse->down (onTrack (300.0f));
    mouse->drag (onTrack (250.0f));
    mouse->drag (onTrack (300.0f - 214.0f)); // half of the 428-pixel track
    EXPECT_NEAR (value(), 0.75f, 1e-5f);
    plugin.history().tick();
    mouse->up (onTrack (86.0f));

    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (plugin.history().undoLabel(), "Pre-delay");
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
}

TEST_F (FaderTest, ShiftChangesOnlyTheSpeed)
{
    make ("predelay");
    setValue (0.5f);

    mouse->down (onTrack (300.0f));
    mouse->drag (onTrack (257.2f)); // 0.1 up
    EXPECT_NEAR (value(), 0.6f, 1e-4f);

    // The first event after Shift changes anchors there: the value never jumps.
    mouse->hold (juce::ModifierKeys::shiftModifier);
    mouse->drag (onTrack (257.0f));
    EXPECT_NEAR (value(), 0.6f, 1e-4f);
    mouse->drag (onTrack (171.4f)); // 85.6 pixels fine: 0.02
    EXPECT_NEAR (value(), 0.62f, 1e-4f);

    mouse->hold (0);
    mouse->drag (onTrack (171.2f));
    EXPECT_NEAR (value(), 0.62f, 1e-4f);
    mouse->drag (onTrack (128.4f)); // 0.1 coarse again
    EXPECT_NEAR (value(), 0.72f, 1e-4f);
    mouse->up (onTrack (128.4f));
    EXPECT_EQ (plugin.host.begins.size(), 1u);
}

TEST_F (FaderTest, AShortTrackStillSpansForty)
{
    make ("predelay", 72);
    ASSERT_FLOAT_EQ (fader->trackLen(), 20.0f);
    setValue (0.0f);
    mouse->down (onTrack (45.0f));
    mouse->drag (onTrack (25.0f));
    EXPECT_NEAR (value(), 0.5f, 1e-5f);
    mouse->drag (onTrack (5.0f));
    EXPECT_NEAR (value(), 1.0f, 1e-5f);
    mouse->up (onTrack (5.0f));
}

TEST_F (FaderTest, DragStopsAtTheEnds)
{
    make ("predelay");
    setValue (0.3f);
    mouse->dragBy (onTrack (100.0f), { 0.0f, 200.0f });
    EXPECT_EQ (value(), 0.0f);
    mouse->dragBy (onTrack (400.0f), { 0.0f, -1000.0f });
    EXPECT_EQ (value(), 1.0f);
}

TEST_F (FaderTest, WheelNotches)
{
    make ("predelay");
    const struct
    {
        float deltaX, deltaY;
        bool reversed;
        int modifiers;
        float change;
    } cases[] = {
        { 0.0f, 0.1f, false, 0, 0.02f },
        { 0.0f, -0.3f, false, 0, -0.02f },
        { 0.0f, 0.1f, false, juce::ModifierKeys::shiftModifier, 0.002f },
        { 0.0f, 0.1f, true, 0, -0.02f },
        { 0.0f, -0.1f, true, juce::ModifierKeys::shiftModifier, 0.002f },
        { 0.4f, 0.0f, false, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        setValue (0.5f);
        const int touchesBefore = touches;
        const auto gestures = plugin.host.begins.size();
        mouse->hold (c.modifiers);
        mouse->wheel (onTrack(), c.deltaX, c.deltaY, c.reversed);
        EXPECT_NEAR (value(), 0.5f + c.change, 1e-6f) << c.deltaY << " " << c.reversed;
        EXPECT_EQ (touches, touchesBefore + 1);
        EXPECT_EQ (plugin.host.begins.size(), gestures + (c.change != 0.0f ? 1u : 0u));
    }
    mouse->hold (0);
    setValue (0.99f);
    mouse->wheel (onTrack(), 0.0f, 1.0f);
    EXPECT_EQ (value(), 1.0f);
}

TEST_F (FaderTest, DoubleClickRestoresTheDefaultAsOneStepButNotOnTheValue)
{
    make ("predelay");
    setValue (0.8f);
    plugin.settle();
    const auto steps = undoSteps();

    mouse->doubleClick (onTrack());
    EXPECT_FLOAT_EQ (plugin.real ("predelay"), 10.0f);
    EXPECT_EQ (undoSteps(), steps + 1);

    setValue (0.8f);
    mouse->doubleClick (onValue());
    EXPECT_FLOAT_EQ (value(), 0.8f);
    testing_support::drainMessages();
}

TEST_F (FaderTest, TypingAValue)
{
    make ("decayplate");
    plugin.setReal ("decayplate", 2.4f);
    ASSERT_EQ (plugin.parameter ("decayplate").getCurrentValueAsText(), "2.4 s");

    mouse->click (onValue());
    auto* typer = gui::typerOf (*fader);
    ASSERT_NE (typer, nullptr);
    EXPECT_EQ (typer->getText(), "2.4");
    EXPECT_EQ (typer->getHighlightedText(), "2.4");
    EXPECT_TRUE (typer->hasKeyboardFocus (true));
    EXPECT_EQ (typer->getBounds(), juce::Rectangle<int> (2, 459, 40, 20));

    typer->insertTextAtCaret ("3");
    gui::press (*typer, juce::KeyPress::returnKey);
    testing_support::drainMessages();
    EXPECT_FLOAT_EQ (plugin.real ("decayplate"), 3.0f);
    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_FALSE (fader->isTyping());
    EXPECT_EQ (gui::typerOf (*fader), nullptr);
}

TEST_F (FaderTest, EscapeFocusLossAndUnusableTextsChangeNothing)
{
    make ("decayplate");
    plugin.setReal ("decayplate", 2.4f);

    const auto typeAndEnd = [&] (const juce::String& text, int key) {
        mouse->click (onValue());
        auto* typer = gui::typerOf (*fader);
        ASSERT_NE (typer, nullptr);
        typer->insertTextAtCaret (text);
        if (key != 0)
            gui::press (*typer, key);
        else
            window.grabKeyboardFocus(); // click elsewhere
        testing_support::drainMessages();
        EXPECT_FALSE (fader->isTyping());
    };

    window.setWantsKeyboardFocus (true);
    typeAndEnd ("5", juce::KeyPress::escapeKey);
    typeAndEnd ("6", 0);
    typeAndEnd ("   ", juce::KeyPress::returnKey);
    typeAndEnd ("nan", juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (plugin.real ("decayplate"), 2.4f);
    EXPECT_TRUE (plugin.host.begins.empty());

    // Whatever the parser makes a finite value of is applied: "inf" is the top.
    typeAndEnd ("inf", juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (plugin.real ("decayplate"), 10.0f);
}

// The framework's reader makes 0 of a text without a number; such a text
// leaves the value as it was. Units, signs, decimals, the multiplier's x and
// the words the parameters know keep working.
TEST_F (FaderTest, TextWithoutANumberLeavesTheValueAndTheUsualFormsWork)
{
    const struct
    {
        const char* id;
        float before;
        const char* typed;
        float after;
    } cases[] = {
        { "predelay", 25.0f, "abc", 25.0f },
        { "predelay", 25.0f, "ms", 25.0f },
        { "predelay", 25.0f, "-", 25.0f },
        { "predelay", 25.0f, ".", 25.0f },
        { "predelay", 25.0f, "off", 25.0f },
        { "predelay", 25.0f, "abc 5", 25.0f },
        { "predelay", 25.0f, "x5", 25.0f },
        { "predelay", 25.0f, "5 ms", 5.0f },
        { "predelay", 25.0f, " 12.5", 12.5f },
        { "predelay", 25.0f, ".5", 0.5f },
        { "predelay", 25.0f, "+7", 7.0f },
        { "predelay", 25.0f, "-3", 0.0f },
        { "predelay", 25.0f, "0", 0.0f },
        { "decayplate", 2.4f, "abc", 2.4f },
        { "decayplate", 2.4f, "3.5 s", 3.5f },
        { "toneplate", 5000.0f, "warm", 5000.0f },
        { "toneplate", 5000.0f, "k", 5000.0f },
        { "toneplate", 5000.0f, "off", 20000.0f },
        { "toneplate", 5000.0f, "7.5k", 7500.0f },
        { "tonehall", 3000.0f, "OFF", 5400.0f },
        { "bass", 1.0f, "x", 1.0f },
        { "bass", 1.0f, "xyz", 1.0f },
        { "bass", 1.0f, "x1.5", 1.5f },
        { "bass", 1.0f, "0.5x", 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.typed + "\"");
        fader.reset();
        mouse.reset();
        make (c.id);
        plugin.setReal (c.id, c.before);
        plugin.host.begins.clear();

        mouse->click (onValue());
        auto* typer = gui::typerOf (*fader);
        ASSERT_NE (typer, nullptr);
        typer->insertTextAtCaret (c.typed);
        gui::press (*typer, juce::KeyPress::returnKey);
        testing_support::drainMessages();

        EXPECT_NEAR (plugin.real (c.id), c.after, c.after * 1e-4f);
        EXPECT_EQ (plugin.host.begins.size(), c.after == c.before ? 0u : 1u);
    }
}

// The framework hands the keyboard back to a control that had it before its
// window lost the display's focus, without telling the open field: the
// field takes it back.
TEST_F (FaderTest, AnOpenFieldTakesTheKeyboardBackWhenItIsHandedElsewhereWithoutAWord)
{
    make ("predelay");
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    other.setBounds (100, 10, 40, 40);
    window.addAndMakeVisible (other);
    other.grabKeyboardFocus();
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    peer->handleFocusLoss();
    mouse->click (onValue());
    auto* typer = gui::typerOf (*fader);
    ASSERT_NE (typer, nullptr);
    ASSERT_TRUE (typer->hasKeyboardFocus (false));
    peer->handleFocusGain();
    ASSERT_TRUE (other.hasKeyboardFocus (false)) << "the framework's hand-back";
    testing_support::drainMessages();
    EXPECT_TRUE (typer->hasKeyboardFocus (false));
    EXPECT_TRUE (fader->isTyping());

    // A real loss closes the field, and it stays closed.
    other.grabKeyboardFocus();
    testing_support::drainMessages();
    EXPECT_FALSE (fader->isTyping());
    EXPECT_TRUE (other.hasKeyboardFocus (false));
    window.removeChildComponent (&other);
}

TEST_F (FaderTest, TooltipNamesTheFaderAndGivesTheWholeValueText)
{
    make ("predelay");
    EXPECT_EQ (fader->getTooltip(), "Pre 10 ms");
    fader->tipId = 17;
    EXPECT_EQ (fader->getTooltip(), "Pre-delay 10 ms");
    fader->tipId = 50;
    EXPECT_EQ (fader->getTooltip(), " 10 ms");
}

TEST_F (FaderTest, RebindInMidDragClosesTheOldGestureAndIgnoresTheRest)
{
    make ("decayplate");
    setValue (0.5f);
    mouse->down (onTrack (300.0f));
    mouse->drag (onTrack (280.0f));
    const float moved = value();

    fader->rebind (plugin.handle ("decayhall"));
    EXPECT_EQ (plugin.host.ends, std::vector<int> { plugin.parameter ("decayplate").getParameterIndex() });
    EXPECT_EQ (plugin.workspace().activeGestures, 0);

    const float hall = plugin.parameter ("decayhall").getValue();
    mouse->drag (onTrack (100.0f));
    mouse->up (onTrack (100.0f));
    EXPECT_EQ (plugin.parameter ("decayhall").getValue(), hall);
    EXPECT_EQ (plugin.parameter ("decayplate").getValue(), moved);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (fader->getHandle().getParameter(), &plugin.parameter ("decayhall"));
}

TEST_F (FaderTest, RebindDeletesAnOpenTyperAtOnce)
{
    make ("decayplate");
    mouse->click (onValue());
    ASSERT_TRUE (fader->isTyping());
    fader->rebind (plugin.handle ("decayroom"));
    EXPECT_FALSE (fader->isTyping());
    EXPECT_EQ (gui::typerOf (*fader), nullptr);
}

TEST_F (FaderTest, WithoutAParameterOnlyTouches)
{
    make ("nosuchid");
    mouse->dragBy (onTrack(), { 0.0f, -50.0f });
    mouse->click (onValue());
    mouse->wheel (onTrack(), 0.0f, 1.0f);
    EXPECT_EQ (touches, 3);
    EXPECT_FALSE (fader->isTyping());
    EXPECT_TRUE (fader->getTooltip().isEmpty());
    EXPECT_TRUE (plugin.host.begins.empty());

    const auto shot = window.snapshot();
    for (int y = 10; y < 490; y += 3)
        ASSERT_EQ (shot.getPixelAt (42, y), juce::Colour (0xFF101019)) << y; // nothing painted
}

// A fader laid out with no height has no track to drag along: a press on it
// must not open a gesture nor move the value.
TEST_F (FaderTest, NoDragWithoutHeight)
{
    make ("predelay");
    setValue (0.4f);
    fader->setSize (44, 0);

    fader->mouseDown (gui::directEvent (*fader, { 22.0f, 0.0f }));
    fader->mouseDrag (gui::directEvent (*fader, { 22.0f, -100.0f }));
    fader->mouseUp (gui::directEvent (*fader, { 22.0f, -100.0f }));

    EXPECT_FLOAT_EQ (value(), 0.4f);
    EXPECT_TRUE (plugin.host.begins.empty());
    EXPECT_EQ (touches, 1);
}

TEST_F (FaderTest, DestroyedInMidDragCommitsTheStep)
{
    make ("predelay");
    const auto steps = undoSteps();
    mouse->down (onTrack (300.0f));
    mouse->drag (onTrack (200.0f));
    mouse.reset();
    fader.reset();
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    EXPECT_EQ (undoSteps(), steps + 1);
}
