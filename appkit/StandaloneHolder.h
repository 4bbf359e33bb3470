#pragma once

// The standalone program's holder: it owns the audio device manager and the
// processor, plays the processor on the device and keeps its state, the
// audio setup and the input mute in the program's own properties set.
//
// The framework's own holder has no way to rewrite the device's inputs
// before the processor runs, so the program uses this one (it builds with
// JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP, which leaves the framework's out).
// An installed InputPicker writes the effect's input from the interface's
// inputs on every block. The holder registers itself as the process's
// current holder; the input picker and the editor find it only there.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{

class StandalonePluginHolder : private AudioIODeviceCallback, private Value::Listener
{
public:
    // Chooses and mixes the interface's inputs into the processor's inputs.
    class InputPicker
    {
    public:
        virtual ~InputPicker() = default;

        // Device thread, under the device manager's audio callback lock.
        virtual void aboutToStart (AudioIODevice* device) = 0;

        // Audio thread: writes every plug-in input for sampleCount samples.
        virtual void pick (const float* const* deviceInputs, int deviceInputCount, float* const* pluginInputs,
                           int pluginInputCount, int sampleCount) = 0;
    };

    using ProcessorFactory = std::function<std::unique_ptr<AudioProcessor>()>;

    // Called before the device manager opens a device; tests add their
    // device types here (the framework's are added only when none exist).
    using DeviceSetup = std::function<void (AudioDeviceManager&)>;

    // Settings may be null (nothing is saved); they are not owned.
    StandalonePluginHolder (PropertySet* settings, ProcessorFactory createProcessor, DeviceSetup deviceSetup = {});
    ~StandalonePluginHolder() override;

    // The process's current holder, or null.
    static StandalonePluginHolder* getInstance() noexcept;

    // Installs or removes the picker under the audio callback lock; a newly
    // installed picker is told about the running device first.
    void setInputPicker (InputPicker* picker);
    InputPicker* getInputPicker() const noexcept { return picker; }

    // The processor: created, deleted, played.
    void createPlugin();
    void deletePlugin();
    void startPlaying();
    void stopPlaying();
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    // Deletes and re-creates the processor in its default state.
    void resetToDefaultState();

    // Saved state: the processor's state, the audio setup and the mute.
    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState();
    void askUserToSaveState();
    void askUserToLoadState();

    // Reads a state file into the processor. Empty when it was taken;
    // otherwise what went wrong, for the user, and nothing has changed.
    String loadStateFrom (const File& file);

    // Where the state dialogs open: the documents folder, or home where
    // there is none (the dialogs offer a missing folder as a file name).
    static File stateFolder (const File& documents, const File& home);

    // The audio settings dialog, with the input mute when it matters.
    void showAudioSettingsDialog();

    // Whether a device is open and running: false without one, and after one
    // stopped by itself (a JACK server that quit). Message thread.
    bool hasRunningDevice();

    // Input mute: on by default, so a microphone cannot howl into speakers.
    Value& getMuteInputValue() noexcept { return shouldMuteInput; }
    void setInputMuted (bool muted);
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }

    PropertySet* const settings;
    std::unique_ptr<AudioProcessor> processor;
    AudioDeviceManager deviceManager;

private:
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int inputCount, float* const* outputs,
                                           int outputCount, int sampleCount,
                                           const AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;
    void valueChanged (Value& value) override;

    void prepareProcessor (double sampleRate, int blockSize);
    void releaseProcessor();
    void renderChunk (const float* const* inputs, int inputCount, float* const* outputs, int outputCount, int n);
    void play (const float* const* inputs, int inputCount, float* const* outputs, int outputCount, int n);

    ProcessorFactory createProcessor;
    AudioProcessor::BusesLayout startLayout;
    bool processorHasPotentialFeedbackLoop = true;

    std::atomic<bool> muteInput { true };
    Value shouldMuteInput;

    // Written only under the device manager's audio callback lock.
    InputPicker* picker = nullptr;
    AudioProcessor* playing = nullptr;

    // Sized when the device starts: the audio thread never resizes them.
    int blockLimit = 0;
    AudioProcessor* prepared = nullptr;
    AudioBuffer<float> mutedInput, pickedInputs, processBuffer;
    std::vector<const float*> inputChunk;
    std::vector<float*> outputChunk;
    MidiBuffer midi;

    std::unique_ptr<FileChooser> stateFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

} // namespace juce
