// Every fact a host session, a state block or a preset file depends on, written
// out by hand: ids, order, kinds, ranges, defaults, version hints, the preset
// file's rows and the engine field each parameter feeds. The code derives them
// from one table; these copies catch a row that moves.

#include "plugin/ChoiceParameter.h"
#include "plugin/ParameterBinding.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ReverbProcessor.h"
#include "presets/PresetSchema.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quorvane::space::engines::EngineParams;
using reverb::ReverbProcessor;

enum class Kind
{
    choice,
    toggle,
    linear, // interval 0.1, skew 1
    logarithmic
};

struct HostRow
{
    const char* id;
    Kind kind;
    float min, max, defaultValue;
    int versionHint;
};

// The layout, in the host's order.
const HostRow hostRows[] = {
    { "mode", Kind::choice, 0, 3, 0, 1 },
    { "decayplate", Kind::logarithmic, 0.6f, 10, 2, 2 },
    { "decayhall", Kind::logarithmic, 1, 10, 3.5f, 2 },
    { "decayambience", Kind::logarithmic, 0.25f, 3, 0.8f, 2 },
    { "decayroom", Kind::logarithmic, 0.25f, 4, 1.3f, 2 },
    { "predelay", Kind::linear, 0, 100, 10, 1 },
    { "toneplate", Kind::logarithmic, 1500, 20000, 5000, 2 },
    { "tonehall", Kind::logarithmic, 1800, 5400, 5000, 2 },
    { "toneambience", Kind::logarithmic, 1800, 11000, 5000, 2 },
    { "toneroom", Kind::logarithmic, 1850, 20000, 5000, 2 },
    { "density", Kind::linear, 0, 125, 100, 1 },
    { "mod", Kind::linear, 0, 200, 100, 1 },
    { "lowcut", Kind::logarithmic, 20, 1000, 150, 1 },
    { "mix", Kind::linear, 0, 100, 30, 1 },
    { "cuton", Kind::toggle, 0, 1, 1, 1 },
    { "lpfon", Kind::toggle, 0, 1, 0, 1 },
    { "lpf", Kind::logarithmic, 500, 20000, 8000, 1 },
    { "lpfslope", Kind::choice, 0, 2, 0, 1 },
    { "cutslope", Kind::choice, 0, 2, 1, 1 },
    { "bass", Kind::logarithmic, 0.5f, 2, 1, 1 },
    { "width", Kind::linear, 0, 100, 100, 1 },
    { "monoon", Kind::toggle, 0, 1, 0, 1 },
    { "monobass", Kind::logarithmic, 40, 300, 120, 1 },
    { "deesson", Kind::toggle, 0, 1, 0, 1 },
    { "deesslo", Kind::logarithmic, 2000, 12000, 5000, 1 },
    { "deesshi", Kind::logarithmic, 3000, 16000, 9000, 1 },
    { "deessthr", Kind::linear, -60, 0, -45, 1 },
};

void expectKind (const juce::NormalisableRange<float>& range, Kind kind, const char* id)
{
    const float middle = range.convertFrom0to1 (0.5f);
    switch (kind)
    {
        case Kind::choice:
        case Kind::toggle: EXPECT_EQ (range.interval, 1.0f) << id; break;
        case Kind::linear:
            EXPECT_FLOAT_EQ (range.interval, 0.1f) << id;
            EXPECT_EQ (range.skew, 1.0f) << id;
            EXPECT_NEAR (middle, (range.start + range.end) / 2, 0.05f) << id;
            break;
        case Kind::logarithmic:
            EXPECT_NEAR (middle, std::sqrt (range.start * range.end), 1e-4f * range.end) << id;
            break;
    }
}

TEST (ParameterFacts, LayoutKeepsEveryIdKindRangeDefaultAndHintInOrder)
{
    ReverbProcessor p;
    const auto& list = p.getParameters();
    ASSERT_EQ (list.size(), (int)std::size (hostRows) + 1);

    for (size_t i = 0; i < std::size (hostRows); ++i)
    {
        const HostRow& row = hostRows[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (list[(int)i]);
        ASSERT_NE (param, nullptr) << i;
        EXPECT_EQ (param->getParameterID(), row.id) << i;
        EXPECT_EQ (param->getVersionHint(), row.versionHint) << row.id;

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, row.min) << row.id;
        EXPECT_EQ (range.end, row.max) << row.id;
        expectKind (range, row.kind, row.id);
        EXPECT_EQ (param->getDefaultValue(), range.convertTo0to1 (row.defaultValue)) << row.id;
        EXPECT_EQ (p.parameters.getRawParameterValue (row.id)->load(), row.defaultValue) << row.id;

        const bool isChoice = dynamic_cast<reverb::params::ChoiceParameter*> (param) != nullptr;
        const bool isToggle = dynamic_cast<juce::AudioParameterBool*> (param) != nullptr;
        EXPECT_EQ (isChoice, row.kind == Kind::choice) << row.id;
        EXPECT_EQ (isToggle, row.kind == Kind::toggle) << row.id;
    }
}

struct SchemaRow
{
    const char* id;
    const char* section;
    const char* key;
    reverb::PresetFieldType type;
    int decimals;
    double min, max;
    bool setup, applies;
};

using T = reverb::PresetFieldType;

// The preset file's rows, in file order.
const SchemaRow schemaRows[] = {
    { "mode", "", "mode", T::Mode, 0, 0, 3, false, true },
    { "decayplate", "", "plate_decay_s", T::Decimal, 3, 0.6, 10, false, true },
    { "decayhall", "", "hall_decay_s", T::Decimal, 3, 1, 10, false, true },
    { "decayambience", "", "ambience_decay_s", T::Decimal, 3, 0.25, 3, false, true },
    { "decayroom", "", "room_decay_s", T::Decimal, 3, 0.25, 4, false, true },
    { "predelay", "", "predelay_ms", T::Decimal, 1, 0, 100, false, true },
    { "toneplate", "", "plate_tone_hz", T::Decimal, 1, 1500, 20000, false, true },
    { "tonehall", "", "hall_tone_hz", T::Decimal, 1, 1800, 5400, false, true },
    { "toneambience", "", "ambience_tone_hz", T::Decimal, 1, 1800, 11000, false, true },
    { "toneroom", "", "room_tone_hz", T::Decimal, 1, 1850, 20000, false, true },
    { "bass", "", "bass_decay", T::Decimal, 2, 0.5, 2, false, true },
    { "mix", "", "mix_pct", T::Decimal, 1, 0, 100, false, true },
    { "width", "", "width_pct", T::Decimal, 1, 0, 100, false, true },
    { "cuton", "low_cut", "on", T::Bool, 0, 0, 1, false, true },
    { "lowcut", "low_cut", "hz", T::Decimal, 1, 20, 1000, false, true },
    { "cutslope", "low_cut", "slope_db_oct", T::Slope, 0, 0, 2, false, true },
    { "lpfon", "low_pass", "on", T::Bool, 0, 0, 1, false, true },
    { "lpf", "low_pass", "hz", T::Decimal, 1, 500, 20000, false, true },
    { "lpfslope", "low_pass", "slope_db_oct", T::Slope, 0, 0, 2, false, true },
    { "monoon", "bass_mono", "on", T::Bool, 0, 0, 1, false, true },
    { "monobass", "bass_mono", "below_hz", T::Decimal, 1, 40, 300, false, true },
    { "deesson", "deesser", "on", T::Bool, 0, 0, 1, false, true },
    { "deesslo", "deesser", "low_hz", T::Decimal, 1, 2000, 12000, false, true },
    { "deesshi", "deesser", "high_hz", T::Decimal, 1, 3000, 16000, false, true },
    { "deessthr", "deesser", "threshold_db", T::Decimal, 1, -60, 0, false, true },
    { "duckon", "ducking", "on", T::Bool, 0, 0, 1, false, false },
    { "duck", "ducking", "depth_pct", T::Decimal, 1, 0, 100, false, false },
    { "variant", "setup", "voice", T::Voice, 0, 0, 3, true, false },
    { "density", "setup", "density_pct", T::Decimal, 1, 0, 125, true, true },
    { "mod", "setup", "mod_pct", T::Decimal, 1, 0, 200, true, true },
};

TEST (ParameterFacts, PresetSchemaKeepsEveryRowInFileOrder)
{
    ASSERT_EQ (reverb::presetSchema.size(), std::size (schemaRows));
    for (size_t i = 0; i < std::size (schemaRows); ++i)
    {
        const SchemaRow& want = schemaRows[i];
        const reverb::PresetField& row = reverb::presetSchema[i];
        EXPECT_EQ (row.id, want.id) << i;
        EXPECT_EQ (row.section, want.section) << want.id;
        EXPECT_EQ (row.key, want.key) << want.id;
        EXPECT_EQ (row.type, want.type) << want.id;
        EXPECT_EQ (row.decimals, want.decimals) << want.id;
        EXPECT_EQ (row.min, want.min) << want.id;
        EXPECT_EQ (row.max, want.max) << want.id;
        EXPECT_EQ (row.setup, want.setup) << want.id;
        EXPECT_EQ (row.applies(), want.applies) << want.id;
        EXPECT_EQ (reverb::params::hasParameter (want.id), want.applies) << want.id;
    }
}

TEST (ParameterFacts, PresetRangesAreTheHostRanges)
{
    ReverbProcessor p;
    for (const auto& row : reverb::presetSchema)
    {
        const juce::String id (std::string (row.id).c_str());
        auto* param = p.parameters.getParameter (id);
        ASSERT_EQ (param != nullptr, row.applies()) << id;
        if (param == nullptr)
            continue;
        EXPECT_EQ (param->getNormalisableRange().start, (float)row.min) << id;
        EXPECT_EQ (param->getNormalisableRange().end, (float)row.max) << id;
    }
}

TEST (ParameterFacts, PerModeAndLegacyRowsKeepTheirValues)
{
    using reverb::params::ModeRow;
    const ModeRow decays[] = {
        { "decayplate", "Plate decay", "plate_decay_s", 0.6f, 10.0f, 2.0f },
        { "decayhall", "Hall decay", "hall_decay_s", 1.0f, 10.0f, 3.5f },
        { "decayambience", "Ambience decay", "ambience_decay_s", 0.25f, 3.0f, 0.8f },
        { "decayroom", "Room decay", "room_decay_s", 0.25f, 4.0f, 1.3f },
    };
    const ModeRow tones[] = {
        { "toneplate", "Plate tone", "plate_tone_hz", 1500.0f, 20000.0f, 5000.0f },
        { "tonehall", "Hall tone", "hall_tone_hz", 1800.0f, 5400.0f, 5000.0f },
        { "toneambience", "Ambience tone", "ambience_tone_hz", 1800.0f, 11000.0f, 5000.0f },
        { "toneroom", "Room tone", "room_tone_hz", 1850.0f, 20000.0f, 5000.0f },
    };
    auto same = [] (const ModeRow& a, const ModeRow& b) {
        EXPECT_STREQ (a.id, b.id);
        EXPECT_STREQ (a.name, b.name) << b.id;
        EXPECT_STREQ (a.tomlKey, b.tomlKey) << b.id;
        EXPECT_EQ (a.min, b.min) << b.id;
        EXPECT_EQ (a.max, b.max) << b.id;
        EXPECT_EQ (a.defaultValue, b.defaultValue) << b.id;
    };
    for (size_t k = 0; k < 4; ++k)
    {
        same (reverb::params::modeDecays[k], decays[k]);
        same (reverb::params::modeTones[k], tones[k]);
    }

    const auto& legacy = reverb::params::legacyRows;
    EXPECT_EQ (legacy[0].perMode, &reverb::params::modeDecays);
    EXPECT_STREQ (legacy[0].id, "decay");
    EXPECT_STREQ (legacy[0].tomlKey, "decay_s");
    EXPECT_EQ (legacy[0].min, 0.25f);
    EXPECT_EQ (legacy[0].max, 10.0f);
    EXPECT_EQ (legacy[0].defaultValue, 2.0f);
    EXPECT_EQ (legacy[1].perMode, &reverb::params::modeTones);
    EXPECT_STREQ (legacy[1].id, "tone");
    EXPECT_STREQ (legacy[1].tomlKey, "tone_hz");
    EXPECT_EQ (legacy[1].min, 1000.0f);
    EXPECT_EQ (legacy[1].max, 20000.0f);
    EXPECT_EQ (legacy[1].defaultValue, 5000.0f);
}

struct Feed
{
    const char* id;
    float EngineParams::*field;
};

// The engine field each single parameter feeds; decay and tone follow the mode.
const Feed feeds[] = {
    { "mode", &EngineParams::mode },         { "predelay", &EngineParams::predelay },
    { "density", &EngineParams::density },   { "mod", &EngineParams::mod },
    { "lowcut", &EngineParams::lowcut },     { "mix", &EngineParams::mix },
    { "lpf", &EngineParams::lpf },           { "lpfslope", &EngineParams::lpfslope },
    { "cutslope", &EngineParams::cutslope }, { "bass", &EngineParams::bass },
    { "cuton", &EngineParams::cuton },       { "lpfon", &EngineParams::lpfon },
    { "width", &EngineParams::width },       { "monoon", &EngineParams::monoon },
    { "monobass", &EngineParams::monobass }, { "deesson", &EngineParams::deesson },
    { "deesslo", &EngineParams::deesslo },   { "deesshi", &EngineParams::deesshi },
    { "deessthr", &EngineParams::deessthr },
};

TEST (ParameterFacts, EachParameterFeedsItsEngineField)
{
    ReverbProcessor p;
    reverb::params::Pointers table;
    reverb::params::bind (table, p.parameters);

    // A value no default has, raw-written, must show in exactly one field.
    constexpr float marker = 77.25f;
    for (const Feed& feed : feeds)
    {
        auto* raw = p.parameters.getRawParameterValue (feed.id);
        ASSERT_NE (raw, nullptr) << feed.id;
        const float before = raw->load();
        raw->store (marker);

        EngineParams s = reverb::params::snapshot (table);
        const EngineParams defaults = reverb::params::snapshot (reverb::params::Pointers {});
        for (int slot = 0; slot < EngineParams::numFields; ++slot)
        {
            const bool fed = &(s.*feed.field) == &s[slot];
            if (fed)
            {
                EXPECT_EQ (s[slot], marker) << feed.id;
            }
            else if (slot != 2 && slot != 4) // decay and tone follow the mode
            {
                EXPECT_EQ (s[slot], defaults[slot]) << feed.id << " reached slot " << slot;
            }
        }
        raw->store (before);
    }

    for (size_t k = 0; k < 4; ++k)
    {
        p.parameters.getRawParameterValue ("mode")->store ((float)k);
        p.parameters.getRawParameterValue (reverb::params::modeDecays[k].id)->store (marker);
        p.parameters.getRawParameterValue (reverb::params::modeTones[k].id)->store (marker + 1);
        const EngineParams s = reverb::params::snapshot (table);
        EXPECT_EQ (s.decay, marker) << k;
        EXPECT_EQ (s.tone, marker + 1) << k;
        EXPECT_EQ (s.variant, 3.0f);
        EXPECT_EQ (s.duck, 0.0f);
        EXPECT_EQ (s.duckon, 0.0f);
        EXPECT_EQ (s.deessrange, 12.0f);
    }
}
} // namespace
