#pragma once

// The plug-in window. Every widget lives on a canvas that is laid out 600
// units high and 1280 to 1700 units wide and scaled as a whole to the
// window. A 30 Hz refresh pulls everything it shows from the processor's
// exchange blocks, parameters and workspace; nothing calls the editor from
// the processor's side. The refresh rides on the window's own frame timer,
// which the framework runs whatever we do, so that it wakes the message
// thread no more often than that timer does. Message thread only.

#include "analysis/SpectrumAnalyser.h"
#include "appkit/IconButton.h"
#include "appkit/VersionBadge.h"
#include "appkit/VersionStamp.h"
#include "editor/controls/Fader.h"
#include "editor/controls/Footer.h"
#include "editor/controls/MixColumn.h"
#include "editor/controls/ModeBar.h"
#include "editor/controls/TrimPot.h"
#include "editor/graph/DecayGlass.h"
#include "editor/graph/SpectrumView.h"
#include "editor/shared/ParameterHandle.h"
#include "editor/shared/TooltipLook.h"
#include "editor/window/EditorSize.h"
#include "editor/window/Header.h"
#include "editor/window/HeaderButtons.h"
#include "editor/window/LoadPanel.h"
#include "editor/window/PicturePresenter.h"
#include "editor/window/TooltipPresence.h"
#include "editor/window/WindowVisibility.h"
#include "editor/window/XEventWake.h"
#include "plugin/ParameterBinding.h"
#include "plugin/ParameterWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace reverb
{
class ReverbProcessor;
class Workspace;

class ReverbEditor : public juce::AudioProcessorEditor
{
public:
    using Scheme = std::array<juce::Colour, 5>;

    explicit ReverbEditor (ReverbProcessor& processor);
    ~ReverbEditor() override;

    // Window
    static quorvane::appkit::VersionBadge::Config badgeConfig();
    static juce::String windowTitle();
    bool isFullScreen() const;
    void setFullScreen (bool on);
    void syncFullScreenIcon();
    void layout();

    // Refresh
    void refresh (bool firstCall, double dt);
    void applyColours();
    void applyScheme (const Scheme& colours);
    void onModeChanged();
    static juce::Colour modeColour (int mode);

    // Size and scale
    EditorSize usableArea() const;
    void fitToDisplay();
    void saveSize();
    void zoom (double scale);
    void keepWindowOnDisplay();
    // Whether a zoom level can be chosen on a display with that usable area.
    static bool zoomAvailable (double scale, EditorSize area);
    bool hasShowingWindow() const;

    // Buttons, loop and input menus
    static int inputButtonWidth (const juce::String& text);
    int powerRunWidth() const;
    void toggleBypass();
    bool audioRuns() const;
    void togglePlay();
    void showLoopMenu();
    juce::PopupMenu loopMenu();
    void loopChosen (int id);
    void showInputMenu();
    juce::PopupMenu inputMenu();
    void startInputs();
    void showLoadPanel();

    // Options
    juce::PopupMenu optionsMenu();
    void showOptions();
    void handleOption (int id);
    void faceRow (juce::PopupMenu& menu, const juce::String& id, const juce::String& label, juce::Colour colour);
    bool faceShown (const juce::String& id) const;
    void setFaceShown (const juce::String& id, bool on);
    double decaySpanSeconds() const noexcept { return glassSeconds; }
    void setDecaySpan (double seconds);

    params::Handle handle (const juce::String& id);

    // Framework overrides
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    class Canvas : public juce::Component
    {
    public:
        explicit Canvas (ReverbEditor& editor) : owner (editor) {}
        void paint (juce::Graphics& g) override;
        void resized() override { owner.layout(); }

        // The rounded panel behind the faders and the mix column.
        juce::Rectangle<int> panelArea() const;

        // The gradients and the panel, drawn into g.
        void paintBackground (juce::Graphics& g) const;

    private:
        // The background changes only with the size and the scale: the meters
        // and the readouts repaint over a copy of it thirty times a second.
        juce::Image background;
        float backgroundScale = 0.0f;

        ReverbEditor& owner;
    };

    class InputButton : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        InputButton();
        ~InputButton() override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        juce::String label;
        juce::Colour colour, hoverColour;
        std::function<void()> onClick;
    };

    class PowerRun : public juce::Component
    {
    public:
        PowerRun (InputButton& input, ui::PowerButton& power);
        void resized() override;

    private:
        InputButton* input;
        ui::PowerButton* power;
    };

    struct Control
    {
        juce::String id;
        ui::TrimPot* pot = nullptr;
        bool altColour = false;
    };

    // The size state.
    EditorSize targetSize, fittedSize;
    bool sizeSavePending = false, cornerHeld = false;
    double sizeChangedAt = 0.0;
    bool displayFitted = false;
    bool focusTaken = false;
    double focusDeadline = 0.0;
    static constexpr double focusSeconds = 5.0;

    ReverbProcessor& processor;
    Workspace* workspace;
    params::Pointers pointers;
    juce::PropertiesFile* settings;
    ui::TooltipLook tooltipLook;
    // Tips are shown on a layer over the canvas that is scaled as the canvas
    // is, so that they follow the zoom; it takes no mouse events.
    juce::Component tipLayer;
    ui::TooltipPresence tooltips { *this, tipLayer, tooltipLook, 500 };
    Aspect aspect;
    Canvas canvas { *this };
    ui::GearButton gear;
    ui::PowerButton power;
    InputButton inputButton;
    PowerRun powerRun { inputButton, power };
    quorvane::appkit::VersionStamp stamp;
    quorvane::appkit::IconButton fullScreenButton { 8 }, leaveFullScreenButton { 9 };
    bool fullScreenShown = false;
    ui::Header header;
    std::array<std::unique_ptr<SpectrumAnalyser>, 3> analysers;
    std::vector<float> scratch;
    ui::ModeBar modeBar;
    ui::Fader decayFader, preFader, toneFader, bassFader;
    int shownMode = -1;
    std::vector<Control> controls;
    // The graph's changed parts go straight to the screen where they can.
    ui::PicturePresenter presenter;
    ui::SpectrumView spectrum;
    ui::MixColumn mixColumn;
    ui::Footer footer;
    params::Handle bypassHandle;
    float deessLevelDb = -120.0f, deessReductionDb = 0.0f;
    quorvane::appkit::VersionBadge badge;
    juce::Typeface::Ptr displayTypeface;
    DecayGlass decayGlass;
    Scheme schemeShown, schemeFrom, schemeTo;
    bool schemeStarted = false;
    float schemeProgress = 1.0f;
    double lastRefresh = 0.0;

    // What the last refresh handed over, so that unchanged settings make no new decay curve.
    quorvane::space::engines::EngineParams curveParams {};
    double curveRate = 0.0;
    bool curveShown = false;
    bool stampNewerShown = false;
    juce::Colour shownAccent;
    double glassSeconds = 2.5; // the decay display's minimum span, as the options row shows it
    juce::Component::SafePointer<juce::CallOutBox> loadCallout;
    juce::Component::SafePointer<LoadPanel> loadPanel;

    // While the window cannot be seen the refresh stops altogether; the
    // display server's word that it shows again starts it at once.
    ui::WindowVisibility windowVisibility { [this] (bool shown) {
        if (loadPanel != nullptr)
            loadPanel->setInView (shown);
        if (shown)
            resumeRefresh();
        else
        {
            refreshRunning = false;
            tooltips.hidden();
        }
    } };

    // The display's events that the framework read and left waiting reach
    // it at the next frame, in every window that shows the editor.
    ui::XEventWake xEvents { *this };

    // The refresh's pace: the window's frames, at most one refresh per
    // period (every second frame at 60 Hz).
    static constexpr double refreshPeriod = 1.0 / 30.0;
    juce::VBlankAttachment frames;
    bool refreshRunning = true;
    double lastTick = 0.0;

    // What the settings' texts and the header last followed: they are read
    // again only when a value, the workspace's generation or the mix lock moved.
    ParameterWatch settingsWatch;
    int polledGeneration = -1;
    bool polledMixLock = false;

private:
    void onFrame();
    void tick();
    bool settingsMoved();
    void sizeTick();
    bool cornerDown() const;
    juce::ResizableWindow* resizableWindow() const;
    bool isStandalone() const;
    void buildControls();
    void wireCallbacks();
    void placeStamp();
    bool settingFlag (const char* key, bool fallback) const;
    void storeSetting (const juce::String& key, const juce::var& value);
    void refreshDecayCurve();
    void resumeRefresh();
    int currentMode() const;
    static bool pullRing (AnalyserRing& ring, SpectrumAnalyser& analyser) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbEditor)
};

// The factory the deliverables hand the processor.
juce::AudioProcessorEditor* createReverbEditor (ReverbProcessor& processor);
} // namespace reverb
