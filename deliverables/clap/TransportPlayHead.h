#pragma once

#include "deliverables/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace reverb::clap
{
// The host's transport as the processor's play head. Updated on the audio
// thread before each rendered piece of a block; a block without transport
// gives no position.
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    void setSampleRate (double rate) noexcept { sampleRate = rate > 0 ? rate : 48000.0; }

    // The block's transport (null: none), at the block's first sample.
    void startBlock (const clap_event_transport* transport) noexcept;
    // A transport event at the given offset into the block.
    void update (const clap_event_transport& transport, uint32_t offset) noexcept;
    // The position for the piece of the block that starts at offset.
    void moveTo (uint32_t offset) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    bool known = false;
    clap_event_transport last {};
    uint32_t lastOffset = 0;
    PositionInfo position;
    double sampleRate = 48000.0;
};
} // namespace reverb::clap
