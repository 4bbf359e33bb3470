// The standalone program's window with the product's editor, on a display
// of its own and without an audio interface: what a user sees, checked at
// computed positions, and its full-screen mode.

#include "appkit/AudioSettingsPanel.h"
#include "deliverables/standalone/StandaloneWindow.h"
#include "editor/ReverbEditor.h"
#include "plugin/EditorFactory.h"
#include "support/BareDisplay.h"
#include "support/EditorLandmarks.h"
#include "support/MessagePump.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);

template <typename Type>
Type* find (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* inner = find<Type> (*child))
            return inner;
    }
    return nullptr;
}

// Remembers whether the editor, or a control of it, ever held the keyboard
// focus: without a window manager the server may move the focus on before a
// poll could see it.
struct FocusWatch : juce::FocusChangeListener
{
    FocusWatch() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusWatch() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    void globalFocusChanged (juce::Component* focused) override
    {
        if (editor != nullptr && focused != nullptr && (focused == editor || editor->isParentOf (focused)))
            editorHadFocus = true;
    }

    juce::Component::SafePointer<juce::Component> editor;
    bool editorHadFocus = false;
};

struct Program
{
    Program()
    {
        // ALSA reads only this empty configuration and JACK looks for a server
        // that none has: no audio interface, whatever the machine has.
        const auto config = juce::File::createTempFile ("alsa.conf");
        config.create();
        setenv ("ALSA_CONFIG_PATH", config.getFullPathName().toRawUTF8(), 1);
        setenv ("JACK_DEFAULT_SERVER", ("none-" + juce::String (getpid())).toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        reverb::setEditorFactory (&reverb::createReverbEditor);

        window = std::make_unique<reverb::StandaloneWindow> (settings, [] {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        });
        window->setVisible (true);
        editor = find<reverb::ReverbEditor> (*window);
        focus.editor = editor;

        // Shown, refreshed and focused: a busy machine may take a while.
        // Without a window manager the server may move the focus again
        // later, so what counts is that the editor took it.
        for (int waited = 0; waited < 8000 && editor != nullptr; waited += 50)
        {
            hadFocus = hadFocus || focus.editorHadFocus || editor->hasKeyboardFocus (true);
            if (editor->isShowing() && editor->lastRefresh > 0.0 && hadFocus)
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

    test_support::Picture picture()
    {
        testing_support::pumpMessages (100);
        return test_support::captureWindow ((unsigned long)(juce::pointer_sized_uint)window->getWindowHandle());
    }

    juce::Point<int> editorOrigin() const { return editor->getScreenPosition() - window->getScreenPosition(); }

    FocusWatch focus;
    juce::PropertySet settings;
    std::unique_ptr<reverb::StandaloneWindow> window;
    reverb::ReverbEditor* editor = nullptr;
    bool hadFocus = false;
};

void expectLandmarks (const test_support::Picture& picture, juce::Point<int> origin)
{
    for (const auto& mark : test_support::editorLandmarks)
    {
        const auto seen = picture.at (origin.x + mark.x, origin.y + mark.y);
        EXPECT_TRUE (test_support::looksLike (seen, mark.rgb))
            << mark.what << " at " << mark.x << ", " << mark.y << " is " << test_support::hex (seen);
    }
}
} // namespace

TEST (StandaloneWindow, ShowsTheWholeEditorAt1280x600)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    EXPECT_EQ (p.window->getName(), "Tarnwick Reverb");
    EXPECT_EQ (p.editor->getWidth(), 1280);
    EXPECT_EQ (p.editor->getHeight(), 600);
    EXPECT_EQ (p.editor->fullScreenButton.getParentComponent(), &p.editor->header.product);
    EXPECT_EQ (p.editor->inputButton.label, juce::String::fromUTF8 ("IN \xe2\x80\x93")) << "no interface open";
    EXPECT_TRUE (p.hadFocus) << "the editor took the keyboard focus when it showed";

    const auto picture = p.picture();
    ASSERT_FALSE (picture.empty());
    picture.save (test_support::screenshotPath ("standalone-window.png"));
    const auto origin = p.editorOrigin();
    EXPECT_GE (picture.width, origin.x + 1280);
    EXPECT_GE (picture.height, origin.y + 600);
    expectLandmarks (picture, origin);
}

TEST (StandaloneWindow, FullScreenTakesTheWholeDisplayWithoutATitleBar)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    const auto before = p.window->getBounds();
    p.editor->setFullScreen (true);
    testing_support::pumpMessages (500);

    EXPECT_TRUE (p.editor->isFullScreen());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), p.window.get());
    EXPECT_EQ (p.window->getBounds(), juce::Rectangle<int> (0, 0, 1920, 1080));
    EXPECT_TRUE (p.window->getTitleBarArea().isEmpty());
    EXPECT_EQ (p.editor->leaveFullScreenButton.getParentComponent(), &p.editor->header.product);
    EXPECT_EQ (p.editor->fullScreenButton.getParentComponent(), nullptr);
    EXPECT_GE (p.editor->getWidth(), 1900) << "the editor grows with the display";
    EXPECT_EQ (p.editor->getScreenPosition().x, 0);
    p.picture().save (test_support::screenshotPath ("standalone-fullscreen.png"));

    // Escape leaves it, and the window comes back where it was.
    EXPECT_TRUE (p.editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    testing_support::pumpMessages (300);
    EXPECT_FALSE (p.editor->isFullScreen());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_EQ (p.window->getBounds(), before);
    EXPECT_EQ (p.editor->fullScreenButton.getParentComponent(), &p.editor->header.product);

    // A zoom choice leaves full screen first.
    p.editor->setFullScreen (true);
    p.editor->handleOption (41);
    EXPECT_FALSE (p.editor->isFullScreen());
    EXPECT_EQ (p.editor->getHeight(), 600);
}

TEST (StandaloneWindow, TheInputMenuExplainsItselfWithoutAnInterface)
{
    Program p;
    ASSERT_NE (p.editor, nullptr);
    const auto menu = p.editor->inputMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "No audio interface is open: choose one in Options, Audio/MIDI Settings");
    EXPECT_FALSE (it.getItem().isEnabled);
}

// Linux audio users run ALSA or JACK: the audio settings offer both, also
// when neither has a device to open.
TEST (StandaloneWindow, TheAudioSettingsOfferJackBesideAlsa)
{
    Program p;
    auto& devices = p.window->getHolder().deviceManager;
    juce::StringArray types;
    for (auto* type : devices.getAvailableDeviceTypes())
        types.add (type->getTypeName());
    EXPECT_TRUE (types.contains ("ALSA")) << types.joinIntoString (", ").toStdString();
    EXPECT_TRUE (types.contains ("JACK")) << types.joinIntoString (", ").toStdString();

    juce::Value muted;
    juce::AudioSettingsPanel panel (devices, muted, true);
    juce::StringArray offered;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < box->getNumItems(); ++i)
                offered.add (box->getItemText (i));
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (panel);
    EXPECT_TRUE (offered.contains ("ALSA") && offered.contains ("JACK"))
        << "the dialog offers: " << offered.joinIntoString (", ").toStdString();
}
