// The standalone program's window driven by real input through the display
// server, as a user drives it: where the keyboard goes after a menu, the DSP
// load panel or a dialog closes, what a value box receives when it is
// clicked at once, and the trim pots on a desktop that takes Alt. On a
// 2800 x 1500 display of its own, without a window manager, and under
// openbox when built with TARNWICK_WITH_WINDOW_MANAGER. Writes
// screenshots/standalone-focus-*-typing.png: a value typed after a menu.

#include "deliverables/standalone/StandaloneWindow.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/EditorFactory.h"
#include "plugin/ReverbProcessor.h"
#include "plugin/Workspace.h"
#include "support/BareDisplay.h"
#include "support/MessagePump.h"
#include "support/WindowCapture.h"
#include "support/WindowManager.h"
#include "support/XInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
#ifdef TARNWICK_WITH_WINDOW_MANAGER
constexpr bool underWindowManager = true;
const char* const variant = "openbox";
#else
constexpr bool underWindowManager = false;
const char* const variant = "bare";
#endif

[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn ("2800x1500x24") &&
                                       (test_support::prepareBareDisplay(), true) &&
                                       (test_support::letGoneWindowsPass(), true) &&
                                       (! underWindowManager || test_support::startWindowManager());

using testing_support::findChild;

// Half a second of a quiet tone, so that the footer offers its loop.
void writeTestLoop()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("samples/Reverb");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Test loop.wav");
    if (file.existsAsFile())
        return;
    juce::AudioBuffer<float> buffer (2, 24000);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.1f * std::sin ((float)i * 0.05f));
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

struct Program
{
    Program()
    {
        if (! prepared)
            ADD_FAILURE() << "no display of its own" << (underWindowManager ? " or no window manager" : "");

        // ALSA reads only this configuration: its null device, whatever the
        // machine has, so that the loop can play; and no JACK server is reached.
        const auto config = juce::File::createTempFile ("alsa.conf");
        config.replaceWithText ("pcm.!default { type null }\n");
        setenv ("ALSA_CONFIG_PATH", config.getFullPathName().toRawUTF8(), 1);
        setenv ("JACK_DEFAULT_SERVER", "tarnwick-focus-test-none", 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        writeTestLoop();
        reverb::setEditorFactory (&reverb::createReverbEditor);

        window = std::make_unique<reverb::StandaloneWindow> (settings, [] {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        });
        window->setVisible (true);
        editor = findChild<reverb::ReverbEditor> (*window);

        for (int waited = 0; waited < 8000 && editor != nullptr; waited += 50)
        {
            if (editor->isShowing() && editor->lastRefresh > 0.0 && editor->hasKeyboardFocus (true))
                break;
            testing_support::pumpMessages (50);
        }
        testing_support::pumpMessages (500);
    }

    ~Program()
    {
        window = nullptr;
        testing_support::pumpMessages (100);
    }

    reverb::ReverbProcessor& processor() const { return editor->processor; }

    float real (const char* id) const
    {
        return processor().parameters.getParameter (id)->convertFrom0to1 (
            processor().parameters.getParameter (id)->getValue());
    }

    void setReal (const char* id, float value) const
    {
        auto* parameter = processor().parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    int activeRegister() const { return processor().workspace.history.activeRegister(); }

    // Sends what is queued and lets the program take it in.
    void settle (int milliseconds = 400)
    {
        input.flush();
        testing_support::pumpMessages (milliseconds);
    }

    // No dialog or menu is open and none of their windows is left: only the
    // program's window is on the screen.
    static bool onlyTheWindowShows()
    {
        return juce::Component::getCurrentlyModalComponent() == nullptr && juce::ComponentPeer::getNumPeers() == 1;
    }

    // Lets the program run until the condition holds, for at most 3 s.
    bool settleUntil (const std::function<bool()>& condition)
    {
        input.flush();
        for (int waited = 0; waited < 3000; waited += 20)
        {
            if (condition())
                return true;
            testing_support::pumpMessages (20);
        }
        return condition();
    }

    void clickOn (juce::Component& c, juce::Point<int> local, int button = 1)
    {
        const auto p = c.localPointToGlobal (local.toFloat()).roundToInt();
        input.click (p.x, p.y, button);
    }
    void clickOn (juce::Component& c) { clickOn (c, c.getLocalBounds().getCentre()); }

    juce::Point<int> valueBoxOf (reverb::ui::Fader& fader) const { return fader.valueStrip().getCentre(); }
    juce::Point<int> valueBoxOf (reverb::ui::MixColumn& column) const { return column.valueStrip().getCentre(); }

    // The open menu's window, if any.
    static juce::Component* menuWindow()
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto& c = juce::ComponentPeer::getPeer (i)->getComponent(); c.getName() == "menu" && c.isVisible())
                return &c;
        return nullptr;
    }

    // Clicks the item at that place among the open menu's rows, holding the
    // button as a hand does: the menu samples the button 20 times a second
    // and misses a click that is over in between. What follows the release
    // comes at once.
    bool pickMenuRow (int row)
    {
        auto* menu = menuWindow();
        if (menu == nullptr || row < 0 || row >= menu->getNumChildComponents())
            return false;
        auto& item = *menu->getChildComponent (row);
        const auto p = item.localPointToGlobal (item.getLocalBounds().getCentre().toFloat()).roundToInt();
        input.moveTo (p.x, p.y);
        settle (80);
        input.press();
        settle (120);
        input.release();
        return true;
    }

    void leaveFullScreen()
    {
        if (editor->isFullScreen())
        {
            editor->setFullScreen (false);
            testing_support::pumpMessages (300);
        }
    }

    juce::PropertySet settings;
    std::unique_ptr<reverb::StandaloneWindow> window;
    reverb::ReverbEditor* editor = nullptr;
    test_support::XInput input;
};

// The row of the menu whose item has that id, counted as its window lays them out.
int rowOf (const juce::PopupMenu& menu, int id)
{
    int row = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
        if (it.getItem().itemID == id)
            return row;
    return -1;
}

int rowOf (const juce::PopupMenu& menu, const juce::String& text)
{
    int row = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++row)
        if (it.getItem().text == text)
            return row;
    return -1;
}

void save (Program& p, const char* name)
{
    auto* peer = p.window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto picture = test_support::captureWindow ((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle());
    picture.save (test_support::screenshotPath (std::string ("standalone-focus-") + variant + "-" + name + ".png"));
}
} // namespace

// A menu closed by Escape or by a click on one of its items, the value box
// clicked at once and a value typed: the value lands in the parameter, and
// neither the compare registers nor full screen see the keys.
TEST (StandaloneFocus, AValueTypedAtOnceAfterAMenuClosesGoesIntoTheBox)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    ASSERT_TRUE (p.input.ready());
    auto& e = *p.editor;

    const auto openOptions = [&] { p.clickOn (e.gear); };
    const auto openLoops = [&] { p.clickOn (e.footer.loopAnchor); };
    const auto openPresets = [&] { p.clickOn (e.header.product.preset.nameItem()); };
    const auto openRegisterB = [&] {
        auto& b = e.header.product.compare.registerButton (1);
        p.clickOn (b, b.getLocalBounds().getCentre(), 3);
    };
    const int zoomRow = rowOf (e.optionsMenu(), "100 %");
    const int densityRow = rowOf (e.optionsMenu(), "Density");
    const int defaultRow = rowOf (e.header.presetMenu (e.header.buildModel()), quorvane::appkit::presetmenu::defaultId);
    const int copyRow = rowOf (e.header.registerMenu (1), "Copy to C");
    ASSERT_GT (zoomRow, 0);
    ASSERT_GT (densityRow, 0);
    ASSERT_GE (defaultRow, 0);
    ASSERT_GT (copyRow, 0);

    struct Case
    {
        const char* what;
        std::function<void()> open;
        int pickRow; // -1: Escape
        bool escapeAfter; // the row keeps the menu open
        bool mixBox;
        const char* typed;
        float expected;
        int pauseMs; // between the menu's closing and the click on the box
    };
    const Case cases[] = {
        { "options menu, Escape, Decay", openOptions, -1, false, false, "2.5", 2.5f, 0 },
        { "options menu, an item, Decay", openOptions, zoomRow, false, false, "3.5", 3.5f, 0 },
        { "options menu, an item, Mix", openOptions, zoomRow, false, true, "45", 45.0f, 0 },
        { "options menu, the Density row, Escape, Decay", openOptions, densityRow, true, false, "6.5", 6.5f, 0 },
        { "loop menu, Escape, Mix", openLoops, -1, false, true, "55", 55.0f, 0 },
        { "loop menu, a loop, Decay", openLoops, 1, false, false, "4.5", 4.5f, 0 },
        { "loop menu, a loop, Mix", openLoops, 1, false, true, "65", 65.0f, 0 },
        { "preset menu, an item, Decay", openPresets, defaultRow, false, false, "5.5", 5.5f, 0 },
        { "register menu, an item, Mix", openRegisterB, copyRow, false, true, "25", 25.0f, 0 },
        { "options menu, an item, Decay after a pause", openOptions, zoomRow, false, false, "1.5", 1.5f, 300 },
        { "loop menu, a loop, Mix after a pause", openLoops, 1, false, true, "35", 35.0f, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.setReal ("decayplate", 2.0f);
        p.setReal ("mix", 30.0f);
        p.settle (100);
        const int registerBefore = p.activeRegister();
        const auto typing = [&] { return e.decayFader.isTyping() || e.mixColumn.isTyping(); };

        c.open();
        ASSERT_TRUE (p.settleUntil ([] { return Program::menuWindow() != nullptr; }));
        p.settle (150);
        if (c.pickRow >= 0)
        {
            ASSERT_TRUE (p.pickMenuRow (c.pickRow));
        }
        if (c.pickRow < 0 || c.escapeAfter)
            p.input.key ("Escape");
        if (c.pauseMs > 0)
            p.settle (c.pauseMs);

        if (c.mixBox)
            p.clickOn (e.mixColumn, p.valueBoxOf (e.mixColumn));
        else
            p.clickOn (e.decayFader, p.valueBoxOf (e.decayFader));
        ASSERT_TRUE (p.settleUntil (typing));
        p.settle (200); // the box opens, then the user types
        p.input.type (c.typed);
        if (&c == &cases[0])
        {
            p.settle (200);
            save (p, "typing"); // the box, after the menu, with what was typed
        }
        p.input.key ("Return");
        p.settleUntil ([&] { return ! typing(); });
        p.settle (200);

        EXPECT_NEAR (p.real (c.mixBox ? "mix" : "decayplate"), c.expected, 1e-3f);
        EXPECT_EQ (p.activeRegister(), registerBefore) << "the digits went to the compare registers";
        EXPECT_FALSE (e.isFullScreen()) << "Return went to the full-screen button";
        EXPECT_FALSE (typing());
        if (HasFailure())
            save (p, "typed");

        p.leaveFullScreen();
        if (typing())
        {
            p.input.key ("Escape");
            p.settle (200);
        }
    }
}

// Escape closes the DSP load panel; the next Space starts the loop.
TEST (StandaloneFocus, SpacePlaysOnceTheDspLoadPanelIsClosedWithEscape)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& e = *p.editor;
    ASSERT_FALSE (p.processor().loopFiles.files().isEmpty());
    const auto calloutShown = [&] { return findChild<juce::CallOutBox> (*p.window) != nullptr; };
    const auto playing = [&] { return p.processor().loopPlayer.active.load(); };

    p.clickOn (e.footer.cpuAnchor);
    ASSERT_TRUE (p.settleUntil (calloutShown));
    p.settle (200);
    p.input.key ("Escape");
    ASSERT_TRUE (p.settleUntil ([&] { return ! calloutShown(); }));
    p.settle (200);

    p.input.key ("space");
    EXPECT_TRUE (p.settleUntil (playing));
    p.input.key ("space");
    EXPECT_TRUE (p.settleUntil ([&] { return ! playing(); }));
}

// The about panel, closed with Escape or with a click beside it: the
// editor's keys work at once.
TEST (StandaloneFocus, TheEditorsKeysWorkOnceTheAboutPanelIsClosed)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& e = *p.editor;
    const auto shown = [&] { return e.badge.currentPanel() != nullptr; };

    for (const bool byEscape : { true, false })
    {
        SCOPED_TRACE (byEscape ? "Escape" : "a click beside it");
        const int target = p.activeRegister() == 1 ? 0 : 1;
        p.clickOn (e.stamp);
        ASSERT_TRUE (p.settleUntil (shown));
        p.settle (200);
        if (byEscape)
            p.input.key ("Escape");
        else
            p.clickOn (e, { 20, e.getHeight() / 2 });
        ASSERT_TRUE (p.settleUntil ([&] { return ! shown(); }));
        p.settle (200);

        p.input.key (std::to_string (target + 1));
        p.settleUntil ([&] { return p.activeRegister() == target; });
        EXPECT_EQ (p.activeRegister(), target);
        if (HasFailure())
            save (p, "about");
    }
}

// After a typed value and Return or Escape the editor's keys work at once.
TEST (StandaloneFocus, TheEditorsKeysWorkRightAfterATypedValue)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& e = *p.editor;

    p.clickOn (e.preFader, p.valueBoxOf (e.preFader));
    ASSERT_TRUE (p.settleUntil ([&] { return e.preFader.isTyping(); }));
    p.settle (200);
    p.input.type ("20");
    p.input.key ("Return");
    p.input.key ("2");
    p.settleUntil ([&] { return p.activeRegister() == 1; });
    EXPECT_NEAR (p.real ("predelay"), 20.0f, 1e-3f);
    EXPECT_EQ (p.activeRegister(), 1);
    if (HasFailure())
        save (p, "after-return");

    p.clickOn (e.mixColumn, p.valueBoxOf (e.mixColumn));
    ASSERT_TRUE (p.settleUntil ([&] { return e.mixColumn.isTyping(); }));
    p.settle (200);
    p.input.type ("40");
    p.input.key ("Escape");
    p.input.key ("1");
    p.settleUntil ([&] { return p.activeRegister() == 0; });
    EXPECT_EQ (p.activeRegister(), 0);
    EXPECT_NEAR (p.real ("mix"), 30.0f, 1e-3f);
}

// Save preset as, from the preset menu: a name typed at once is the one
// saved, and the keyboard is the editor's again once the dialog is gone.
TEST (StandaloneFocus, TheSaveDialogTakesANameTypedAtOnce)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& header = p.editor->header;
    const int saveRow = rowOf (header.presetMenu (header.buildModel()), quorvane::appkit::presetmenu::saveAsId);
    ASSERT_GE (saveRow, 0);
    const auto dialog = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };

    p.clickOn (header.product.preset.nameItem());
    ASSERT_TRUE (p.settleUntil ([] { return Program::menuWindow() != nullptr; }));
    p.settle (150);
    ASSERT_TRUE (p.pickMenuRow (saveRow));
    if (! p.settleUntil ([&] { return dialog() != nullptr && dialog()->isShowing(); }))
    {
        save (p, "no-save-dialog");
        FAIL() << "no dialog";
    }
    p.settle (300); // the dialog shows, then the user types
    p.input.type ("Bright Plate");
    p.input.key ("Return");
    // The user types once the dialog's window has gone from the screen.
    p.settleUntil (Program::onlyTheWindowShows);
    p.settle (300);

    EXPECT_TRUE (reverb::Workspace::userPresetNames().contains ("Bright Plate"));
    EXPECT_EQ (p.processor().workspace.presetName(), "Bright Plate");
    EXPECT_EQ (dialog(), nullptr) << "a dialog is still open";
    if (HasFailure())
        save (p, "save-dialog");

    p.input.key ("3");
    p.settleUntil ([&] { return p.activeRegister() == 2; });
    EXPECT_EQ (p.activeRegister(), 2);
}

// The question before a save replaces a preset, answered with Return
// (replace) or Escape (cancel): the editor's keys work once it is gone.
TEST (StandaloneFocus, TheEditorsKeysWorkOnceTheReplaceQuestionIsAnswered)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& header = p.editor->header;
    auto& workspace = p.processor().workspace;
    ASSERT_TRUE (workspace.saveUser ("Dark Room"));
    ASSERT_TRUE (workspace.saveUser ("Bright Plate"));
    const int saveRow = rowOf (header.presetMenu (header.buildModel()), quorvane::appkit::presetmenu::saveAsId);
    ASSERT_GE (saveRow, 0);
    const auto modal = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };
    const auto question = [&] { return modal() != nullptr && modal()->getTextEditor ("name") == nullptr; };

    const struct
    {
        const char* answer;
        const char* presetAfter;
        int registerKey;
    } cases[] = { { "Escape", "Bright Plate", 2 }, { "Return", "Dark Room", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        p.clickOn (header.product.preset.nameItem());
        ASSERT_TRUE (p.settleUntil ([] { return Program::menuWindow() != nullptr; }));
        p.settle (150);
        ASSERT_TRUE (p.pickMenuRow (saveRow));
        ASSERT_TRUE (p.settleUntil ([&] { return modal() != nullptr && modal()->isShowing(); }));
        p.settle (300);
        p.input.type ("Dark Room");
        p.input.key ("Return");
        if (! p.settleUntil (question))
        {
            save (p, "no-replace-question");
            FAIL() << "no question";
        }
        p.settle (300);
        p.input.key (c.answer);
        p.settleUntil (Program::onlyTheWindowShows);
        p.settle (300);

        EXPECT_EQ (modal(), nullptr) << "a dialog is still open";
        EXPECT_EQ (workspace.presetName(), c.presetAfter);
        const int before = p.activeRegister();
        p.input.key (std::to_string (c.registerKey));
        p.settleUntil ([&] { return p.activeRegister() == c.registerKey - 1; });
        EXPECT_EQ (p.activeRegister(), c.registerKey - 1) << "from " << before;
        if (HasFailure())
            save (p, (std::string ("replace-") + c.answer).c_str());
    }
}

// What the keyboard types into the Pre box: a text without a number leaves
// the value as it was, the usual forms set it.
TEST (StandaloneFocus, TypedTextWithoutANumberLeavesTheValue)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& e = *p.editor;
    const struct
    {
        const char* typed;
        float after;
    } cases[] = { { "abc", 25.0f }, { "ms", 25.0f }, { "-", 25.0f }, { "7.5 ms", 7.5f }, { "-3", 0.0f }, { "12", 12.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        p.setReal ("predelay", 25.0f);
        p.settle (100);
        p.clickOn (e.preFader, p.valueBoxOf (e.preFader));
        ASSERT_TRUE (p.settleUntil ([&] { return e.preFader.isTyping(); }));
        p.settle (200);
        p.input.type (c.typed);
        p.input.key ("Return");
        p.settleUntil ([&] { return ! e.preFader.isTyping(); });
        p.settle (100);
        EXPECT_FALSE (e.preFader.isTyping());
        EXPECT_NEAR (p.real ("predelay"), c.after, 1e-3f);
    }
}

// The window's own menu and dialogs, closed with Escape: the options menu
// alone, the audio settings and a state file from it, and the audio settings
// from the notice's button. The editor's keys work again once the dialog's
// window has gone, as soon as the user types.
TEST (StandaloneFocus, TheEditorsKeysWorkAgainOnceTheWindowsMenuOrDialogsClose)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    const auto buttonSaying = [&] (const char* text) -> juce::Button* {
        std::function<juce::Button*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Button* {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text && b->isShowing())
                    return b;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };
        return find (*p.window);
    };
    auto* options = buttonSaying ("Options");
    ASSERT_NE (options, nullptr);
    // A dialog of the program's own that holds the keyboard; the menu is not one.
    const auto dialogOpen = [] {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal != Program::menuWindow() && modal->hasKeyboardFocus (true);
    };

    constexpr int audioSettingsRow = 0, loadStateRow = 3; // the rows of the window's options menu
    const struct
    {
        const char* what;
        const char* button;
        int pickRow; // -1: no menu, the button opens the dialog; -2: the menu closes with Escape
    } cases[] = {
        { "options menu, Escape", "Options", -2 },
        { "audio settings from the options menu", "Options", audioSettingsRow },
        { "a state file from the options menu", "Options", loadStateRow },
        { "audio settings from the notice", "Settings...", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* button = buttonSaying (c.button);
        ASSERT_NE (button, nullptr);
        p.clickOn (*button);
        if (c.pickRow != -1)
        {
            ASSERT_TRUE (p.settleUntil ([] { return Program::menuWindow() != nullptr; }));
            p.settle (150);
        }
        if (c.pickRow >= 0)
        {
            ASSERT_TRUE (p.pickMenuRow (c.pickRow));
        }
        if (c.pickRow != -2)
        {
            ASSERT_TRUE (p.settleUntil (dialogOpen));
            p.settle (200);
        }
        p.input.key ("Escape");
        // The user types as soon as the dialog's window has gone from the screen.
        ASSERT_TRUE (p.settleUntil (Program::onlyTheWindowShows));

        const int target = p.activeRegister() == 3 ? 2 : 3;
        p.input.key (std::to_string (target + 1));
        p.settleUntil ([&] { return p.activeRegister() == target; });
        EXPECT_EQ (p.activeRegister(), target);
        if (HasFailure())
            save (p, "window-dialogs");
    }
}

// A key that the program has already read off the display while asking it
// something else (here, who has the focus), with nothing coming after it:
// it still reaches the editor.
TEST (StandaloneFocus, AKeyReadWhileTheProgramAsksTheDisplaySomethingReachesTheEditor)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto* peer = p.window->getPeer();
    ASSERT_NE (peer, nullptr);

    for (int target : { 1, 0, 2 })
    {
        SCOPED_TRACE (target);
        p.input.key (std::to_string (target + 1));
        p.input.sync(); // the key is on its way to the program
        EXPECT_TRUE (peer->isFocused()); // the answer comes after the key, which waits behind it
        p.settleUntil ([&] { return p.activeRegister() == target; });
        EXPECT_EQ (p.activeRegister(), target);
        p.settle (100);
    }
}

// Ctrl turns the trim pots as Alt does; a desktop that takes Alt-drag and
// Alt-wheel for itself leaves Ctrl to the program. Without a modifier a
// drag does nothing.
TEST (StandaloneFocus, CtrlTurnsTheTrimPots)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    auto& e = *p.editor;
    const struct
    {
        const char* id;
        float range; // the real span of the pot's 160 pixels
        const char* modifier; // none when empty
    } cases[] = { { "density", 125.0f, "Control_L" }, { "mod", 200.0f, "Control_R" }, { "density", 125.0f, "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + c.modifier);
        e.setFaceShown (c.id, true);
        p.settle (200);
        reverb::ui::TrimPot* pot = nullptr;
        for (auto& control : e.controls)
            if (control.id == c.id)
                pot = control.pot;
        ASSERT_NE (pot, nullptr);
        ASSERT_TRUE (pot->isShowing());
        const float start = c.range * 0.2f;
        p.setReal (c.id, start);
        p.settle (100);
        const bool held = *c.modifier != 0;
        // 80 of 160 pixels up: half of the range; one wheel notch down: 0.02 of it.
        const float dragged = held ? start + c.range * 0.5f : start;
        const float wheeled = held ? dragged - c.range * 0.02f : start;

        const auto centre = pot->localPointToGlobal (pot->getLocalBounds().getCentre().toFloat()).roundToInt();
        if (held)
            p.input.keyDown (c.modifier);
        p.input.moveTo (centre.x, centre.y);
        p.input.press();
        p.settle (100);
        p.input.moveTo (centre.x, centre.y - 40);
        p.settle (100);
        p.input.moveTo (centre.x, centre.y - 80);
        p.settle (100);
        p.input.release();
        p.settleUntil ([&] { return std::abs (p.real (c.id) - dragged) < 0.5f; });
        EXPECT_NEAR (p.real (c.id), dragged, 0.5f);

        p.input.wheel (centre.x, centre.y, false);
        if (held)
            p.input.keyUp (c.modifier);
        p.settleUntil ([&] { return std::abs (p.real (c.id) - wheeled) < 0.5f; });
        EXPECT_NEAR (p.real (c.id), wheeled, 0.5f);
        if (HasFailure())
            save (p, (std::string ("trim-") + c.id).c_str());
        p.settle (300); // apart from the next press: no double-click
    }
}
