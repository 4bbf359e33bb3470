/*
 * Stacks an optional mute row above the device selector and keeps the panel exactly as tall as
 * both. Width passes down from the panel to its children in resized(), while height passes up from
 * the selector through childBoundsChanged() and fitToSelector().
 */
#include "appkit/AudioSettingsPanel.h"

namespace juce
{
namespace
{
// The picker can route any of the interface's inputs, so every one of them
// may be enabled here.
constexpr int maxInputs = 64;
constexpr int maxOutputs = 2;
} // namespace

AudioSettingsPanel::AudioSettingsPanel (AudioDeviceManager& deviceManager, Value& muteInput, bool showMuteRow)
    : selector (deviceManager, 0, maxInputs, 0, maxOutputs, false, false, true, false), showMute (showMuteRow)
{
    setOpaque (true);
    addAndMakeVisible (selector);

    if (showMute)
    {
        muteButton.setClickingTogglesState (true);
        // Sharing the caller's Value keeps the button and the mute state in step in both
        // directions.
        muteButton.getToggleStateValue().referTo (muteInput);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (muteLabel);
        muteLabel.attachToComponent (&muteButton, true);
    }

    // The selector needs a width before its height can be taken, so a provisional size comes
    // first.
    setSize (500, 550);
    fitToSelector();
}

int AudioSettingsPanel::muteRowHeight() const
{
    const int item = selector.getItemHeight();
    return showMute ? item + item / 2 : 0;
}

void AudioSettingsPanel::paint (Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (ResizableWindow::backgroundColourId));
}

void AudioSettingsPanel::resized()
{
    // Placing the selector below triggers childBoundsChanged(), which would resize the panel in
    // the middle of its own layout.
    const ScopedValueSetter<bool> hold (laying, true);
    auto area = getLocalBounds();
    if (showMute)
    {
        const int item = selector.getItemHeight();
        const auto row = area.removeFromTop (muteRowHeight());
        muteButton.setBounds (row.proportionOfWidth (0.35f), item / 2, row.proportionOfWidth (0.6f), item);
    }
    selector.setBounds (area);
}

void AudioSettingsPanel::childBoundsChanged (Component* child)
{
    if (! laying && child == &selector)
        fitToSelector();
}

void AudioSettingsPanel::fitToSelector() { setSize (getWidth(), selector.getHeight() + muteRowHeight()); }

} // namespace juce
