// The editor window on a real processor: its component tree and layout, its
// size and zoom, what it asks of the processor when it opens and closes, and
// its keys, bypass and loop controls.

#include "EditorRig.h"
#include "appkit/BuildStamp.h"
#include "appkit/Look.h"
#include "appkit/StandaloneInputs.h"
#include "editor/shared/TooltipLook.h"
#include "editor/shared/TooltipTable.h"
#include "plugin/ProductIdentity.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

using test_support::threadCount;
} // namespace

TEST (Editor, LaysTheCanvasOutAt1280And1700Units)
{
    for (const int w : { 1280, 1700 })
    {
        rig::Editor e (w, 600);
        auto& ed = *e.editor;
        const int shift = w - 1280;
        ASSERT_EQ (ed.canvas.getWidth(), w);
        EXPECT_EQ (e.onCanvas (ed.header), Rect (0, 0, w, 54));
        EXPECT_EQ (e.onCanvas (ed.footer), Rect (0, 566, w, 34));
        EXPECT_EQ (e.onCanvas (ed.decayFader), Rect (1034 + shift, 76, 44, 480));
        EXPECT_EQ (e.onCanvas (ed.preFader), Rect (1078 + shift, 76, 44, 480));
        EXPECT_EQ (e.onCanvas (ed.toneFader), Rect (1122 + shift, 76, 44, 480));
        EXPECT_EQ (e.onCanvas (ed.bassFader), Rect (1166 + shift, 76, 44, 480));
        EXPECT_EQ (e.onCanvas (ed.spectrum), Rect (12, 76, 1010 + shift, 480));
        EXPECT_EQ (e.onCanvas (ed.mixColumn), Rect (1216 + shift, 36, 52, 520));
        EXPECT_EQ (ed.canvas.panelArea(), Rect (1028 + shift, 30, 246, 530));

        const int x = std::max (12, ed.header.tabRight() + 14);
        EXPECT_GT (ed.header.tabRight(), 100) << "the brand tab";
        EXPECT_EQ (e.onCanvas (ed.modeBar), Rect (x, 36, std::min (w - 258 - x, 700), 40));
        EXPECT_TRUE (ed.header.isVisible() && ed.modeBar.isVisible() && ed.bassFader.isVisible());
        EXPECT_FALSE (ed.badge.isVisible()) << "the badge only hosts the about panel";
        EXPECT_EQ (ed.canvas.getIndexOfChildComponent (&ed.header), ed.canvas.getNumChildComponents() - 1)
            << "the brand tab hangs over the mode bar";
    }
}

TEST (Editor, ScalesTheCanvasToEveryZoom)
{
    struct Case
    {
        int width, height;
        int designWidth;
        float scale;
    };
    const Case cases[] = { { 960, 450, 1280, 0.75f },  { 1280, 600, 1280, 1.0f },  { 1600, 750, 1280, 1.25f },
                           { 1920, 900, 1280, 1.5f },  { 2560, 1200, 1280, 2.0f }, { 2125, 750, 1700, 1.25f },
                           { 3400, 1200, 1700, 2.0f }, { 1500, 600, 1500, 1.0f } };
    rig::Editor e;
    auto& ed = *e.editor;
    for (const auto& c : cases)
    {
        ed.setSize (c.width, c.height);
        EXPECT_EQ (ed.canvas.getWidth(), c.designWidth) << c.width << " x " << c.height;
        EXPECT_EQ (ed.canvas.getHeight(), 600);
        // The spectrum view, scaled: its area in the editor's pixels.
        const auto shown = ed.getLocalArea (&ed.canvas, ed.spectrum.getBounds().toFloat());
        EXPECT_NEAR (shown.getX(), 12.0f * c.scale, 0.01f);
        EXPECT_NEAR (shown.getY(), 76.0f * c.scale, 0.01f);
        EXPECT_NEAR (shown.getWidth(), (float)(c.designWidth - 270) * c.scale, 0.01f);
        EXPECT_NEAR (ed.getLocalArea (&ed.canvas, ed.footer.getBounds().toFloat()).getBottom(), (float)c.height, 0.5f);
        EXPECT_NEAR (ed.getLocalArea (&ed.canvas, ed.mixColumn.getBounds().toFloat()).getRight(),
                     (float)c.width - 12.0f * c.scale, 1.5f);
    }
}

// The background under the meters and readouts, repainted in small parts
// thirty times a second, is the one painted whole, at every pixel scale.
TEST (Editor, TheCanvasPaintedInPartsIsTheCanvasPaintedWhole)
{
    rig::Editor e (1280, 600);
    auto& canvas = e.editor->canvas;
    const juce::Rectangle<int> parts[] = { { 1233, 123, 11, 9 }, { 1248, 300, 11, 40 }, { 0, 0, 3, 600 },
                                           { 40, 570, 90, 20 },  { 1270, 590, 10, 10 }, { 600, 59, 130, 2 } };
    for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f, 1.3f })
    {
        const auto paintInto = [&] (juce::Image& image, const juce::RectangleList<int>* clip) {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (clip != nullptr)
                g.reduceClipRegion (*clip);
            canvas.paint (g);
        };
        const int w = juce::roundToInt (1280 * scale), h = juce::roundToInt (600 * scale);
        juce::Image whole (juce::Image::ARGB, w, h, true), inParts (juce::Image::ARGB, w, h, true);
        paintInto (whole, nullptr);
        juce::RectangleList<int> clip;
        for (const auto& r : parts)
            clip.add (r);
        inParts.clear (inParts.getBounds(), juce::Colours::magenta);
        paintInto (inParts, &clip);

        // Every pixel wholly inside a part is the whole picture's; those the
        // parts' edges cut at a fractional scale are left out.
        int wrong = 0, checked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto square = juce::Rectangle<float> ((float)x, (float)y, 1.0f, 1.0f) / scale;
                bool inside = false;
                for (const auto& r : parts)
                    inside = inside || r.toFloat().contains (square);
                if (! inside)
                    continue;
                ++checked;
                wrong += inParts.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
            }
        EXPECT_EQ (wrong, 0) << "scale " << scale;
        EXPECT_GT (checked, 0) << "scale " << scale;
    }
}

TEST (Editor, AWindowWithoutHeightLeavesTheLayoutAlone)
{
    rig::Editor e;
    auto& ed = *e.editor;
    const auto before = ed.canvas.getBounds();
    const auto transform = ed.canvas.getTransform();
    ed.setBounds (0, 0, 1280, 0);
    EXPECT_EQ (ed.canvas.getBounds(), before);
    EXPECT_TRUE (ed.canvas.getTransform() == transform);
    ed.setSize (1280, 600);
    EXPECT_EQ (ed.canvas.getWidth(), 1280);
}

TEST (Editor, AHostsResizeGoesThroughTheSizeRules)
{
    rig::Editor e;
    auto& ed = *e.editor;
    ed.setBoundsConstrained ({ 0, 0, 900, 450 });
    EXPECT_EQ (ed.getWidth(), 960);
    EXPECT_EQ (ed.getHeight(), 450);
    EXPECT_EQ (ed.canvas.getWidth(), 1280);
    EXPECT_TRUE (ed.canvas.getTransform() == juce::AffineTransform::scale (0.75f));
    EXPECT_TRUE (ed.isResizable());
}

TEST (Editor, StoresAResizeHalfASecondAfterTheLastChange)
{
    rig::Editor e;
    auto& ed = *e.editor;
    ed.setSize (1875, 750);
    EXPECT_TRUE (ed.sizeSavePending);
    EXPECT_FALSE (e.settings().containsKey ("scale")) << "not yet";
    ed.sizeChangedAt -= 0.6;
    EXPECT_TRUE (rig::pumpUntil ([&] { return ! ed.sizeSavePending; }, 3000));
    EXPECT_FALSE (ed.sizeSavePending);
    EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("scale"), 1.25);
    EXPECT_EQ (e.settings().getIntValue ("designWidth"), 1500);

    // Closing the window stores a change still pending.
    ed.setSize (1280, 600);
    e.close();
    EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("scale"), 1.0);
    EXPECT_EQ (e.settings().getIntValue ("designWidth"), 1280);
}

TEST (Editor, OpensAtTheStoredZoomAndFitsItToTheDisplayOnceShown)
{
    rig::Editor e;
    e.close();
    e.settings().setValue ("scale", 1.25);
    e.settings().setValue ("designWidth", 1500);
    e.open();
    EXPECT_EQ (e.editor->getWidth(), 1875);
    EXPECT_EQ (e.editor->getHeight(), 750);
    EXPECT_FALSE (e.editor->displayFitted);

    // Inside a window (not itself on the desktop) the one-time fit runs at the first tick.
    EXPECT_TRUE (rig::pumpUntil ([&] { return e.editor->displayFitted && e.editor->hasKeyboardFocus (true); }, 3000));
    EXPECT_TRUE (e.editor->displayFitted);
    EXPECT_TRUE (e.editor->hasKeyboardFocus (true)) << "keys work from the first moment";
}

TEST (Editor, ZoomChoicesAreOfferedWhenTheNarrowestLayoutFits)
{
    const reverb::EditorSize area { 1600, 860 };
    EXPECT_TRUE (reverb::ReverbEditor::zoomAvailable (0.75, area));
    EXPECT_TRUE (reverb::ReverbEditor::zoomAvailable (1.0, area));
    EXPECT_TRUE (reverb::ReverbEditor::zoomAvailable (1.25, area)) << "1600 x 750";
    EXPECT_FALSE (reverb::ReverbEditor::zoomAvailable (1.5, area)) << "900 high";
    EXPECT_FALSE (reverb::ReverbEditor::zoomAvailable (2.0, area));
    EXPECT_TRUE (reverb::ReverbEditor::zoomAvailable (2.0, { 0, 0 })) << "no display known";
    EXPECT_TRUE (reverb::ReverbEditor::zoomAvailable (0.75, { 100, 100 }));
}

TEST (Editor, AZoomChoiceTakesItsSizeAndStoresItAtOnce)
{
    rig::Editor e;
    auto& ed = *e.editor;
    ed.handleOption (42);
    EXPECT_EQ (ed.getHeight(), 750);
    EXPECT_EQ (ed.getWidth(), 1600);
    EXPECT_FALSE (ed.sizeSavePending);
    EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("scale"), 1.25);
    ed.handleOption (40);
    EXPECT_EQ (ed.getHeight(), 450);
    EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("scale"), 0.75);
}

// A tip is part of the window's content: at every zoom it is as large, and
// as far from the pointer, as the zoom makes everything else.
TEST (Editor, TooltipsFollowTheZoom)
{
    const juce::String text = "Pre-delay";
    const auto size = reverb::ui::TooltipLook().getTooltipBounds (text, { 100, 100 }, { 0, 0, 1280, 600 });
    for (const double zoom : { 0.75, 1.0, 2.0 })
    {
        rig::Editor e ((int)std::lround (1280 * zoom), (int)std::lround (600 * zoom));
        auto& ed = *e.editor;
        ASSERT_EQ (ed.getHeight(), (int)std::lround (600 * zoom));

        // In the upper left of the window: right of and below the pointer (the
        // screen rounds the scaled box outwards).
        const auto mouse = ed.getScreenPosition() + juce::Point<int> (200, 150);
        ed.tooltips.window().displayTip (mouse, text);
        const auto tip = ed.tooltips.window().getScreenBounds();
        EXPECT_TRUE (ed.tooltips.window().isShowing()) << zoom;
        EXPECT_NEAR (tip.getWidth(), size.getWidth() * zoom, 1.5) << zoom;
        EXPECT_NEAR (tip.getHeight(), size.getHeight() * zoom, 1.5) << zoom;
        EXPECT_NEAR (tip.getX() - mouse.x, 24 * zoom, 1.0) << zoom;
        EXPECT_NEAR (tip.getY() - mouse.y, 6 * zoom, 1.0) << zoom;
        ed.tooltips.window().hideTip();
    }
}

//==============================================================================
TEST (Editor, OpeningAsksForFreshMetersAndRingsAndClosingCountsItselfOut)
{
    rig::Plugin plugin;
    auto& meters = plugin.processor->meters;
    meters.published = 1;
    meters.snapshotOrder = 9;
    {
        auto editor = std::make_unique<reverb::ReverbEditor> (*plugin.processor);
        EXPECT_EQ (meters.openEditors.load(), 1);
        EXPECT_EQ (meters.meterReset.load(), 1);
        EXPECT_EQ (meters.analyserReset.load(), 1);
        EXPECT_EQ (meters.published.load(), 0) << "a frame from before the editor is dropped";
        EXPECT_EQ (meters.snapshotOrder.load(), editor->analysers[0]->snapshotOrder());
        EXPECT_EQ (meters.snapshotOrder.load(), 14);
    }
    EXPECT_EQ (meters.openEditors.load(), 0);
}

TEST (Editor, ClosingAndReopeningLeavesNoCountAndNoSecondWorker)
{
    rig::Editor e;
    ASSERT_TRUE (rig::pumpUntil ([&] { return e.processor().decayProbe.isReady(); }, 30000));
    testing_support::pumpMessages (100);
    const int threads = threadCount();
    for (int i = 0; i < 6; ++i)
    {
        e.close();
        e.open();
        testing_support::pumpMessages (30);
    }
    EXPECT_EQ (e.processor().meters.openEditors.load(), 1);
    EXPECT_LE (threadCount(), threads);
}

TEST (Editor, TheFirstRefreshDropsWaitingSnapshotsAndTheNextPullsFreshOnes)
{
    rig::Plugin plugin;
    auto& meters = plugin.processor->meters;
    auto fill = [&] (int ring) {
        auto& r = *meters.rings[(size_t)ring];
        for (int i = 0; i < 16384; ++i)
            r.push (0.5f * std::sin ((float)i * 0.05f));
        r.snapshot (14, 1);
    };
    for (int ring = 0; ring < 3; ++ring)
        fill (ring);

    gui::TestWindow window ({ 0, 0, 1280, 600 });
    reverb::ReverbEditor editor (*plugin.processor);
    for (int ring = 0; ring < 3; ++ring)
    {
        EXPECT_EQ (meters.rings[(size_t)ring]->ready.load(), 0) << "taken and handed back: " << ring;
        EXPECT_FALSE (editor.analysers[(size_t)ring]->slots[0].hasData) << "and dropped";
    }

    fill (0);
    editor.refresh (false, 1.0 / 30.0);
    EXPECT_EQ (meters.rings[0]->ready.load(), 0);
    EXPECT_TRUE (editor.analysers[0]->slots[0].hasData);
    EXPECT_EQ (editor.analysers[0]->idleCount, 0);
    EXPECT_EQ (editor.analysers[1]->idleCount, 1) << "no snapshot: the idle step";
    editor.refresh (false, 1.0 / 30.0);
    EXPECT_EQ (editor.analysers[0]->idleCount, 1);
}

TEST (Editor, AFrameIsTakenOnceAndTheFlagHandedBack)
{
    rig::Editor e;
    auto& ed = *e.editor;
    auto& meters = e.processor().meters;
    meters.frame.deessGainDb = -6.0f;
    meters.frame.deessLevelDb = -20.0f;
    meters.frame.wetPeakDb = -3.0f;
    meters.published.store (1);
    e.tick (0.05);
    EXPECT_EQ (meters.published.load(), 0);
    EXPECT_FLOAT_EQ (ed.deessReductionDb, -6.0f) << "the reduction shows at once";
    EXPECT_FLOAT_EQ (ed.deessLevelDb, -20.0f);

    // No further frame: the reading recovers 40 dB per second, to 0 after 0.15 s.
    e.tick (0.05);
    EXPECT_FLOAT_EQ (ed.deessReductionDb, -6.0f) << "without a frame the readouts keep their values";
    for (int i = 0; i < 3; ++i)
    {
        meters.frame.deessGainDb = 0.0f;
        meters.published.store (1);
        e.tick (0.05);
    }
    EXPECT_NEAR (ed.deessReductionDb, 0.0f, 1e-5f);
}

TEST (Editor, AStalledMessageThreadCountsAsAFifthOfASecond)
{
    rig::Editor e;
    auto& ed = *e.editor;
    auto& meters = e.processor().meters;
    meters.frame.deessGainDb = -10.0f;
    meters.published.store (1);
    e.tick (0.05);
    meters.frame.deessGainDb = 0.0f;
    meters.published.store (1);
    ed.lastRefresh -= 1.0;
    ed.refresh (false, 0.0);
    EXPECT_NEAR (ed.deessReductionDb, -2.0f, 1e-4f);
}

TEST (Editor, TheFadersFollowAModeChangeByTheHostWithinOneTick)
{
    rig::Editor e;
    auto& ed = *e.editor;
    EXPECT_EQ (ed.decayFader.getHandle().getParameter()->paramID, "decayplate");
    e.plugin.setReal ("mode", 1.0f);
    e.tick();
    EXPECT_EQ (ed.decayFader.getHandle().getParameter()->paramID, "decayhall");
    EXPECT_EQ (ed.toneFader.getHandle().getParameter()->paramID, "tonehall");
    e.plugin.setReal ("mode", 3.0f);
    e.tick();
    EXPECT_EQ (ed.decayFader.getHandle().getParameter()->paramID, "decayroom");
    EXPECT_EQ (ed.preFader.getHandle().getParameter()->paramID, "predelay");
}

// The header's modified mark is read again only when something moved: a
// value moved by the host shows at the next refresh and stays, moving it
// back clears it, and a preset loaded while it shows clears it too.
TEST (Editor, AValueMovedByTheHostMarksThePresetModifiedAtTheNextRefresh)
{
    rig::Editor e;
    auto& ed = *e.editor;
    auto& workspace = e.processor().workspace;
    workspace.loadDefault();
    for (int i = 0; i < 3; ++i)
        e.tick();
    ASSERT_FALSE (ed.header.shownModified);

    auto* predelay = e.processor().parameters.getParameter ("predelay");
    const float start = predelay->getValue();
    const float moved = start < 0.5f ? 0.9f : 0.1f;
    predelay->setValueNotifyingHost (moved);
    e.tick();
    EXPECT_TRUE (ed.header.shownModified);
    e.tick();
    EXPECT_TRUE (ed.header.shownModified) << "and stays so";
    predelay->setValueNotifyingHost (start);
    e.tick();
    EXPECT_FALSE (ed.header.shownModified) << "back where the preset has it";

    predelay->setValueNotifyingHost (moved);
    e.tick();
    ASSERT_TRUE (ed.header.shownModified);
    workspace.loadDefault();
    e.tick();
    EXPECT_FALSE (ed.header.shownModified) << "the preset loaded again";
}

TEST (Editor, ModeColoursReachTheHeaderAtOnceAndTheWidgetsOverFiveTicks)
{
    rig::Editor e;
    auto& ed = *e.editor;
    const juce::Colour plate (0xFF9778FF), hall (0xFF5EC8FF);
    EXPECT_EQ (ed.schemeShown[0], plate);
    e.plugin.setReal ("mode", 1.0f);
    e.tick();
    EXPECT_EQ (ed.header.product.mark.secondColour, hall);
    EXPECT_NE (ed.schemeShown[0], plate);
    EXPECT_NE (ed.schemeShown[0], hall);
    for (int i = 0; i < 3; ++i)
        e.tick();
    EXPECT_NE (ed.schemeShown[0], hall) << "four ticks in";
    e.tick();
    EXPECT_EQ (ed.schemeShown[0], hall) << "five ticks";
    EXPECT_EQ (ed.schemeShown[1], reverb::ui::brightened (hall, 0.35));
    EXPECT_EQ (ed.badge.getConfig().markSecondColour, hall);

    // Without colourful modes: warn in the header and the plain list, whatever the mode.
    ed.handleOption (2);
    EXPECT_EQ (ed.header.product.mark.secondColour, reverb::ui::palette::warn);
    EXPECT_EQ (ed.schemeShown[0], reverb::ui::palette::accent) << "at once, without the blend";
    EXPECT_EQ (ed.schemeShown[2], reverb::ui::palette::cyan);
    EXPECT_FALSE (ed.modeBar.colourful);
}

TEST (Editor, WetOnlyShowsTheGraphAFullMix)
{
    rig::Editor e (1280, 600, [] (juce::PropertiesFile& s) { s.setValue ("wetOnlyButton", true); });
    auto& ed = *e.editor;
    e.plugin.setReal ("mix", 30.0f);
    e.tick();
    EXPECT_FLOAT_EQ (ed.spectrum.liveInputs().params.mix, 30.0f);
    e.plugin.workspace().setWetOnly (true);
    e.tick();
    EXPECT_FLOAT_EQ (ed.spectrum.liveInputs().params.mix, 100.0f);
    EXPECT_FLOAT_EQ (e.plugin.real ("mix"), 30.0f);
}

//==============================================================================
TEST (Editor, InThePlugInsTheHeaderHoldsOnlyPowerAndGear)
{
    rig::Editor e;
    auto& ed = *e.editor;
    EXPECT_EQ (ed.power.getParentComponent(), &ed.header.product);
    EXPECT_EQ (ed.gear.getParentComponent(), &ed.header.product);
    EXPECT_EQ (ed.stamp.getParentComponent(), &ed.header.product);
    EXPECT_EQ (ed.inputButton.getParentComponent(), &ed.powerRun);
    EXPECT_EQ (ed.powerRun.getParentComponent(), nullptr);
    EXPECT_EQ (ed.fullScreenButton.getParentComponent(), nullptr);
    EXPECT_FALSE (ed.isFullScreen());
    EXPECT_EQ (ed.gear.getTooltip(), "Options");
    EXPECT_EQ (ed.power.getTooltip(), "Bypass");
}

TEST (Editor, TheStandaloneProgramAddsTheInputAndFullScreenButtons)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    rig::Editor e;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto& ed = *e.editor;
    EXPECT_EQ (ed.powerRun.getParentComponent(), &ed.header.product);
    EXPECT_EQ (ed.power.getParentComponent(), &ed.powerRun);
    EXPECT_EQ (ed.fullScreenButton.getParentComponent(), &ed.header.product);
    EXPECT_EQ (ed.inputButton.label, quorvane::appkit::standalone_inputs_held::StandaloneInputs::buttonLabel());

    // The run: the label's button, 18 pixels, the power button and 4 pixels to spare.
    const int wB = std::max (reverb::ReverbEditor::inputButtonWidth ("IN 88"),
                             reverb::ReverbEditor::inputButtonWidth (ed.inputButton.label));
    EXPECT_EQ (ed.powerRunWidth(), wB + 48);
    EXPECT_EQ (ed.power.getX(), wB + 18);

    // A label wider than "IN 88" widens the slot and moves the power button by the difference.
    ed.inputButton.label = "IN 11 + IN 12";
    const int wide = reverb::ReverbEditor::inputButtonWidth ("IN 11 + IN 12");
    ASSERT_GT (wide, wB);
    ed.powerRun.setSize (ed.powerRunWidth(), 26);
    EXPECT_EQ (ed.powerRunWidth(), wide + 48);
    EXPECT_EQ (ed.power.getX(), wide + 18);

    // Without an open interface the input menu explains itself.
    const auto menu = ed.inputMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, -1);
    EXPECT_FALSE (it.getItem().isEnabled);
    EXPECT_EQ (it.getItem().text, "No audio interface is open: choose one in Options, Audio/MIDI Settings");
    EXPECT_FALSE (it.next());
}

TEST (Editor, SpaceAndEscapeFallThroughToTheHeaderWhenTheyHaveNothingToDo)
{
    rig::Editor e;
    auto& ed = *e.editor;
    ASSERT_TRUE (e.processor().loopFiles.files().isEmpty());
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (ed.keyPressed (juce::KeyPress ('3')));
    EXPECT_EQ (e.plugin.history().activeRegister(), 2);
}

// The window loses the display's input focus (a click into a menu's window
// takes it, and nobody gives it back when the menu goes), a click opens a
// value field, and only then the framework learns that the window has the
// focus again: it hands the keyboard to the editor, which had it before.
// The field takes it back at once, so the next keys are typed into it.
TEST (Editor, AnOpenFieldKeepsTheKeyboardWhenTheWindowLearnsLateThatItHasTheFocus)
{
    rig::Editor e;
    auto& ed = *e.editor;
    auto* peer = e.window.getPeer();
    ASSERT_NE (peer, nullptr);
    ed.grabKeyboardFocus();
    ASSERT_TRUE (ed.hasKeyboardFocus (false));
    e.plugin.setReal ("decayplate", 2.0f);

    peer->handleFocusLoss();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    gui::Pointer mouse (ed.decayFader);
    mouse.click (ed.decayFader.valueStrip().getCentre().toFloat());
    auto* field = gui::typerOf (ed.decayFader);
    ASSERT_NE (field, nullptr);

    peer->handleFocusGain();
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << "at once, before the next key";
    for (const char c : juce::String ("3.5"))
        peer->handleKeyPress (juce::KeyPress (c, 0, (juce::juce_wchar)c));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    testing_support::drainMessages();
    EXPECT_NEAR (e.plugin.real ("decayplate"), 3.5f, 1e-4f);
    EXPECT_EQ (e.plugin.history().activeRegister(), 0) << "the digits went to the registers";

    // Closed, the field hands the keyboard to the editor: its keys work at once.
    EXPECT_TRUE (ed.hasKeyboardFocus (false));
    peer->handleKeyPress (juce::KeyPress ('2', 0, '2'));
    EXPECT_EQ (e.plugin.history().activeRegister(), 1);
}

// No control of the editor keeps the keyboard after a click: Return would
// press it later, and the editor's own keys would miss the editor.
TEST (Editor, OnlyTheEditorTakesTheKeyboard)
{
    auto open = [] (juce::AudioProcessor::WrapperType type) {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto e = std::make_unique<rig::Editor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return e;
    };
    for (auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        auto e = open (type);
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            if (&c != e->editor.get())
            {
                EXPECT_FALSE (c.getWantsKeyboardFocus()) << typeid (c).name() << " " << c.getName();
            }
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (*e->editor);
        EXPECT_TRUE (e->editor->getWantsKeyboardFocus());
    }
}

TEST (Editor, ThePowerButtonSwitchesBypassAsOneHostGestureWithoutAnUndoStep)
{
    rig::Editor e;
    auto& ed = *e.editor;
    e.plugin.settle();
    const bool undoBefore = e.plugin.history().canUndo();
    const auto steps = e.plugin.history().activeHistory().undo.size();
    ed.toggleBypass();
    EXPECT_TRUE (ed.power.on);
    EXPECT_TRUE (e.processor().bypassParameter->get());
    ed.toggleBypass();
    EXPECT_FALSE (ed.power.on);
    EXPECT_FALSE (e.processor().bypassParameter->get());
    e.plugin.settle();

    const int bypassIndex = e.processor().bypassParameter->getParameterIndex();
    EXPECT_EQ (std::count (e.plugin.host.begins.begin(), e.plugin.host.begins.end(), bypassIndex), 2);
    EXPECT_EQ (std::count (e.plugin.host.ends.begin(), e.plugin.host.ends.end(), bypassIndex), 2);
    EXPECT_EQ (e.plugin.history().canUndo(), undoBefore);
    EXPECT_EQ (e.plugin.history().activeHistory().undo.size(), steps);
    EXPECT_EQ (e.plugin.workspace().activeGestures, 0);
}

namespace
{
// Test loops in the home folder's sample folder, for the processors made
// while it exists.
struct Loops
{
    Loops()
    {
        folder.createDirectory();
        for (const auto* name : { "Drums", "Voice" })
            write (folder.getChildFile (juce::String (name) + ".wav"));
    }
    ~Loops() { folder.deleteRecursively(); }

    static void write (const juce::File& file)
    {
        juce::AudioBuffer<float> audio (2, 4800);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.25f * std::sin ((float)i * 0.1f));
        audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("samples/Reverb");
};
} // namespace

TEST (Editor, PlayLoadsTheFirstLoopAndStopRewindsIt)
{
    Loops loops;
    rig::Editor e;
    auto& ed = *e.editor;
    auto& player = e.processor().loopPlayer;
    ASSERT_EQ (e.processor().loopFiles.files().size(), 2);

    ed.togglePlay();
    EXPECT_TRUE (player.active.load());
    EXPECT_EQ (player.loadedName(), "Drums");
    player.position = 1000.0;
    ed.togglePlay();
    EXPECT_FALSE (player.active.load());
    EXPECT_EQ (player.position, 0.0);
    EXPECT_EQ (player.loadedName(), "Drums") << "the loop stays loaded";

    // Space plays while loops exist.
    EXPECT_TRUE (ed.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (player.active.load());
    ed.togglePlay();

    // The menu lists the loops with ids from 100 and ticks the loaded one, stopped or not.
    const auto menu = ed.loopMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_TRUE (it.getItem().isSectionHeader);
    EXPECT_EQ (it.getItem().text, "A loop in place of the input");
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 100);
    EXPECT_EQ (it.getItem().text, "Drums");
    EXPECT_TRUE (it.getItem().isTicked);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 101);
    EXPECT_EQ (it.getItem().text, "Voice");
    EXPECT_FALSE (it.getItem().isTicked);
    EXPECT_FALSE (it.next());

    // Choosing a loop loads it without starting it; an index that no longer exists does nothing.
    ed.loopChosen (101);
    EXPECT_EQ (player.loadedName(), "Voice");
    EXPECT_FALSE (player.active.load());
    ed.loopChosen (102);
    ed.loopChosen (99);
    EXPECT_EQ (player.loadedName(), "Voice");
}

TEST (Editor, PlayWithoutLoopsDoesNothing)
{
    rig::Editor e;
    ASSERT_TRUE (e.processor().loopFiles.files().isEmpty());
    e.editor->togglePlay();
    EXPECT_FALSE (e.processor().loopPlayer.active.load());
    EXPECT_TRUE (e.processor().loopPlayer.loadedName().isEmpty());
}

TEST (Editor, TheStampMakesRoomForTheDotOfANewerRelease)
{
    rig::Editor e;
    auto& ed = *e.editor;
    const int plain = ed.stamp.getWidth();
    ASSERT_FALSE (ed.stamp.isNewerShown());

    // A check in another window found a newer release: the stamp polls the settings.
    e.settings().setValue ("updateLastSeenLatest", "9.9.9");
    ASSERT_TRUE (rig::pumpUntil ([&] { return ed.stamp.isNewerShown(); }, 3000));
    e.tick();
    EXPECT_EQ (ed.stamp.getWidth(), plain + 13) << "28 instead of 15 beside the text";
    EXPECT_EQ (ed.stamp.shownText(), ed.stamp.getFullText()) << "the whole text still fits";
}

// The about panel's product row names the build itself: the commit, a
// change in the tree and the time the build's configuration found.
TEST (Editor, TheBuildStampIsTheBuildsOwn)
{
    const auto config = reverb::ReverbEditor::badgeConfig();
    const juce::String hash (TARNWICK_EXPECTED_BUILD_HASH);
    EXPECT_EQ (config.buildHash, hash);
    EXPECT_EQ (config.dirty, TARNWICK_EXPECTED_BUILD_DIRTY);
    EXPECT_EQ (config.buildTime, (std::int64_t)TARNWICK_EXPECTED_BUILD_TIME);

    const auto rows = quorvane::appkit::buildstamp::rowsFor (config, reverb::versionText);
    ASSERT_FALSE (rows.empty());
    const auto& product = rows.front().shown;
    EXPECT_EQ (product.hash, hash.isEmpty() ? juce::String() : "g" + hash);
    EXPECT_EQ (product.tag, juce::String (TARNWICK_EXPECTED_BUILD_DIRTY ? "dirty" : ""));
    EXPECT_TRUE (product.time.endsWith (")")) << "a date, not a bare number: " << product.time;
}
