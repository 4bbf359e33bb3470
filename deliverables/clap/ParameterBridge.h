#pragma once

#include "deliverables/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace reverb::clap
{
// The processor's parameters as the host sees them: stable ids, infos, values
// in the host's domain, texts through the parameters' own text functions, host
// events applied to the processor, and the processor's own gestures and edits
// queued for the host.
//
// Host values: a stepped parameter (choice, switch, bypass) counts its steps
// 0, 1, ..., n - 1; a continuous one is its normalised value 0..1, so that a
// host's knob and automation line follow the parameter's own curve.
class ParameterBridge final : private juce::AudioProcessorListener
{
public:
    explicit ParameterBridge (juce::AudioProcessor& processor);
    ~ParameterBridge() override;

    uint32_t count() const noexcept { return (uint32_t)entries.size(); }
    bool info (uint32_t index, clap_param_info& out) const;
    bool value (clap_id id, double& out) const;
    bool valueToText (clap_id id, double value, char* buffer, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& out) const;

    // Applies a parameter-value event of the host; other events are ignored.
    void applyHostEvent (const clap_event_header& event);

    // Hands the queued processor-side gestures and edits to the host. On the
    // audio thread (mayWait false) a busy queue is left for the next call.
    void drainTo (const clap_output_events* out, bool mayWait);

    // Called when a processor-side change is queued outside the host's
    // processing, so that the host flushes soon.
    std::function<void()> onFlushNeeded;

    // Called, on any thread, when the processor says that state beyond its
    // parameters changed.
    std::function<void()> onStateChanged;

    // Marks the calling thread as inside process or flush: changes made there
    // reach the host at the end of the call without a flush request.
    struct ProcessingScope
    {
        ProcessingScope();
        ~ProcessingScope();
    };

    // Processor-side changes on the calling thread are not sent back to the
    // host while one exists (the host's own values, a restored state).
    struct QuietScope
    {
        QuietScope();
        ~QuietScope();
    };

    static constexpr uint32_t stableId (const char* text) noexcept
    {
        uint32_t hash = 2166136261u; // 32-bit FNV-1a

        for (; *text != 0; ++text)
            hash = (hash ^ (uint8_t)*text) * 16777619u;

        return hash;
    }

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        clap_id id = CLAP_INVALID_ID;
        int steps = 0; // 0: continuous
        bool bypass = false;
    };

    struct Pending
    {
        enum class Kind : uint8_t
        {
            begin,
            value,
            end
        };
        Kind kind;
        uint32_t index;
    };

    const Entry* find (clap_id id) const noexcept;
    static double toHost (const Entry&, double normalised) noexcept;
    static float toNormalised (const Entry&, double hostValue) noexcept;

    void queue (Pending::Kind kind, int index);
    bool push (const clap_output_events* out, Pending::Kind kind, const Entry& entry);
    void resendAll (const clap_output_events* out);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    juce::AudioProcessor& processor;
    std::vector<Entry> entries;                     // host order = processor order
    std::vector<std::pair<clap_id, uint32_t>> byId; // sorted by id

    // Written by any thread that changes parameters, read by process or flush.
    static constexpr size_t queueSize = 1024;
    std::array<Pending, queueSize> ring {};
    size_t ringStart = 0, ringCount = 0;
    bool overflowed = false;
    std::atomic_flag ringLock = ATOMIC_FLAG_INIT;

    std::vector<uint8_t> gestureOpen; // what the host has been told, per entry
};
} // namespace reverb::clap
