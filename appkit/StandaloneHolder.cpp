#include "appkit/StandaloneHolder.h"

#include "appkit/AudioSettingsPanel.h"
#include "appkit/StateReceiver.h"

namespace juce
{
namespace
{
std::atomic<StandalonePluginHolder*> currentHolder { nullptr };

File stateDialogFolder()
{
    return StandalonePluginHolder::stateFolder (File::getSpecialLocation (File::userDocumentsDirectory),
                                                File::getSpecialLocation (File::userHomeDirectory));
}

// Escape in the dialog's name box cancels, as the dialog's Cancel button
// does: the box itself would take the key.
class CancelOnEscape final : public KeyListener
{
public:
    bool keyPressed (const KeyPress& key, Component* origin) override
    {
        if (key != KeyPress (KeyPress::escapeKey))
            return false;
        if (auto* box = origin->findParentComponentOfClass<FileChooserDialogBox>())
            box->setVisible (false);
        return true;
    }
};

TextEditor* nameBoxOf (Component& box)
{
    // Its one text box is the file's name.
    std::vector<Component*> seen { &box };
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        if (auto* name = dynamic_cast<TextEditor*> (seen[i]))
            return name;
        for (auto* child : seen[i]->getChildren())
            seen.push_back (child);
    }
    return nullptr;
}

// The framework's own dialog, shown where the desktop offers none, takes
// the focus itself when its window gets it, so a name typed at once went
// nowhere: its name box takes the focus instead, now and when the window
// gets it.
void focusFileName()
{
    static CancelOnEscape cancelOnEscape;
    auto* box = dynamic_cast<FileChooserDialogBox*> (Component::getCurrentlyModalComponent());
    auto* name = box != nullptr ? nameBoxOf (*box) : nullptr;
    if (name == nullptr)
        return;
    box->setWantsKeyboardFocus (false);
    name->setExplicitFocusOrder (1);
    name->addKeyListener (&cancelOnEscape);
    name->grabKeyboardFocus();
}

void clearChannels (float* const* channels, int count, int n)
{
    for (int c = 0; c < count; ++c)
        if (channels[c] != nullptr)
            FloatVectorOperations::clear (channels[c], n);
}
} // namespace

// The order matters. The processor must exist before the device is opened, because its channel
// counts are requested from the device. The callback is registered before that too, so the opening
// device prepares the processor. The saved state is loaded before startPlaying lets the callback
// use the processor.
StandalonePluginHolder::StandalonePluginHolder (PropertySet* settingsToUse, ProcessorFactory factory,
                                                DeviceSetup deviceSetup)
    : settings (settingsToUse), createProcessor (std::move (factory))
{
    currentHolder.store (this);

    shouldMuteInput.addListener (this);
    // Input starts muted and stays so unless the settings say otherwise in reloadAudioDeviceState.
    setInputMuted (true);

    createPlugin();

    if (deviceSetup)
        deviceSetup (deviceManager);
    deviceManager.addAudioCallback (this);
    reloadAudioDeviceState();
    reloadPluginState();
    startPlaying();
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // Plugin state is not saved here. savePluginState has to run earlier, as it does nothing once
    // the processor is gone.
    deletePlugin();
    saveAudioDeviceState();
    deviceManager.removeAudioCallback (this);

    auto* self = this;
    // Clears the pointer only if it still names this holder, so a holder created later stays
    // registered.
    currentHolder.compare_exchange_strong (self, nullptr);
}

StandalonePluginHolder* StandalonePluginHolder::getInstance() noexcept { return currentHolder.load(); }

void StandalonePluginHolder::setInputPicker (InputPicker* newPicker)
{
    // The lock keeps the callback out while the picker changes. On a running device a new picker
    // is told of the device before its first block, since the usual start call has already passed.
    const ScopedLock hold (deviceManager.getAudioCallbackLock());
    if (newPicker != nullptr && newPicker != picker)
        if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
            newPicker->aboutToStart (device);
    picker = newPicker;
}

//==============================================================================
void StandalonePluginHolder::createPlugin()
{
    processor = createProcessor();
    processor->disableNonMainBuses();
    // Provisional figures, replaced by the device's own in prepareProcessor.
    processor->setRateAndBufferSizeDetails (44100, 512);
    // Taken after the extra buses are disabled; audioDeviceAboutToStart returns to this layout
    // when a picker is set.
    startLayout = processor->getBusesLayout();
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    // Once this returns, no callback is using the processor and later ones find `playing` null, so
    // it can be released and destroyed.
    stopPlaying();
    if (prepared == processor.get())
        releaseProcessor();
    processor = nullptr;
}

void StandalonePluginHolder::startPlaying()
{
    const ScopedLock hold (deviceManager.getAudioCallbackLock());
    if (processor == nullptr)
        return;

    // A device that is already running sends no new start call, so a processor created by
    // resetToDefaultState is prepared here. In the constructor the opening device has normally
    // done it, and the comparison avoids doing it twice.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
        if (prepared != processor.get())
            prepareProcessor (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
    playing = processor.get();
}

void StandalonePluginHolder::stopPlaying()
{
    const ScopedLock hold (deviceManager.getAudioCallbackLock());
    playing = nullptr;
}

int StandalonePluginHolder::getNumInputChannels() const
{
    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int StandalonePluginHolder::getNumOutputChannels() const
{
    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

void StandalonePluginHolder::resetToDefaultState()
{
    deletePlugin();
    // The stored state goes too, or the next start would load it again.
    if (settings != nullptr)
        settings->removeValue ("filterState");
    createPlugin();
    startPlaying();
}

//==============================================================================
void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    MemoryBlock data;
    // Missing, undecodable or empty data leaves the processor in the state it was created with.
    if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int)data.getSize());
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;
    // JUCE returns null here while no device setup has been chosen explicitly; an empty value is
    // then stored, and the next start opens a default device.
    const auto xml = deviceManager.createStateXml();
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", (bool)shouldMuteInput.getValue());
}

void StandalonePluginHolder::reloadAudioDeviceState()
{
    std::unique_ptr<XmlElement> saved;
    if (settings != nullptr)
    {
        saved = settings->getXmlValue ("audioSetup");
        setInputMuted (settings->getBoolValue ("shouldMuteInput", true));
    }
    // The final true lets JUCE fall back to a default device when the saved one cannot be opened.
    deviceManager.initialise (getNumInputChannels(), getNumOutputChannels(), saved.get(), true);
}

void StandalonePluginHolder::askUserToSaveState()
{
    stateFileChooser = std::make_unique<FileChooser> (TRANS ("Save current state"), stateDialogFolder());
    const auto flags = FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles |
                       FileBrowserComponent::warnAboutOverwriting;
    stateFileChooser->launchAsync (flags, [this] (const FileChooser& chooser) {
        const auto file = chooser.getResult();
        if (file == File() || processor == nullptr)
            return;
        MemoryBlock data;
        processor->getStateInformation (data);
        if (! file.replaceWithData (data.getData(), data.getSize()))
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon, TRANS ("Error whilst saving"),
                                              TRANS ("Couldn't write to the specified file!"));
    });
    focusFileName();
}

void StandalonePluginHolder::askUserToLoadState()
{
    stateFileChooser = std::make_unique<FileChooser> (TRANS ("Load a saved state"), stateDialogFolder());
    const auto flags = FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles;
    stateFileChooser->launchAsync (flags, [this] (const FileChooser& chooser) {
        const auto file = chooser.getResult();
        if (file == File())
            return;
        const auto problem = loadStateFrom (file);
        if (problem.isNotEmpty())
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon, TRANS ("Error whilst loading"),
                                              problem);
    });
    focusFileName();
}

String StandalonePluginHolder::loadStateFrom (const File& file)
{
    // Far beyond any state: a wrong pick (a recording, say) is not read whole.
    constexpr int64 largestState = 16 << 20;
    MemoryBlock data;
    if (processor == nullptr || ! file.existsAsFile())
        return TRANS ("Couldn't read from the specified file!");
    const auto refused = TRANS ("The file holds no state this program can load; nothing was changed.");
    if (file.getSize() > largestState)
        return refused;
    if (! file.loadFileAsData (data))
        return TRANS ("Couldn't read from the specified file!");
    // A file of something else must say so, not leave the user thinking it loaded.
    if (auto* receiver = dynamic_cast<reverb::StateReceiver*> (processor.get()))
        return receiver->receiveState (data.getData(), data.getSize()) ? String() : refused;
    processor->setStateInformation (data.getData(), (int)data.getSize());
    return {};
}

File StandalonePluginHolder::stateFolder (const File& documents, const File& home)
{
    return documents.isDirectory() ? documents : home;
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    DialogWindow::LaunchOptions options;
    // The dialog takes ownership of the panel and deletes it.
    options.content.setOwned (
        new AudioSettingsPanel (deviceManager, shouldMuteInput, processorHasPotentialFeedbackLoop));
    options.dialogTitle = TRANS ("Audio/MIDI Settings");
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

bool StandalonePluginHolder::hasRunningDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

// The value's listeners hear of a change later, on the message thread; the
// audio side follows a change made here at once.
void StandalonePluginHolder::setInputMuted (bool muted)
{
    shouldMuteInput = muted;
    muteInput = muted;
}

// Picks up changes made to the value from elsewhere. After setInputMuted it only repeats what is
// already set.
void StandalonePluginHolder::valueChanged (Value& value) { muteInput = (bool)value.getValue(); }

//==============================================================================
void StandalonePluginHolder::prepareProcessor (double sampleRate, int blockSize)
{
    // Released first, so each prepareToPlay is matched by a releaseResources. On the early return
    // `prepared` stays null and play remains silent.
    releaseProcessor();
    if (processor == nullptr || blockSize <= 0)
        return;

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->setProcessingPrecision (AudioProcessor::singlePrecision);
    processor->prepareToPlay (sampleRate, blockSize);
    prepared = processor.get();

    // The processor works in place, so one buffer must hold the larger side: 1 input and 2 outputs
    // need 2 channels.
    const int channels = jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    processBuffer.setSize (channels, blockSize);
    pickedInputs.setSize (processor->getTotalNumInputChannels(), blockSize);
    pickedInputs.clear();
}

void StandalonePluginHolder::releaseProcessor()
{
    if (prepared != nullptr)
        prepared->releaseResources();
    prepared = nullptr;
}

void StandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    const int block = device->getCurrentBufferSizeSamples();
    const int ins = device->getActiveInputChannels().countNumberOfSetBits();
    const int outs = device->getActiveOutputChannels().countNumberOfSetBits();

    mutedInput.setSize (ins, block);
    mutedInput.clear();
    // Sized here so that the callback only fills in pointers and allocates nothing.
    inputChunk.assign ((size_t)ins, nullptr);
    outputChunk.assign ((size_t)outs, nullptr);

    if (picker != nullptr)
    {
        picker->aboutToStart (device);
        // The layout has to be settled before prepareProcessor, which sizes its buffers from the
        // processor's channel counts.
        if (processor != nullptr && processor->getBusesLayout() != startLayout &&
            processor->checkBusesLayoutSupported (startLayout))
            processor->setBusesLayout (startLayout);
    }

    prepareProcessor (device->getCurrentSampleRate(), block);
    midi.ensureSize (2048);
    // Set last: until it is above zero the callback only clears the outputs.
    blockLimit = block;
}

void StandalonePluginHolder::audioDeviceStopped()
{
    blockLimit = 0;
    releaseProcessor();
    mutedInput.setSize (0, 0);
}

// Blocks longer than the device announced are played in chunks of the
// announced size: every buffer here holds that many samples and no more.
void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int inputCount,
                                                               float* const* outputs, int outputCount, int sampleCount,
                                                               const AudioIODeviceCallbackContext&)
{
    // Silence comes first, so every early return from here to play leaves clean silence in the
    // outputs.
    clearChannels (outputs, outputCount, sampleCount);
    if (blockLimit <= 0 || sampleCount <= 0)
        return;

    // Channels beyond the number announced at device start are ignored, as the pointer arrays have
    // no room for them.
    const int ins = jmin (inputCount, (int)inputChunk.size());
    const int outs = jmin (outputCount, (int)outputChunk.size());

    for (int position = 0; position < sampleCount; position += blockLimit)
    {
        // With a limit of 512, a block of 1200 samples is played as 512, 512 and 176, from
        // positions 0, 512 and 1024.
        const int n = jmin (blockLimit, sampleCount - position);
        for (int c = 0; c < ins; ++c)
            inputChunk[(size_t)c] = inputs[c] != nullptr ? inputs[c] + position : nullptr;
        for (int c = 0; c < outs; ++c)
            outputChunk[(size_t)c] = outputs[c] != nullptr ? outputs[c] + position : nullptr;
        renderChunk (inputChunk.data(), ins, outputChunk.data(), outs, n);
    }
}

void StandalonePluginHolder::renderChunk (const float* const* inputs, int inputCount, float* const* outputs,
                                          int outputCount, int n)
{
    // Muting comes before the picker, so a picker also receives silence.
    if (muteInput)
    {
        mutedInput.clear();
        inputs = mutedInput.getArrayOfReadPointers();
        inputCount = jmin (inputCount, mutedInput.getNumChannels());
    }

    // Before the processor is prepared this buffer may be too short; the picker is then skipped
    // and the inputs pass on unchanged.
    if (picker != nullptr && pickedInputs.getNumSamples() >= n)
    {
        // An AudioBuffer remembers that it was cleared and may skip the next clear. The picker
        // writes through raw pointers, so that mark has to be dropped.
        pickedInputs.setNotClear();
        picker->pick (inputs, inputCount, pickedInputs.getArrayOfWritePointers(), pickedInputs.getNumChannels(), n);
        inputs = pickedInputs.getArrayOfReadPointers();
        // There is now one channel for each processor input, so play maps them one to one.
        inputCount = pickedInputs.getNumChannels();
    }

    play (inputs, inputCount, outputs, outputCount, n);
}

// Runs the processor as the framework's player would: device input c feeds
// processor input c (a mono device feeds every input), and the processor's
// outputs go to the device's outputs in order. It never waits: while the
// processor is suspended or its lock is held, the block stays silent.
void StandalonePluginHolder::play (const float* const* inputs, int inputCount, float* const* outputs, int outputCount,
                                   int n)
{
    auto* proc = playing;
    // The processor must be the prepared one and the buffer long enough for n samples; otherwise
    // the outputs keep their silence.
    if (proc == nullptr || proc != prepared || processBuffer.getNumSamples() < n)
        return;

    const ScopedTryLock tryLock (proc->getCallbackLock());
    if (! tryLock.isLocked() || proc->isSuspended())
        return;

    const int procIns = proc->getTotalNumInputChannels();
    const int procOuts = proc->getTotalNumOutputChannels();
    const int channels = processBuffer.getNumChannels();

    for (int c = 0; c < channels; ++c)
    {
        float* channel = processBuffer.getWritePointer (c);
        // The remainder repeats the device's channels over the processor's inputs: 1 channel feeds
        // inputs 0 and 1 alike, and 2 channels feed 4 inputs as 0, 1, 0, 1. Channels that serve
        // only as outputs, and inputs without a source, are cleared so no samples of the previous
        // block remain.
        const float* source = c < procIns && inputCount > 0 ? inputs[c % inputCount] : nullptr;
        if (source != nullptr)
            FloatVectorOperations::copy (channel, source, n);
        else
            FloatVectorOperations::clear (channel, n);
    }

    // Refers to processBuffer's memory without copying and is n samples long, so the processor
    // sees a short last chunk at its true length.
    AudioBuffer<float> block (processBuffer.getArrayOfWritePointers(), channels, n);
    // The processor gets no MIDI events from here; clearing also drops any it left in the last
    // block.
    midi.clear();
    proc->processBlock (block, midi);

    // Device outputs beyond the processor's keep the silence written at the start: a mono
    // processor on a stereo device fills output 0 only.
    for (int c = 0; c < jmin (outputCount, procOuts); ++c)
        if (outputs[c] != nullptr)
            FloatVectorOperations::copy (outputs[c], block.getReadPointer (c), n);
}

} // namespace juce
