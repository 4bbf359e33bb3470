#pragma once

#include "deliverables/clap/ClapAbi.h"
#include "deliverables/clap/GuiBridge.h"
#include "deliverables/clap/HostEventLoop.h"
#include "deliverables/clap/ParameterBridge.h"
#include "deliverables/clap/TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::clap
{
// One plug-in instance for a CLAP host: owns the framework processor and
// speaks the plug-in calls and extensions for it.
class ClapPlugin
{
public:
    // The instance lives until the host calls destroy.
    static const clap_plugin* create (const clap_host& host, const clap_plugin_descriptor& descriptor);

private:
    ClapPlugin (const clap_host& host, const clap_plugin_descriptor& descriptor);
    ~ClapPlugin();

    static ClapPlugin& of (const clap_plugin* plugin) { return *static_cast<ClapPlugin*> (plugin->plugin_data); }

    // Plug-in calls
    bool init();
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process& block);
    const void* extension (const char* id) const;
    void onMainThread();
    void tellHostStateChanged();

    // Processing
    void applyInputEvent (const clap_event_header& event, uint32_t offset);
    void render (const clap_process& block, uint32_t offset, uint32_t length);
    clap_process_status statusAfter (const clap_process& block, bool quietInput);

    // Extensions
    uint32_t portCount (bool isInput) const;
    bool portInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const;
    bool portConfig (uint32_t index, clap_audio_ports_config& config) const;
    bool selectPortConfig (clap_id id);
    void flush (const clap_input_events* in, const clap_output_events* out);
    bool saveState (const clap_ostream& stream);
    bool loadState (const clap_istream& stream);
    void rescanValues();
    uint32_t tailSamples() const;

    template <typename Extension>
    const Extension* hostExtension (const char* id) const;

    static const clap_plugin_audio_ports audioPortsExtension;
    static const clap_plugin_audio_ports_config audioPortsConfigExtension;
    static const clap_plugin_params paramsExtension;
    static const clap_plugin_state stateExtension;
    static const clap_plugin_latency latencyExtension;
    static const clap_plugin_tail tailExtension;
    static const clap_plugin_timer_support timerExtension;
    static const clap_plugin_posix_fd_support fdExtension;
    static const clap_plugin_gui guiExtension;

    clap_plugin plugin {};
    const clap_host& host;
    const clap_host_params* hostParams = nullptr;
    const clap_host_state* hostState = nullptr;
    const clap_host_tail* hostTail = nullptr;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ParameterBridge> parameters;
    std::unique_ptr<HostEventLoop> eventLoop;
    std::unique_ptr<GuiBridge> gui; // only for a processor with an editor
    TransportPlayHead playHead;

    std::atomic<bool> stateDirty { false };
    std::atomic<bool> rescanPending { false };
    bool active = false;
    double sampleRate = 48000.0;
    uint32_t maxPiece = 0;
    uint32_t reportedTail = 0;
    uint64_t quietFrames = 0;        // input frames of silence since the last sound in
    uint64_t silentOutputFrames = 0; // output frames of exact zeros since the last sound out
    clap_id portConfigId = 0;
    juce::AudioBuffer<float> scratch; // staged inputs, then stand-ins for missing outputs
    juce::MidiBuffer midi;
};
} // namespace reverb::clap
