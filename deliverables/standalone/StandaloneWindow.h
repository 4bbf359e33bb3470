#pragma once

// The standalone program's one window, "Tarnwick Reverb": the processor's
// editor under a title bar with the options menu (audio settings, saving
// and loading a state, resetting to defaults), and the notice while the
// audio input is muted. It owns the holder and keeps its own position.

#include "appkit/StandaloneHolder.h"
#include "deliverables/XEventWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb
{

class StandaloneWindow : public juce::DocumentWindow, private juce::FocusChangeListener, private juce::Timer
{
public:
    static constexpr const char* title = "Tarnwick Reverb";

    StandaloneWindow (juce::PropertySet& settings, juce::StandalonePluginHolder::ProcessorFactory createProcessor);
    ~StandaloneWindow() override;

    juce::StandalonePluginHolder& getHolder() noexcept { return *holder; }

    void closeButtonPressed() override;
    void resized() override;

private:
    class Content;
    class Constrainer;

    juce::Component* editor() const;
    void globalFocusChanged (juce::Component* focused) override;
    void waitForDialogs();
    void timerCallback() override;

    void showOptions();
    void handleOption (int choice);
    void resetToDefaultState();
    void updateContent();
    juce::Rectangle<int> startBounds() const;

    std::unique_ptr<juce::StandalonePluginHolder> holder;
    juce::TextButton optionsButton { TRANS ("Options") };
    std::unique_ptr<Constrainer> constrainer;
    XEventWake xEvents { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};

} // namespace reverb
