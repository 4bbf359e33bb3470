#include "presets/PresetSchema.h"

namespace reverb
{

namespace
{
using T = PresetFieldType;
using S = HostScale;
using V = ValueText;
using P = TextValue;

// Fixed engine fields: the default is the record's, which no parameter changes.
constexpr HostParameter fixedAt (double recordDefault)
{
    return { -1, "", recordDefault, S::none, 0, V::framework, P::framework };
}
} // namespace

// clang-format off
const std::array<PresetField, presetFieldCount> presetSchema = { {
    // id, section, key, type, decimals, min, max, setup,
    //     { host place, name, default, scale, version hint, value to text, text to value }
    { "mode", "", "mode", T::Mode, 0, 0, 3, false,
        { 0, "Mode", 0, S::steps, 1, V::framework, P::framework } },
    { "decayplate", "", "plate_decay_s", T::Decimal, 3, 0.6, 10, false,
        { 1, "Plate decay", 2, S::logarithmic, 2, V::seconds, P::plainNumber } },
    { "decayhall", "", "hall_decay_s", T::Decimal, 3, 1, 10, false,
        { 2, "Hall decay", 3.5, S::logarithmic, 2, V::seconds, P::plainNumber } },
    { "decayambience", "", "ambience_decay_s", T::Decimal, 3, 0.25, 3, false,
        { 3, "Ambience decay", 0.8, S::logarithmic, 2, V::seconds, P::plainNumber } },
    { "decayroom", "", "room_decay_s", T::Decimal, 3, 0.25, 4, false,
        { 4, "Room decay", 1.3, S::logarithmic, 2, V::seconds, P::plainNumber } },
    { "predelay", "", "predelay_ms", T::Decimal, 1, 0, 100, false,
        { 5, "Pre-delay", 10, S::linear, 1, V::milliseconds, P::framework } },
    { "toneplate", "", "plate_tone_hz", T::Decimal, 1, 1500, 20000, false,
        { 6, "Plate tone", 5000, S::logarithmic, 2, V::toneOrOff, P::tone } },
    { "tonehall", "", "hall_tone_hz", T::Decimal, 1, 1800, 5400, false,
        { 7, "Hall tone", 5000, S::logarithmic, 2, V::tone, P::tone } },
    { "toneambience", "", "ambience_tone_hz", T::Decimal, 1, 1800, 11000, false,
        { 8, "Ambience tone", 5000, S::logarithmic, 2, V::tone, P::tone } },
    { "toneroom", "", "room_tone_hz", T::Decimal, 1, 1850, 20000, false,
        { 9, "Room tone", 5000, S::logarithmic, 2, V::tone, P::tone } },
    { "bass", "", "bass_decay", T::Decimal, 2, 0.5, 2, false,
        { 19, "Bass decay", 1, S::logarithmic, 1, V::multiplier, P::multiplier } },
    { "mix", "", "mix_pct", T::Decimal, 1, 0, 100, false,
        { 13, "Mix", 30, S::linear, 1, V::percent, P::framework } },
    { "width", "", "width_pct", T::Decimal, 1, 0, 100, false,
        { 20, "Width", 100, S::linear, 1, V::percent, P::framework } },
    { "cuton", "low_cut", "on", T::Bool, 0, 0, 1, false,
        { 14, "Low cut on", 1, S::steps, 1, V::framework, P::framework } },
    { "lowcut", "low_cut", "hz", T::Decimal, 1, 20, 1000, false,
        { 12, "Low cut", 150, S::logarithmic, 1, V::hertz, P::framework } },
    { "cutslope", "low_cut", "slope_db_oct", T::Slope, 0, 0, 2, false,
        { 18, "Low cut slope", 1, S::steps, 1, V::framework, P::framework } },
    { "lpfon", "low_pass", "on", T::Bool, 0, 0, 1, false,
        { 15, "Low-pass on", 0, S::steps, 1, V::framework, P::framework } },
    { "lpf", "low_pass", "hz", T::Decimal, 1, 500, 20000, false,
        { 16, "Low-pass", 8000, S::logarithmic, 1, V::kilohertz, P::tone } },
    { "lpfslope", "low_pass", "slope_db_oct", T::Slope, 0, 0, 2, false,
        { 17, "Low-pass slope", 0, S::steps, 1, V::framework, P::framework } },
    { "monoon", "bass_mono", "on", T::Bool, 0, 0, 1, false,
        { 21, "Bass mono", 0, S::steps, 1, V::framework, P::framework } },
    { "monobass", "bass_mono", "below_hz", T::Decimal, 1, 40, 300, false,
        { 22, "Bass mono below", 120, S::logarithmic, 1, V::hertz, P::plainNumber } },
    { "deesson", "deesser", "on", T::Bool, 0, 0, 1, false,
        { 23, "De-ess", 0, S::steps, 1, V::framework, P::framework } },
    { "deesslo", "deesser", "low_hz", T::Decimal, 1, 2000, 12000, false,
        { 24, "De-ess low", 5000, S::logarithmic, 1, V::deess, P::deess } },
    { "deesshi", "deesser", "high_hz", T::Decimal, 1, 3000, 16000, false,
        { 25, "De-ess high", 9000, S::logarithmic, 1, V::deess, P::deess } },
    { "deessthr", "deesser", "threshold_db", T::Decimal, 1, -60, 0, false,
        { 26, "De-ess threshold", -45, S::linear, 1, V::decibels, P::framework } },
    { "duckon", "ducking", "on", T::Bool, 0, 0, 1, false, fixedAt (0) },
    { "duck", "ducking", "depth_pct", T::Decimal, 1, 0, 100, false, fixedAt (0) },
    { "variant", "setup", "voice", T::Voice, 0, 0, 3, true, fixedAt (3) },
    { "density", "setup", "density_pct", T::Decimal, 1, 0, 125, true,
        { 10, "Density", 100, S::linear, 1, V::percent, P::framework } },
    { "mod", "setup", "mod_pct", T::Decimal, 1, 0, 200, true,
        { 11, "Mod", 100, S::linear, 1, V::percent, P::framework } },
} };
// clang-format on

const std::array<std::string_view, 6> presetSections = { "low_cut", "low_pass", "bass_mono",
                                                         "deesser", "ducking",  "setup" };
const std::array<std::string_view, 4> presetModeWords = { "PLATE", "HALL", "AMBIENCE", "ROOM" };
const std::array<int64_t, 3> presetSlopes = { 6, 12, 24 };
const std::array<std::string_view, 4> presetVoiceWords = { "B", "B + onset", "B + motion", "B + both" };
const std::array<std::string_view, 4> modeNames = { "Plate", "Hall", "Ambience", "Room" };
const std::array<std::string_view, 3> slopeNames = { "6 dB/oct", "12 dB/oct", "24 dB/oct" };

const std::array<LegacyField, 2> legacyFields = { {
    { "decay", "decay_s", presetRow::firstDecay, 0.25, 10, 2 },
    { "tone", "tone_hz", presetRow::firstTone, 1000, 20000, 5000 },
} };

int presetFieldIndex (std::string_view id)
{
    for (int i = 0; i < presetFieldCount; ++i)
        if (presetSchema[static_cast<size_t> (i)].id == id)
            return i;
    return -1;
}

int hostParameterRow (int place)
{
    if (place < 0)
        return -1;
    for (int i = 0; i < presetFieldCount; ++i)
        if (presetSchema[static_cast<size_t> (i)].host.place == place)
            return i;
    return -1;
}

int modeIndexOf (double m) noexcept
{
    if (m >= 2.5)
        return 3;
    if (m >= 1.5)
        return 2;
    if (m >= 0.5)
        return 1;
    return 0;
}

} // namespace reverb
