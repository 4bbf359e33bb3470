/*
 * Connects the host's parameters to the engine's settings. bind looks up each id once and keeps
 * pointers to the raw values, so snapshot can copy the current numbers without a search by name.
 * The position in engineFields ties the two together: both functions use the same index for a
 * field and its pointer.
 */
#include "plugin/ParameterBinding.h"

#include "plugin/ParameterLayout.h"

namespace reverb::params
{
// The position picks the table entry and the number picks the engine slot: "predelay" is at
// values[2] but fills p[3].
const std::array<EngineField, 22> engineFields { {
    { "mode", 0 },      { "variant", 1 }, { "predelay", 3 },  { "density", 5 },   { "mod", 6 },      { "lowcut", 7 },
    { "mix", 8 },       { "lpf", 9 },     { "lpfslope", 10 }, { "cutslope", 11 }, { "bass", 12 },    { "width", 15 },
    { "duck", 16 },     { "monoon", 17 }, { "monobass", 18 }, { "deesson", 19 },  { "deesslo", 20 }, { "deesshi", 21 },
    { "deessthr", 22 }, { "cuton", 13 },  { "lpfon", 14 },    { "duckon", 24 },
} };

bool hasParameter (const juce::String& id) { return id != "variant" && id != "duck" && id != "duckon"; }

void bind (Pointers& table, juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < engineFields.size(); ++i)
    {
        const juce::String id (engineFields[i].id);
        // A null pointer makes snapshot skip the field, which then keeps the value EngineParams
        // starts with.
        table.values[i] = hasParameter (id) ? tree.getRawParameterValue (id) : nullptr;
    }

    for (size_t k = 0; k < 4; ++k)
    {
        table.values[Pointers::firstDecay + k] = tree.getRawParameterValue (modeDecays[k].id);
        table.values[Pointers::firstTone + k] = tree.getRawParameterValue (modeTones[k].id);
    }
}

quorvane::space::engines::EngineParams snapshot (const Pointers& table) noexcept
{
    quorvane::space::engines::EngineParams p;

    for (size_t i = 0; i < engineFields.size(); ++i)
        if (const auto* value = table.values[i])
            p[engineFields[i].slot] = value->load (std::memory_order_relaxed);

    // modeIndex gives 0 to 3, so both reads stay inside their blocks of four: index 2 takes the
    // decay from values[24] and the tone from values[28].
    const auto index = (size_t)modeIndex (p.mode);
    if (const auto* decay = table.values[Pointers::firstDecay + index])
        p.decay = decay->load (std::memory_order_relaxed);
    if (const auto* tone = table.values[Pointers::firstTone + index])
        p.tone = tone->load (std::memory_order_relaxed);

    return quorvane::space::engines::EngineParams::sanitised (p);
}

} // namespace reverb::params
