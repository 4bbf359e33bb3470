// The standalone program's window with the product's editor, on a display
// of its own and without an audio interface: what a user sees, checked at
// computed positions, and its full-screen mode.

#include "appkit/AudioSettingsPanel.h"
#include "deliverables/standalone/StandaloneWindow.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/EditorFactory.h"
#include "plugin/ReverbProcessor.h"
#include "support/BareDisplay.h"
#include "support/EditorLandmarks.h"
#include "support/MessagePump.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);

using testing_support::findChild;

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
    // Without a server name: no audio interface at all.
    explicit Program (const juce::String& jackServer = {})
    {
        // ALSA reads only this empty configuration and JACK looks only for the
        // server named here (by default one that no one runs): no audio
        // interface but the test's own, whatever the machine has.
        const auto config = juce::File::createTempFile ("alsa.conf");
        config.create();
        setenv ("ALSA_CONFIG_PATH", config.getFullPathName().toRawUTF8(), 1);
        const auto server = jackServer.isNotEmpty() ? jackServer : "none-" + juce::String (getpid());
        setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        reverb::setEditorFactory (&reverb::createReverbEditor);

        window = std::make_unique<reverb::StandaloneWindow> (settings, [] {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        });
        window->setVisible (true);
        editor = findChild<reverb::ReverbEditor> (*window);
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

// A JACK server of the test's own on the dummy driver, which paces the audio
// thread like a sound card; bounded, and stopped when it goes. JACK servers
// started at the same moment race on the user's shared JACK registry, even
// under different names: one test's server runs at a time (the lock is the
// start script's too).
struct JackServer
{
    explicit JackServer (const juce::String& serverName = "tarnwick-window-" + juce::String (getpid()))
        : name (serverName)
    {
        lock = open ("/tmp/tarnwick-jack-tests.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock >= 0)
            flock (lock, LOCK_EX);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        pid = fork();
        if (pid == 0)
        {
            const int quiet = open ("/dev/null", O_WRONLY);
            dup2 (quiet, 1);
            dup2 (quiet, 2);
            execlp ("timeout", "timeout", "120", "jackd", "--no-realtime", "-n", name.toRawUTF8(), "-d", "dummy",
                    "-r", "48000", "-p", "512", (char*)nullptr);
            _exit (127);
        }
        const auto wait = "jack_wait -w -t 10 -s '" + name + "' >/dev/null 2>&1";
        running = pid > 0 && std::system (wait.toRawUTF8()) == 0;
    }

    ~JackServer() { stop(); }

    // The server quits as it would when its user ends it.
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM); // the timeout passes it on
            waitpid (pid, nullptr, 0);
            pid = 0;
        }
        if (lock >= 0)
        {
            close (lock);
            lock = -1;
        }
    }

    juce::String name;
    pid_t pid = 0;
    int lock = -1;
    bool running = false;
};

// Test loops in the home folder's sample folder, for the processors made while it exists.
struct Loops
{
    Loops()
    {
        folder.createDirectory();
        juce::AudioBuffer<float> audio (2, 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.25f * std::sin ((float)i * 0.1f));
        audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("Drums.wav")), 48000.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    ~Loops() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("samples/Reverb");
};

// The texts of the window's labels that a user sees.
juce::StringArray shownTexts (juce::Component& parent)
{
    juce::StringArray texts;
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isShowing())
            texts.add (label->getText());
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isShowing())
            texts.add (button->getButtonText());
        texts.addArray (shownTexts (*child));
    }
    return texts;
}

using testing_support::pumpUntil;

constexpr const char* noInterface = "No audio interface is open: choose one in Options, Audio/MIDI Settings";
constexpr const char* muted = "Audio input is muted to avoid feedback loop";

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

// Without an interface nothing can sound: the window says so where the mute
// notice sits, with the button that opens the audio settings, and the loop
// controls do not light up as if a loop played.
TEST (StandaloneWindow, WithoutAnAudioInterfaceTheWindowSaysSoAndPlayClaimsNothing)
{
    Loops loops;
    Program p;
    ASSERT_NE (p.editor, nullptr);
    ASSERT_EQ (p.editor->processor.loopFiles.files().size(), 1);

    const auto texts = shownTexts (*p.window);
    EXPECT_TRUE (texts.contains (noInterface)) << texts.joinIntoString (" | ").toStdString();
    EXPECT_TRUE (texts.contains ("Settings...")) << "the way to choose one";
    EXPECT_FALSE (texts.contains (muted)) << "no input is muted where there is none";

    // The play button, then Space.
    p.editor->footer.onPlayStop();
    testing_support::pumpMessages (200);
    EXPECT_FALSE (p.editor->processor.loopPlayer.active.load());
    EXPECT_FALSE (p.editor->footer.isPlayShown());
    EXPECT_TRUE (p.editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    testing_support::pumpMessages (200);
    EXPECT_FALSE (p.editor->processor.loopPlayer.active.load());
    EXPECT_FALSE (p.editor->footer.isPlayShown());
    p.picture().save (test_support::screenshotPath ("standalone-no-device.png"));
}

// With an interface (a JACK server here) the notice is the mute notice and a
// loop plays; when the server quits, the window says that no interface is
// open and the loop controls stop claiming to play.
TEST (StandaloneWindow, OnAJackServerALoopPlaysUntilTheServerQuits)
{
    JackServer server;
    ASSERT_TRUE (server.running) << "the test's JACK server did not start";
    Loops loops;
    Program p (server.name);
    ASSERT_NE (p.editor, nullptr);
    auto& devices = p.window->getHolder().deviceManager;
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDeviceType(), "JACK");

    auto texts = shownTexts (*p.window);
    EXPECT_TRUE (texts.contains (muted)) << texts.joinIntoString (" | ").toStdString();
    EXPECT_FALSE (texts.contains (noInterface));

    auto& player = p.editor->processor.loopPlayer;
    p.editor->footer.onPlayStop();
    EXPECT_TRUE (player.active.load());
    EXPECT_TRUE (pumpUntil ([&] { return p.editor->footer.isPlayShown(); }, 1000));
    EXPECT_TRUE (pumpUntil ([&] { return player.position > 4800.0; }, 3000)) << "the loop runs on the audio thread";
    p.picture().save (test_support::screenshotPath ("standalone-jack-playing.png"));

    server.stop();
    EXPECT_TRUE (pumpUntil ([&] { return shownTexts (*p.window).contains (noInterface); }, 5000))
        << shownTexts (*p.window).joinIntoString (" | ").toStdString();
    // The notice and the footer follow the device on timers of their own: the
    // footer may light down one refresh later.
    EXPECT_TRUE (pumpUntil ([&] { return ! p.editor->footer.isPlayShown(); }, 1000));
    for (int press = 0; press < 2; ++press)
    {
        p.editor->footer.onPlayStop();
        testing_support::pumpMessages (100);
        EXPECT_FALSE (p.editor->footer.isPlayShown()) << "nothing starts without an interface";
    }

    // The server comes back and the user picks the same device again, as the
    // audio settings do: it opens anew.
    JackServer again (server.name);
    ASSERT_TRUE (again.running);
    auto setup = devices.getAudioDeviceSetup();
    ASSERT_EQ (setup.outputDeviceName, "system");
    EXPECT_EQ (devices.setAudioDeviceSetup (setup, true), "");
    EXPECT_TRUE (pumpUntil ([&] { return shownTexts (*p.window).contains (muted); }, 3000))
        << shownTexts (*p.window).joinIntoString (" | ").toStdString();
    if (! player.active.load())
        p.editor->footer.onPlayStop();
    EXPECT_TRUE (pumpUntil ([&] { return p.editor->footer.isPlayShown(); }, 1000));
}
