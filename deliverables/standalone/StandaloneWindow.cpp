#include "deliverables/standalone/StandaloneWindow.h"

#include "appkit/Palette.h"
#include "editor/shared/KeyboardFocus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace reverb
{
namespace
{
constexpr int noticeHeight = 30;
// A stored x or y equal to this counts as no position, and startBounds centres the window.
constexpr int unsetPosition = -100;

enum Option
{
    // Starts at 1 because a popup menu reports 0 when it is dismissed without a choice.
    audioSettings = 1,
    saveState,
    loadState,
    resetState
};

// The yellow strip that tells the user why nothing comes in, or why nothing
// sounds at all, beside the button that opens the audio settings.
class Notice : public juce::Component
{
public:
    explicit Notice (std::function<void()> openSettings)
    {
        setOpaque (true);
        text.setColour (juce::Label::textColourId, juce::Colours::black);
        // The keyboard stays the editor's (see the window's constructor).
        settingsButton.setWantsKeyboardFocus (false);
        settingsButton.onClick = std::move (openSettings);
        addAndMakeVisible (text);
        addAndMakeVisible (settingsButton);
    }

    void paint (juce::Graphics& g) override
    {
        auto area = getLocalBounds();
        g.setColour (juce::Colours::darkgoldenrod);
        g.fillRect (area.removeFromBottom (1));
        g.setColour (juce::Colours::lightgoldenrodyellow);
        g.fillRect (area);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (5);
        settingsButton.setBounds (area.removeFromRight (70));
        text.setBounds (area);
    }

    void setText (const juce::String& newText) { text.setText (newText, juce::dontSendNotification); }

private:
    juce::Label text { "notification" };
    juce::TextButton settingsButton { TRANS ("Settings...") };
};
} // namespace

//==============================================================================
// The editor with the notice above it while no audio interface runs or the
// input is muted. The content takes the editor's size plus the notice; the
// window follows.
class StandaloneWindow::Content : public juce::Component,
                                  private juce::Value::Listener,
                                  private juce::ComponentListener,
                                  private juce::ChangeListener,
                                  private juce::Timer
{
public:
    explicit Content (juce::StandalonePluginHolder& holderToUse)
        : holder (holderToUse), notice ([this] { holder.showAudioSettingsDialog(); })
    {
        auto& processor = *holder.processor;
        editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded()
                                            : new juce::GenericAudioProcessorEditor (processor));
        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            addAndMakeVisible (*editor);
        }
        addChildComponent (notice);

        muted.referTo (holder.getMuteInputValue());
        if (holder.getProcessorHasPotentialFeedbackLoop())
            muted.addListener (this);
        holder.deviceManager.addChangeListener (this);
        showNotice = updateNoticeText();
        noticeChanged();
        // A device can also stop by itself (a JACK server that quits) without a word to the manager's listeners.
        startTimer (500);
    }

    ~Content() override
    {
        holder.deviceManager.removeChangeListener (this);
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            holder.processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    juce::ComponentBoundsConstrainer* editorConstrainer() const
    {
        return editor != nullptr ? editor->getConstrainer() : nullptr;
    }

    int noticeSpace() const { return showNotice ? noticeHeight : 0; }

    bool editorResizable() const { return editor != nullptr && editor->isResizable(); }

    juce::Component* editorComponent() const { return editor.get(); }

    void resized() override
    {
        auto area = getLocalBounds();
        if (showNotice)
            notice.setBounds (area.removeFromTop (noticeHeight));
        if (editor == nullptr)
            return;

        // The editor's position is set before its transform applies, so the point goes back
        // through the inverse: at scale 2, a notice 30 pixels high puts the editor's top at 15.
        const auto topLeft = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
        // When the editor itself caused this layout, only its position is set; setting its size as
        // well would answer its change with another one.
        if (followingEditor)
            editor->setTopLeftPosition (topLeft.roundToInt());
        else
            editor->setBoundsConstrained (
                editor->getLocalArea (this, area.toFloat()).withPosition (topLeft).toNearestInt());

        // Full screen: the display's shape decides, so the editor sits in its middle.
        if (fullScreen())
            editor->setTopLeftPosition (area.getCentre() -
                                        juce::Point<int> (editor->getWidth(), editor->getHeight()) / 2);
    }

private:
    void valueChanged (juce::Value&) override { followDevice(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { followDevice(); }
    void timerCallback() override { followDevice(); }

    // Without a running interface nothing sounds, muted or not: the notice says
    // that first. True when there is something to say.
    bool updateNoticeText()
    {
        if (! holder.hasRunningDevice())
        {
            notice.setText (TRANS ("No audio interface is open: choose one in Options, Audio/MIDI Settings"));
            return true;
        }
        notice.setText (TRANS ("Audio input is muted to avoid feedback loop"));
        return holder.getProcessorHasPotentialFeedbackLoop() && (bool)muted.getValue();
    }

    void followDevice()
    {
        // A device that closed by itself (its JACK server quit) is let go, so
        // that choosing it again in the audio settings opens it anew.
        if (auto* device = holder.deviceManager.getCurrentAudioDevice(); device != nullptr && ! device->isOpen())
            holder.deviceManager.closeAudioDevice();

        const bool wanted = updateNoticeText();
        if (wanted != showNotice)
        {
            showNotice = wanted;
            noticeChanged();
        }
    }

    // Outside full screen the content grows or shrinks by the notice's height, so the area left
    // for the editor stays the same.
    void noticeChanged()
    {
        notice.setVisible (showNotice);
        fitEditor();
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        // setSize calls resized before it returns, so the flag has to hold for the whole of
        // fitEditor; the setter restores it afterwards.
        const juce::ScopedValueSetter<bool> hold (followingEditor, true);
        fitEditor();
    }

    // Around a full-screen editor: the editor's own deepest background.
    void paint (juce::Graphics& g) override { g.fillAll (reverb::ui::palette::bgDeep); }

    // The window keeps the whole display in full screen; otherwise it follows the editor.
    bool fullScreen() const
    {
        // While the content is being constructed it has no parent window yet, and the answer is
        // false.
        const auto* window = findParentComponentOfClass<juce::ResizableWindow>();
        return window != nullptr && window->isKioskMode();
    }

    void fitEditor()
    {
        if (editor == nullptr || fullScreen())
            return;
        // getLocalArea includes the editor's transform: 400 by 300 at scale 1.5 gives 600 by 450,
        // and the content becomes 480 high with the notice.
        const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (area.getWidth(), area.getHeight() + noticeSpace());
    }

    juce::StandalonePluginHolder& holder;
    Notice notice;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value muted;
    bool showNotice = false;
    bool followingEditor = false;
};

//==============================================================================
// Lets the window take only sizes the editor accepts, so a drag on the
// window's border never makes the editor jump between two sizes.
class StandaloneWindow::Constrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit Constrainer (StandaloneWindow& windowToUse) : window (windowToUse) {}

    // Takes the frame off the requested bounds, lets the editor's constrainer judge the rest and
    // puts the frame back. With a frame 60 pixels high in all, a window height of 510 is judged as
    // 450.
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override
    {
        // The window has no content during its construction and after clearContentComponent; the
        // plain limits apply then.
        auto* content = dynamic_cast<Content*> (window.getContentComponent());
        auto* inner = content != nullptr ? content->editorConstrainer() : nullptr;
        if (inner == nullptr)
        {
            ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
            return;
        }

        const auto border = frame (*content);
        const auto requested = bounds;
        border.subtractFrom (bounds);
        inner->checkBounds (bounds, border.subtractedFrom (previous), limits, top, left, bottom, right);
        border.addTo (bounds);
        // The inner constrainer may also have moved the rectangle, so the requested position is
        // restored before the edges are pinned below.
        bounds = bounds.withPosition (requested.getPosition());

        // The edge opposite the dragged one must not move. With the bottom at 700 and a height
        // corrected from 520 to 500, a drag at the top ends with y at 200.
        if (top && ! bottom)
            bounds = bounds.withBottomY (previous.getBottom());
        if (! top && bottom)
            bounds = bounds.withY (previous.getY());
        if (left && ! right)
            bounds = bounds.withRightX (previous.getRight());
        if (! left && right)
            bounds = bounds.withX (previous.getX());
    }

private:
    // Adds up all that surrounds the editor: the native frame where the peer reports one, the
    // window's border with its title bar, and the notice. Without a peer the native part is zero.
    juce::BorderSize<int> frame (const Content& content) const
    {
        juce::BorderSize<int> native;
        if (auto* peer = window.getPeer())
            if (const auto size = peer->getFrameSizeIfPresent())
                native = *size;
        return native.addedTo (window.getContentComponentBorder())
            .addedTo (juce::BorderSize<int> { content.noticeSpace(), 0, 0, 0 });
    }

    StandaloneWindow& window;
};

//==============================================================================
StandaloneWindow::StandaloneWindow (juce::PropertySet& settings,
                                    juce::StandalonePluginHolder::ProcessorFactory createProcessor)
    : juce::DocumentWindow (
          title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
          juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      constrainer (std::make_unique<Constrainer> (*this))
{
    setConstrainer (constrainer.get());
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    juce::Component::addAndMakeVisible (optionsButton);
    // The window's own buttons are for the mouse and never hold the keyboard.
    // The framework remembers what held it when a menu or a dialog takes the
    // window's focus, and hands it back there when the window's focus event
    // is handled, which can be late (see the editor's XEventWake): just
    // before the user's next key, which would then go to the button.
    optionsButton.setWantsKeyboardFocus (false);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptions(); };

    // The keyboard is the editor's: the framework's fall-backs then hand it
    // to the editor rather than to the window.
    setWantsKeyboardFocus (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    holder = std::make_unique<juce::StandalonePluginHolder> (&settings, std::move (createProcessor));
    updateContent();
    setBoundsConstrained (startBounds());
}

StandaloneWindow::~StandaloneWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    if (auto* settings = holder->settings)
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }
    holder->stopPlaying();
    clearContentComponent();
    holder = nullptr;
}

// Where the window was last, kept on a screen; centred on the first start.
juce::Rectangle<int> StandaloneWindow::startBounds() const
{
    const int w = getWidth(), h = getHeight();
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* settings = holder->settings)
    {
        const int x = settings->getIntValue ("windowX", unsetPosition);
        const int y = settings->getIntValue ("windowY", unsetPosition);
        if (x != unsetPosition && y != unsetPosition)
            if (const auto* display = displays.getDisplayForRect ({ x, y, w, h }))
            {
                const auto limits = display->userArea;
                // The inner jmax keeps the upper limit from falling below the lower one when the
                // window is larger than the screen, which then puts it at the left or top edge. On
                // an area from 0 to 1920, a window 800 wide stored at x 1500 opens at 1120.
                return { juce::jlimit (limits.getX(), juce::jmax (limits.getX(), limits.getRight() - w), x),
                         juce::jlimit (limits.getY(), juce::jmax (limits.getY(), limits.getBottom() - h), y), w, h };
            }
    }

    // Without a display the area is the window's own size, which gives the position 0, 0.
    const auto* primary = displays.getPrimaryDisplay();
    const auto area = primary != nullptr ? primary->userArea : juce::Rectangle<int> (0, 0, w, h);
    return { area.getCentreX() - w / 2, area.getCentreY() - h / 2, w, h };
}

void StandaloneWindow::updateContent()
{
    // setContentOwned takes over the deletion of the content, and its true makes the window adopt
    // the content's size.
    auto* content = new Content (*holder);
    setContentOwned (content, true);
    setResizable (content->editorResizable(), false);
}

void StandaloneWindow::closeButtonPressed()
{
    // quit ends the message loop without going through the application's systemRequestedQuit,
    // which saves the state on its own path, so it is saved here too.
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

juce::Component* StandaloneWindow::editor() const
{
    auto* content = dynamic_cast<Content*> (getContentComponent());
    return content != nullptr ? content->editorComponent() : nullptr;
}

// The keyboard belongs to the editor. Should anything else of the window
// get it, it goes on to the editor. While a menu or a dialog of the program
// is open (the audio settings, a state file) the editor waits; once none is,
// the keyboard goes back to it, which nobody else does without a window
// manager. A dialog that closes gives its keyboard away first: the wait ends
// then, so that a key typed as soon as the dialog is gone finds the editor.
void StandaloneWindow::globalFocusChanged (juce::Component* focused)
{
    auto* inside = editor();
    if (inside != nullptr && focused != nullptr && focused != inside && isParentOf (focused) &&
        ! inside->isParentOf (focused))
        ui::keyboardAbove (*inside);
    if (isTimerRunning())
        timerCallback();
    else
        waitForDialogs();
}

void StandaloneWindow::waitForDialogs()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        startTimer (100);
}

void StandaloneWindow::timerCallback()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    stopTimer();
    if (auto* inside = editor())
        ui::keyboardBack (*inside);
}

void StandaloneWindow::showOptions()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    juce::Component::SafePointer<StandaloneWindow> alive (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton), [alive] (int choice) {
        if (alive == nullptr)
            return;
        alive->handleOption (choice);
        if (auto* inside = alive->editor())
            ui::keyboardBack (*inside);
        alive->waitForDialogs();
    });
}

void StandaloneWindow::handleOption (int choice)
{
    switch (choice)
    {
        case audioSettings: holder->showAudioSettingsDialog(); break;
        case saveState: holder->askUserToSaveState(); break;
        case loadState: holder->askUserToLoadState(); break;
        case resetState: resetToDefaultState(); break;
        default: break;
    }
}

// The editor belongs to the old processor: it goes first.
void StandaloneWindow::resetToDefaultState()
{
    holder->stopPlaying();
    clearContentComponent();
    holder->resetToDefaultState();
    updateContent();
}

} // namespace reverb
