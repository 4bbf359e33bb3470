#pragma once

// The content of the standalone program's "Audio/MIDI Settings" dialog: the
// framework's device selector and, when the processor both takes and gives
// audio, the input mute that keeps a microphone from howling into speakers.

#include <juce_audio_utils/juce_audio_utils.h>

namespace juce
{

class AudioSettingsPanel : public Component
{
public:
    AudioSettingsPanel (AudioDeviceManager& deviceManager, Value& muteInput, bool showMute);

    void paint (Graphics& g) override;
    void resized() override;
    void childBoundsChanged (Component* child) override;

private:
    int muteRowHeight() const;
    void fitToSelector();

    AudioDeviceSelectorComponent selector;
    Label muteLabel { {}, TRANS ("Feedback Loop:") };
    ToggleButton muteButton { TRANS ("Mute audio input") };
    const bool showMute;
    bool laying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
};

} // namespace juce
