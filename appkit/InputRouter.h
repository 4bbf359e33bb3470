#pragma once

// The audio side of the input picker. Writes the effect's inputs from the
// interface's inputs as the wanted choice says, fading a change of choice
// linearly over 20 ms, and keeps the largest level per interface channel
// for the message thread. Fixed arrays only: nothing allocates, locks or
// waits on the audio thread.

#include "appkit/InputSelection.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace quorvane::appkit::standalone_inputs_held
{

class StandaloneInputs::Router
{
public:
    static constexpr int maxChannels = 64;
    static constexpr int rowCount = 3; // first plug-in input, second, every further one

    Router();

    // Device thread, while no block runs: the device's active channels (bit
    // k = interface channel k) and its sample rate. The wanted choice takes
    // effect at once, without a ramp.
    void reset (std::uint64_t activeMask, double sampleRate) noexcept;

    // Message thread: the choice the next blocks fade to.
    void want (const InputSelection& selection) noexcept { selectionWord.store (selection.routingWord()); }
    InputSelection wanted() const noexcept { return InputSelection::fromRoutingWord (selectionWord.load()); }

    // Message thread: the largest level of a channel since the last call.
    float takePeak (int channel) noexcept;

    // Audio thread.
    void pick (const float* const* deviceInputs, int deviceInputCount, float* const* pluginInputs, int pluginInputCount,
               int sampleCount) noexcept;

    // For tests and displays: the applied weight of a channel on a row.
    float gain (int row, int channel) const noexcept { return gains[(size_t)row][(size_t)channel]; }
    int rampRemaining() const noexcept { return rampLeft; }

private:
    using Weights = std::array<std::array<float, maxChannels>, rowCount>;

    void aimAt (const InputSelection& selection) noexcept;
    const float* inputOf (int channel, const float* const* deviceInputs, int deviceInputCount) const noexcept;
    void raisePeaks (const float* const* deviceInputs, int deviceInputCount, int n) noexcept;
    void renderRow (int row, float* destination, const float* const* deviceInputs, int deviceInputCount,
                    int n) noexcept;

    std::array<std::int32_t, maxChannels> channelIndex {};
    std::atomic<std::int32_t> selectionWord { 0 };
    std::array<std::atomic<float>, maxChannels> peaks {};
    Weights gains {};
    Weights targets {};
    InputSelection applied;
    std::int32_t rampLeft = 0;
    float rampStep = 1.0f;
    double rate = 48000.0;
};

} // namespace quorvane::appkit::standalone_inputs_held
