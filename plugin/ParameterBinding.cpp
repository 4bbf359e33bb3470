#include "plugin/ParameterBinding.h"

#include "plugin/ParameterLayout.h"
#include "presets/PresetSchema.h"

namespace reverb::params
{
using quorvane::space::engines::EngineParams;

// Each engine field is fed by the parameter of its own name.
const std::array<EngineField, 22> engineFields { {
    { "mode", &EngineParams::mode },         { "variant", &EngineParams::variant },
    { "predelay", &EngineParams::predelay }, { "density", &EngineParams::density },
    { "mod", &EngineParams::mod },           { "lowcut", &EngineParams::lowcut },
    { "mix", &EngineParams::mix },           { "lpf", &EngineParams::lpf },
    { "lpfslope", &EngineParams::lpfslope }, { "cutslope", &EngineParams::cutslope },
    { "bass", &EngineParams::bass },         { "width", &EngineParams::width },
    { "duck", &EngineParams::duck },         { "monoon", &EngineParams::monoon },
    { "monobass", &EngineParams::monobass }, { "deesson", &EngineParams::deesson },
    { "deesslo", &EngineParams::deesslo },   { "deesshi", &EngineParams::deesshi },
    { "deessthr", &EngineParams::deessthr }, { "cuton", &EngineParams::cuton },
    { "lpfon", &EngineParams::lpfon },       { "duckon", &EngineParams::duckon },
} };

bool hasParameter (const juce::String& id)
{
    const int row = presetFieldIndex (id.toStdString());
    return row < 0 || presetSchema[(size_t)row].applies();
}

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

EngineParams snapshot (const Pointers& table) noexcept
{
    EngineParams p;

    for (size_t i = 0; i < engineFields.size(); ++i)
        if (const auto* value = table.values[i])
            p.*engineFields[i].field = value->load (std::memory_order_relaxed);

    const auto index = (size_t)modeIndexOf (p.mode);
    if (const auto* decay = table.values[Pointers::firstDecay + index])
        p.decay = decay->load (std::memory_order_relaxed);
    if (const auto* tone = table.values[Pointers::firstTone + index])
        p.tone = tone->load (std::memory_order_relaxed);

    return EngineParams::sanitised (p);
}

} // namespace reverb::params
