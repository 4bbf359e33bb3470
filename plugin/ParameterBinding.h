#pragma once

#include "engine/EngineParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace reverb::params
{
/** A parameter id and the engine field it feeds. */
struct EngineField
{
    const char* id;
    float quorvane::space::engines::EngineParams::*field;
};

/** The 22 engine settings that a single id feeds; decay and tone come from
    the per-mode rows instead. */
extern const std::array<EngineField, 22> engineFields;

/** False for the preset schema's rows without a parameter ("variant", "duck", "duckon"). */
bool hasParameter (const juce::String& id);

/** Bound raw parameter values: slots 0-21 follow engineFields, 22-25 the
    per-mode decays, 26-29 the per-mode tones. Does not own what it points to. */
struct Pointers
{
    static constexpr int size = 30;
    static constexpr int firstDecay = 22;
    static constexpr int firstTone = 26;

    std::array<const std::atomic<float>*, size> values {};
};

/** Fills the table from the tree, once, after the tree is built. */
void bind (Pointers& table, juce::AudioProcessorValueTreeState& tree);

/** The current engine settings; atomic loads only, callable on any thread. */
quorvane::space::engines::EngineParams snapshot (const Pointers& table) noexcept;

} // namespace reverb::params
