#pragma once

// One choice of interface inputs for the effect's stereo input. Channels
// count from 0 here and from 1 in the text form and the labels.

#include "appkit/StandaloneInputs.h"

#include <cstdint>
#include <optional>

namespace quorvane::appkit::standalone_inputs_held
{

struct StandaloneInputs::InputSelection
{
    enum Kind : std::uint8_t
    {
        single = 0, // one input on both sides
        summed = 1, // two inputs, their mono sum on both sides
        pair = 2    // first input left, second right
    };

    std::uint8_t kind = single;
    std::int32_t first = 0;
    std::int32_t second = 0; // 0 for a single input

    static InputSelection one (int channel) noexcept { return { single, channel, 0 }; }

    // "3", "1+2", "1/2".
    juce::String toText() const;

    // The text form back; nothing for anything else (empty, 0, 65, 001, a
    // sign, letters, spaces).
    static std::optional<InputSelection> parse (const juce::String& text);

    // "IN 3", "IN 1 + IN 2", "IN 1, IN 2".
    juce::String label() const;

    // kind << 16 | first << 8 | second, channels clamped to 0..63: the one
    // 32-bit value that carries a choice to the audio thread.
    std::int32_t routingWord() const noexcept;
    static InputSelection fromRoutingWord (std::int32_t word) noexcept;

    // The choice as it can play with these active channels (bit k =
    // channel k): kept when its inputs are active, else the lowest active
    // inputs of the same kind, else the lowest active input alone.
    InputSelection validatedAgainst (std::uint64_t activeMask) const noexcept;

    bool operator== (const InputSelection& other) const noexcept
    {
        return kind == other.kind && first == other.first && second == other.second;
    }
    bool operator!= (const InputSelection& other) const noexcept { return ! (*this == other); }
};

} // namespace quorvane::appkit::standalone_inputs_held
