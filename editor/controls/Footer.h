#pragma once

// The strip along the bottom of the editor: the DSP load readout at the left
// (or the name and value of a touched trim pot), a row of small controls in
// the middle, and the test-loop controls at the right while loops exist.
// All clicks act on release.

#include "editor/shared/TipParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace reverb::ui
{
class Footer : public juce::Component, public TipParts
{
public:
    Footer();
    ~Footer() override;

    std::function<void()> onPlayStop, onPickLoop, onCpu;

    // Targets of the loop menu and of the DSP load callout.
    juce::Component loopAnchor, cpuAnchor;

    // The load in percent as shown (one decimal) and its smoothed source;
    // followLoad moves them.
    float cpuShown = 0.0f;
    float cpuSmoothed = 0.0f;

    // One refresh tick of the readout: the smoothed load moves 6 % of the way
    // towards load, and the footer repaints when its one-decimal form changes.
    void followLoad (float load);

    // Adds a control to the middle row, which owns it from then on.
    void addControl (std::unique_ptr<juce::Component> control);
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }

    // Brings every trim pot of the row up to date.
    void syncControls();

    void setLoopState (bool available, bool playing, const juce::String& name);
    bool isPlayShown() const noexcept { return playing; }

    // A trim pot's name and value in place of the readout while active.
    void showReport (const juce::String& name, const juce::String& value, bool active);

    // Geometry in local coordinates.
    juce::Rectangle<int> cpuArea() const;
    juce::Rectangle<int> reportArea() const;
    juce::Rectangle<int> playButton() const;
    juce::Rectangle<int> loopNameBox() const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String tip (juce::Point<float> point) override;

private:
    void paintReadout (juce::Graphics&);
    void paintLoop (juce::Graphics&);

    juce::String reportName, reportValue, loopName;
    bool reportShown = false, loopsAvailable = false, playing = false;
    std::vector<std::unique_ptr<juce::Component>> controls;

    JUCE_DECLARE_NON_COPYABLE (Footer)
};

} // namespace reverb::ui
