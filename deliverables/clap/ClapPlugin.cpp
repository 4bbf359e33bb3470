#include "deliverables/clap/ClapPlugin.h"

#include "deliverables/clap/ProcessorSource.h"
#include "deliverables/clap/StateStreams.h"
#include "plugin/HostWake.h"
#include "appkit/StateReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace reverb::clap
{
namespace
{
// Longer host blocks are rendered in pieces of this size.
constexpr uint32_t largestPiece = 8192;

// One selectable channel layout. Only the input width varies: portConfig and selectPortConfig both
// take the output as stereo.
struct PortConfig
{
    clap_id id;
    const char* name;
    int inputChannels;
};

// Hosts list these by index but select by id, so the ids must stay unique. The first entry that
// matches an id wins in findPortConfig.
constexpr PortConfig portConfigs[] = {
    { 0, "Stereo", 2 },
    { 1, "Mono in, stereo out", 1 },
};

const PortConfig* findPortConfig (clap_id id)
{
    for (auto& config : portConfigs)
        if (config.id == id)
            return &config;

    return nullptr;
}

// The capacity must be at least 1, because capacity - 1 would wrap around for 0.
void copyName (const char* text, char* out, size_t capacity)
{
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand:
    // with a capacity of 256, at most 255 bytes of text are kept.
    std::strncpy (out, text, capacity - 1);
    out[capacity - 1] = 0;
}

const char* portType (int channels)
{
    // Widths other than one or two channels have no type here and give null.
    return channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;
}

// True when every channel of the buffers holds only zeros for `frames` (a
// channel the host marks constant holds its first sample throughout).
bool allSilent (const clap_audio_buffer* buffers, uint32_t count, uint32_t frames)
{
    for (uint32_t b = 0; b < count; ++b)
    {
        // Missing data counts as silence, for a whole buffer as for a single channel. That agrees
        // with render, which feeds zeros to the processor for an input the host did not supply.
        const auto& buffer = buffers[b];
        if (buffer.data32 == nullptr)
            continue;
        for (uint32_t c = 0; c < buffer.channel_count; ++c)
        {
            const float* x = buffer.data32[c];
            if (x == nullptr || frames == 0)
                continue;
            // The mask has 64 bits, and a shift by 64 or more would be undefined, so channels from
            // 64 on are read in full. For a constant channel one sample decides: with mask 0b10,
            // channel 1 is judged by x[0] alone, channel 0 by all its frames.
            const bool constant = c < 64 && (buffer.constant_mask & (uint64_t (1) << c)) != 0;
            const uint32_t n = constant ? 1 : frames;
            for (uint32_t i = 0; i < n; ++i)
                if (x[i] != 0.0f)
                    return false;
        }
    }
    return true;
}
} // namespace

//==============================================================================
const clap_plugin* ClapPlugin::create (const clap_host& host, const clap_plugin_descriptor& descriptor)
{
    // The host gets the address of a member, so the table and the instance share one lifetime.
    // Nothing else keeps the pointer to the object; plugin_data is the way back to it.
    return &(new ClapPlugin (host, descriptor))->plugin;
}

ClapPlugin::ClapPlugin (const clap_host& h, const clap_plugin_descriptor& descriptor) : host (h)
{
    // Each table entry is a captureless lambda, which converts to the plain function pointer CLAP
    // wants, and finds its instance again through plugin_data. The table is complete before the
    // host sees it, though the processor does not exist until init.
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin* p) { return of (p).init(); };
    // Frees the table along with the object that contains it, so the host's pointer is dead after
    // this call.
    plugin.destroy = [] (const clap_plugin* p) { delete &of (p); };
    plugin.activate = [] (const clap_plugin* p, double rate, uint32_t, uint32_t maxFrames) {
        return of (p).activate (rate, maxFrames);
    };
    plugin.deactivate = [] (const clap_plugin* p) { of (p).deactivate(); };
    // Processing can start only between activate and deactivate.
    plugin.start_processing = [] (const clap_plugin* p) { return of (p).active; };
    plugin.stop_processing = [] (const clap_plugin*) {};
    plugin.reset = [] (const clap_plugin* p) { of (p).reset(); };
    plugin.process = [] (const clap_plugin* p, const clap_process* block) {
        return block != nullptr ? of (p).process (*block) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin* p, const char* id) { return of (p).extension (id); };
    plugin.on_main_thread = [] (const clap_plugin* p) { of (p).onMainThread(); };
}

ClapPlugin::~ClapPlugin()
{
    // A host may destroy the instance while it is still active; the processor then still gets its
    // releaseResources call.
    if (active)
        deactivate();

    // The editor reads the processor: it goes first, while the loop still runs.
    gui.reset();

    if (eventLoop != nullptr)
        eventLoop->detach();

    // The bridge was built on a reference to the processor, so it has to go before it.
    parameters.reset();

    // The play head is a member of this object, and the processor holds only a raw pointer to it.
    // The pointer is taken back before the processor is torn down.
    if (processor != nullptr)
        processor->setPlayHead (nullptr);

    processor.reset();
    eventLoop.reset();
    // JUCE objects need the framework while they are destroyed, so its initialiser is released
    // last.
    framework.reset();
}

template <typename Extension>
const Extension* ClapPlugin::hostExtension (const char* id) const
{
    // Gives null when the host lacks the extension or the query function itself. Callers therefore
    // test the pointer, and the function in it, before each use.
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

bool ClapPlugin::init()
{
    // A repeated init succeeds without building anything twice. After a failure the processor is
    // null again, so a later call does not take this shortcut.
    if (processor != nullptr)
        return true;

    // Exceptions must not pass through the C function pointers into the host, so this method, like
    // activate and the state calls, turns them into a false result.
    try
    {
        // The host calls init on its main thread: the framework's message
        // thread is the host's from here on.
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = createProcessor();

        if (processor == nullptr)
            return false;

        processor->setPlayHead (&playHead);
        parameters = std::make_unique<ParameterBridge> (*processor);

        // Looked up once and kept; any of the three may stay null, and the plug-in then works
        // without that notification.
        hostParams = hostExtension<clap_host_params> (CLAP_EXT_PARAMS);
        hostState = hostExtension<clap_host_state> (CLAP_EXT_STATE);
        hostTail = hostExtension<clap_host_tail> (CLAP_EXT_TAIL);

        parameters->onFlushNeeded = [this] {
            if (hostParams != nullptr && hostParams->request_flush != nullptr)
                hostParams->request_flush (&host);
        };

        // The host's mark_dirty belongs to its main thread.
        parameters->onStateChanged = [this] {
            // The flag is set before the thread is checked, so whichever path follows finds it.
            // Several changes made before the host's callback arrives merge into one mark_dirty.
            stateDirty = true;

            if (juce::MessageManager::existsAndIsCurrentThread())
                tellHostStateChanged();
            else
                host.request_callback (&host);
        };

        // A host may stop calling process on silence; what the processor
        // starts by itself (a test loop) must bring the calls back.
        if (auto* wake = dynamic_cast<HostWake*> (processor.get()))
            wake->setWakeRequest ([this] {
                if (host.request_process != nullptr)
                    host.request_process (&host);
            });

        eventLoop = std::make_unique<HostEventLoop> (host);
        eventLoop->attach();

        // Without an editor gui stays null, and extension then does not offer the window calls at
        // all.
        if (processor->hasEditor())
            gui = std::make_unique<GuiBridge> (*processor, host);
        return true;
    }
    catch (...)
    {
        gui.reset();
        parameters.reset();
        processor.reset();
        return false;
    }
}

bool ClapPlugin::activate (double rate, uint32_t maxFrames)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates. A
    // second activate without a deactivate in between is refused too.
    if (processor == nullptr || active || ! (rate > 0.0))
        return false;

    try
    {
        // The rate must be stored before tailSamples is called below, which multiplies by it.
        sampleRate = rate;
        // A host maximum of 16384 gives pieces of 8192, and 0 gives 1. It must never be 0 while
        // active: process would then render nothing and its loop would not advance.
        maxPiece = std::clamp<uint32_t> (maxFrames, 1, largestPiece);
        const int channels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());

        scratch.setSize (2 * channels, (int)maxPiece);
        // Reserves the space here rather than in process, where allocating could stall the audio
        // thread.
        midi.ensureSize (256);
        playHead.setSampleRate (rate);

        processor->setRateAndBufferSizeDetails (rate, (int)maxPiece);
        processor->prepareToPlay (rate, (int)maxPiece);
        // Taken as the starting point, so the first block reports a tail change only if the tail
        // has moved since activation.
        reportedTail = tailSamples();
        quietFrames = silentOutputFrames = 0;
        active = true;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;

    active = false;
    processor->releaseResources();
}

void ClapPlugin::reset()
{
    if (processor != nullptr)
        processor->reset();
    // The silence counts start over, so the plug-in cannot ask for sleep on the strength of what
    // it played before the reset.
    quietFrames = silentOutputFrames = 0;
}

void ClapPlugin::tellHostStateChanged()
{
    // The exchange clears the flag and reads it in one step, so two threads or two calls cannot
    // both report the same change, and a change that comes in afterwards sets it afresh.
    if (stateDirty.exchange (false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty (&host);
}

void ClapPlugin::onMainThread()
{
    // Serves what other threads left behind: the dirty flag from onStateChanged, the rescan from
    // loadState, then the event loop's own work. Each flag is tested, so a callback requested for
    // one purpose does no harm to the others.
    tellHostStateChanged();

    if (rescanPending)
        rescanValues();

    if (eventLoop != nullptr)
        eventLoop->onMainThread();
}

//==============================================================================
clap_process_status ClapPlugin::process (const clap_process& block)
{
    if (! active)
        return CLAP_PROCESS_ERROR;

    // A fading tail ends in denormal numbers, which many processors handle slowly; they are
    // flushed to zero until the method returns.
    juce::ScopedNoDenormals noDenormals;
    ParameterBridge::ProcessingScope processing;

    const uint32_t frames = block.frames_count;
    // Read before the outputs are written: they may share the input's memory.
    const bool quietInput = allSilent (block.audio_inputs, block.audio_inputs_count, frames);
    const auto* events = block.in_events;
    const uint32_t eventCount = events != nullptr && events->size != nullptr ? events->size (events) : 0;
    uint32_t next = 0;
    uint32_t offset = 0;

    playHead.startBlock (block.transport);

    // Events take effect at their sample offsets: the block is rendered in
    // pieces between them.
    for (;;)
    {
        uint32_t until = frames;

        // Applies the events due at the current offset and stops at the first later one. With 512
        // frames, pieces of at most 256 and events at 0 and 100, the first is applied and frames 0
        // to 99 are rendered; then the second is applied and the pieces 100 to 355 and 356 to 511
        // follow.
        for (; next < eventCount; ++next)
        {
            const auto* event = events->get (events, next);

            if (event == nullptr)
                continue;

            // An event timed past the block is pulled to its end and applied after the last piece.
            // One with a time before the current offset is applied at once, as rendered audio
            // cannot be revisited.
            const uint32_t at = std::min (event->time, frames);

            if (at > offset)
            {
                until = at;
                break;
            }

            applyInputEvent (*event, offset);
        }

        // The processor was prepared for maxPiece frames and scratch holds no more, so longer
        // stretches take several passes.
        const uint32_t length = std::min (until - offset, maxPiece);

        if (length > 0)
        {
            playHead.moveTo (offset);
            render (block, offset, length);
            offset += length;
        }

        // Both conditions are needed: events at the block's end still wait when the last frame is
        // done. With 0 frames the events are applied and nothing is rendered.
        if (offset >= frames && next >= eventCount)
            break;
    }

    // The false means the call must not wait, since this is the audio thread.
    parameters->drainTo (block.out_events, false);

    // The tail follows the decay settings; hosts that render it ask again when told.
    if (const auto tail = tailSamples(); tail != reportedTail)
    {
        // Stored before the host is told, so one change gives one notice.
        reportedTail = tail;

        if (hostTail != nullptr && hostTail->changed != nullptr)
            hostTail->changed (&host);
    }

    return statusAfter (block, quietInput);
}

clap_process_status ClapPlugin::statusAfter (const clap_process& block, bool quietInput)
{
    const uint64_t frames = block.frames_count;
    // Runs after rendering, so it sees the finished output. The cap on both counters keeps them
    // from wrapping back to small numbers during very long silence.
    if (allSilent (block.audio_outputs, block.audio_outputs_count, block.frames_count))
        silentOutputFrames = std::min<uint64_t> (silentOutputFrames + frames, UINT64_MAX / 2);
    else
        silentOutputFrames = 0;

    if (! quietInput)
    {
        quietFrames = 0;
        return CLAP_PROCESS_CONTINUE;
    }

    // Silence in: while the tail rings the host may count it down. Once the
    // silence has outlasted the tail and the output has been exact zeros for
    // a second (the last specks of a tail come and go), it may stop calling
    // until the input or an event changes.
    quietFrames = std::min<uint64_t> (quietFrames + frames, UINT64_MAX / 2);
    // With a tail of 96000 samples at 48000 Hz and blocks of 512, the input condition holds from
    // the 188th silent block (96256 frames) and the output condition after 94 blocks of zeros
    // (48128 frames). Both must hold in the same block.
    if (quietFrames >= tailSamples() && silentOutputFrames >= (uint64_t)sampleRate)
        return CLAP_PROCESS_SLEEP;
    return CLAP_PROCESS_TAIL;
}

void ClapPlugin::applyInputEvent (const clap_event_header& event, uint32_t offset)
{
    // Type numbers have meaning only within their own space, so an event from another space could
    // be mistaken for a parameter change.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    // The transport event is longer than its header, so its stated size is checked before the
    // cast.
    if (event.type == CLAP_EVENT_PARAM_VALUE)
        parameters->applyHostEvent (event);
    else if (event.type == CLAP_EVENT_TRANSPORT && event.size >= sizeof (clap_event_transport))
        playHead.update (reinterpret_cast<const clap_event_transport&> (event), offset);
}

void ClapPlugin::render (const clap_process& block, uint32_t offset, uint32_t length)
{
    // Renders one piece into the first output port, with the first input port as its source. It
    // expects a length from 1 to maxPiece and a range that lies within the block.
    const auto* in = block.audio_inputs_count > 0 ? block.audio_inputs : nullptr;
    auto* out = block.audio_outputs_count > 0 ? block.audio_outputs : nullptr;
    const int inputs = processor->getTotalNumInputChannels();
    const int channels = std::max (inputs, processor->getTotalNumOutputChannels());
    const int n = (int)length;

    // Fixed arrays on the stack avoid allocation on the audio thread; the loops stop at this limit
    // as well as at the processor's channel count.
    constexpr int maxChannels = 8;
    float* buffers[maxChannels] {};
    const float* sources[maxChannels] {};
    bool inPlace = true;

    for (int c = 0; c < channels && c < maxChannels; ++c)
    {
        const bool hostHas =
            out != nullptr && out->data32 != nullptr && (uint32_t)c < out->channel_count && out->data32[c] != nullptr;
        // Host memory is addressed at the piece's offset, while scratch holds just one piece and
        // is used from its start.
        buffers[c] = hostHas ? out->data32[c] + offset : scratch.getWritePointer (channels + c);
    }

    for (int c = 0; c < inputs && c < maxChannels; ++c)
    {
        const bool hostHas =
            in != nullptr && in->data32 != nullptr && (uint32_t)c < in->channel_count && in->data32[c] != nullptr;
        sources[c] = hostHas ? in->data32[c] + offset : nullptr;
        // Stays true only if each input already lies exactly where the processor will work, so
        // that no copy is needed. A missing input makes it false, and the staging below then
        // supplies zeros.
        inPlace = inPlace && sources[c] == buffers[c];
    }

    // Inputs go into the output buffers, which the processor works in. Staging
    // them first keeps crossed or partial aliasing of the host's buffers safe.
    if (! inPlace)
    {
        for (int c = 0; c < inputs && c < maxChannels; ++c)
        {
            auto* stage = scratch.getWritePointer (c);

            if (sources[c] != nullptr)
                std::memcpy (stage, sources[c], sizeof (float) * length);
            else
                std::fill (stage, stage + n, 0.0f);
        }

        for (int c = 0; c < inputs && c < maxChannels; ++c)
            std::memcpy (buffers[c], scratch.getReadPointer (c), sizeof (float) * length);
    }

    // Channels without an input, such as the second one for mono in and stereo out, would
    // otherwise carry old host data into the processor. This comes after the staging because these
    // outputs may overlap input memory.
    for (int c = inputs; c < channels && c < maxChannels; ++c)
        std::fill (buffers[c], buffers[c] + n, 0.0f);

    juce::AudioBuffer<float> view (buffers, std::min (channels, maxChannels), n);
    midi.clear();

    if (processor->isSuspended())
        view.clear();
    else
        processor->processBlock (view, midi);

    if (out != nullptr && out->data32 != nullptr)
    {
        // Channels the host offers beyond the processor's are silenced, since nothing else writes
        // to them.
        for (uint32_t c = (uint32_t)channels; c < out->channel_count; ++c)
            if (out->data32[c] != nullptr)
                std::fill (out->data32[c] + offset, out->data32[c] + offset + n, 0.0f);

        // Clears any mark left from before. A stale bit would make the host, and allSilent in
        // statusAfter, judge a channel by its first sample alone.
        out->constant_mask = 0;
    }
}

//==============================================================================
const void* ClapPlugin::extension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    // Compares the text, as the host's id may be a separate copy at another address.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS))
        return &audioPortsExtension;
    if (is (CLAP_EXT_AUDIO_PORTS_CONFIG))
        return &audioPortsConfigExtension;
    if (is (CLAP_EXT_PARAMS))
        return &paramsExtension;
    if (is (CLAP_EXT_STATE))
        return &stateExtension;
    if (is (CLAP_EXT_LATENCY))
        return &latencyExtension;
    if (is (CLAP_EXT_TAIL))
        return &tailExtension;
    if (is (CLAP_EXT_TIMER_SUPPORT))
        return &timerExtension;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))
        return &fdExtension;
    if (is (CLAP_EXT_GUI) && gui != nullptr)
        return &guiExtension;
    return nullptr;
}

uint32_t ClapPlugin::portCount (bool isInput) const
{
    return processor != nullptr && processor->getBusCount (isInput) > 0 ? 1 : 0;
}

bool ClapPlugin::portInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    if (index >= portCount (isInput))
        return false;

    // The width comes from the live bus, so after selectPortConfig the port shows the chosen
    // layout. The bus exists because portCount gave 1 for this direction.
    auto* bus = processor->getBus (isInput, 0);
    const int channels = bus->getNumberOfChannels();
    const int otherChannels = processor->getChannelCountOfBus (! isInput, 0);

    std::memset (&info, 0, sizeof (info));
    info.id = 0;
    copyName (bus->getName().toRawUTF8(), info.name, sizeof (info.name));
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t)channels;
    info.port_type = portType (channels);
    // Offers in-place processing with port 0 of the other direction only when the widths match:
    // stereo to stereo gives 0, mono to stereo gives the invalid id.
    info.in_place_pair = channels == otherChannels ? 0 : CLAP_INVALID_ID;
    return true;
}

bool ClapPlugin::portConfig (uint32_t index, clap_audio_ports_config& config) const
{
    if (index >= std::size (portConfigs))
        return false;

    const auto& entry = portConfigs[index];
    std::memset (&config, 0, sizeof (config));
    config.id = entry.id;
    copyName (entry.name, config.name, sizeof (config.name));
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = (uint32_t)entry.inputChannels;
    config.main_input_port_type = portType (entry.inputChannels);
    config.has_main_output = true;
    config.main_output_channel_count = 2;
    config.main_output_port_type = CLAP_PORT_STEREO;
    return true;
}

bool ClapPlugin::selectPortConfig (clap_id id)
{
    const auto* config = findPortConfig (id);

    // The layout may change only while inactive, because activate sized scratch and prepared the
    // processor for the present channel count.
    if (processor == nullptr || active || config == nullptr)
        return false;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (config->inputChannels == 1 ? juce::AudioChannelSet::mono()
                                                      : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());

    if (! processor->setBusesLayout (layout))
        return false;

    portConfigId = id;
    return true;
}

void ClapPlugin::flush (const clap_input_events* in, const clap_output_events* out)
{
    if (parameters == nullptr)
        return;

    // Parameter changes outside of process: they are applied in list order with their times
    // ignored, and transport events are passed over. Edits waiting to go out are then handed to
    // the host.
    ParameterBridge::ProcessingScope processing;
    const uint32_t count = in != nullptr && in->size != nullptr ? in->size (in) : 0;

    for (uint32_t i = 0; i < count; ++i)
        if (const auto* event = in->get (in, i))
            if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE)
                parameters->applyHostEvent (*event);

    // While active, flush runs on the audio thread and must not wait.
    parameters->drainTo (out, ! active);
}

bool ClapPlugin::saveState (const clap_ostream& stream)
{
    if (processor == nullptr)
        return false;

    try
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return writeAll (stream, block.getData(), block.getSize());
    }
    catch (...)
    {
        return false;
    }
}

bool ClapPlugin::loadState (const clap_istream& stream)
{
    if (processor == nullptr)
        return false;

    try
    {
        juce::MemoryBlock block;

        // The state is read in full and compared in kind with the processor's present state before
        // anything is applied, so data refused by either check leaves the processor as it was.
        if (! readAll (stream, block))
            return false;

        juce::MemoryBlock current;
        processor->getStateInformation (current);

        if (! isSameKindOfState (block, current))
            return false;

        {
            // The restored values are the host's own: not echoed as edits.
            ParameterBridge::QuietScope quiet;

            // A processor with this interface can refuse the data, and the load then fails. The
            // plain JUCE call returns nothing, so on the other branch the load counts as
            // successful.
            if (auto* receiver = dynamic_cast<StateReceiver*> (processor.get()))
            {
                if (! receiver->receiveState (block.getData(), block.getSize()))
                    return false;
            }
            else
            {
                processor->setStateInformation (block.getData(), (int)block.getSize());
            }
        }

        // The host's rescan belongs to its main thread; a host that loads on
        // another thread hears of the new values from there.
        if (juce::MessageManager::existsAndIsCurrentThread())
            rescanValues();
        else if (hostParams != nullptr)
        {
            rescanPending = true;
            host.request_callback (&host);
        }

        return true;
    }
    catch (...)
    {
        return false;
    }
}

void ClapPlugin::rescanValues()
{
    // Cleared before the host is called, so a load on another thread during the rescan can set it
    // again and is not lost.
    rescanPending = false;

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

uint32_t ClapPlugin::tailSamples() const
{
    if (processor == nullptr)
        return 0;

    // Uses the rate of the last activation, or 48000 before the first. A tail of 2.5 s at 48000 Hz
    // gives 120000 samples.
    const double samples = processor->getTailLengthSeconds() * sampleRate;

    // INT32_MAX is how CLAP expresses an endless tail, so infinite, NaN and oversized lengths all
    // end there. The check must precede the conversion, which is undefined for values that do not
    // fit.
    if (! std::isfinite (samples) || samples >= double (INT32_MAX))
        return (uint32_t)INT32_MAX;

    return samples > 0 ? (uint32_t)std::llround (samples) : 0;
}

//==============================================================================
const clap_plugin_audio_ports ClapPlugin::audioPortsExtension {
    [] (const clap_plugin* p, bool isInput) { return of (p).portCount (isInput); },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info) {
        return info != nullptr && of (p).portInfo (index, isInput, *info);
    },
};

const clap_plugin_audio_ports_config ClapPlugin::audioPortsConfigExtension {
    [] (const clap_plugin*) { return (uint32_t)std::size (portConfigs); },
    [] (const clap_plugin* p, uint32_t index, clap_audio_ports_config* config) {
        return config != nullptr && of (p).portConfig (index, *config);
    },
    [] (const clap_plugin* p, clap_id id) { return of (p).selectPortConfig (id); },
};

// Before a successful init there is no bridge: the count is then 0 and the other queries return
// false.
const clap_plugin_params ClapPlugin::paramsExtension {
    [] (const clap_plugin* p) { return of (p).parameters != nullptr ? of (p).parameters->count() : 0u; },
    [] (const clap_plugin* p, uint32_t index, clap_param_info* info) {
        return info != nullptr && of (p).parameters != nullptr && of (p).parameters->info (index, *info);
    },
    [] (const clap_plugin* p, clap_id id, double* value) {
        return value != nullptr && of (p).parameters != nullptr && of (p).parameters->value (id, *value);
    },
    [] (const clap_plugin* p, clap_id id, double value, char* buffer, uint32_t capacity) {
        return of (p).parameters != nullptr && of (p).parameters->valueToText (id, value, buffer, capacity);
    },
    [] (const clap_plugin* p, clap_id id, const char* text, double* value) {
        return value != nullptr && of (p).parameters != nullptr && of (p).parameters->textToValue (id, text, *value);
    },
    [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) { of (p).flush (in, out); },
};

const clap_plugin_state ClapPlugin::stateExtension {
    [] (const clap_plugin* p, const clap_ostream* stream) { return stream != nullptr && of (p).saveState (*stream); },
    [] (const clap_plugin* p, const clap_istream* stream) { return stream != nullptr && of (p).loadState (*stream); },
};

const clap_plugin_latency ClapPlugin::latencyExtension {
    [] (const clap_plugin* p) {
        auto& self = of (p);
        // A negative latency would turn into a huge number when made unsigned, -1 into 4294967295,
        // so it is raised to 0 first.
        return self.processor != nullptr ? (uint32_t)std::max (0, self.processor->getLatencySamples()) : 0u;
    },
};

const clap_plugin_tail ClapPlugin::tailExtension {
    [] (const clap_plugin* p) { return of (p).tailSamples(); },
};

const clap_plugin_timer_support ClapPlugin::timerExtension {
    [] (const clap_plugin* p, clap_id timer) {
        // The loop exists only once init has made it, so earlier timer calls are ignored; the file
        // descriptor call below does the same.
        if (auto* loop = of (p).eventLoop.get())
            loop->onTimer (timer);
    },
};

const clap_plugin_posix_fd_support ClapPlugin::fdExtension {
    [] (const clap_plugin* p, int fd, uint32_t flags) {
        if (auto* loop = of (p).eventLoop.get())
            loop->onFd (fd, flags);
    },
};

// The window calls; hosts may ask before create or after destroy.
const clap_plugin_gui ClapPlugin::guiExtension {
    [] (const clap_plugin* p, const char* api, bool floating) {
        return of (p).gui != nullptr && of (p).gui->isApiSupported (api, floating);
    },
    [] (const clap_plugin* p, const char** api, bool* floating) {
        // States the preferred window kind: an X11 window embedded in the host's own. Both results
        // are written only when both pointers are given.
        if (of (p).gui == nullptr || api == nullptr || floating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [] (const clap_plugin* p, const char* api, bool floating) {
        return of (p).gui != nullptr && of (p).gui->create (api, floating);
    },
    [] (const clap_plugin* p) {
        if (of (p).gui != nullptr)
            of (p).gui->destroy();
    },
    [] (const clap_plugin* p, double scale) { return of (p).gui != nullptr && of (p).gui->setScale (scale); },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height) {
        return of (p).gui != nullptr && width != nullptr && height != nullptr && of (p).gui->getSize (*width, *height);
    },
    [] (const clap_plugin* p) { return of (p).gui != nullptr && of (p).gui->canResize(); },
    [] (const clap_plugin* p, clap_gui_resize_hints* hints) {
        return of (p).gui != nullptr && hints != nullptr && of (p).gui->getResizeHints (*hints);
    },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height) {
        return of (p).gui != nullptr && width != nullptr && height != nullptr &&
               of (p).gui->adjustSize (*width, *height);
    },
    [] (const clap_plugin* p, uint32_t width, uint32_t height) {
        return of (p).gui != nullptr && of (p).gui->setSize (width, height);
    },
    [] (const clap_plugin* p, const clap_window* window) {
        return of (p).gui != nullptr && window != nullptr && of (p).gui->setParent (*window);
    },
    // Floating windows are refused, so there is nothing to be transient for or to title.
    [] (const clap_plugin*, const clap_window*) { return false; },
    [] (const clap_plugin*, const char*) {},
    [] (const clap_plugin* p) { return of (p).gui != nullptr && of (p).gui->show(); },
    [] (const clap_plugin* p) { return of (p).gui != nullptr && of (p).gui->hide(); },
};
} // namespace reverb::clap
