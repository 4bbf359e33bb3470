/*
 * Holds the table that drives preset reading, writing and comparing, with the word and slope lists
 * its index-valued rows refer to. The codec walks the rows in order and uses fixed row numbers for
 * mode, decay and tone, so the arrays here and the constants in the header must be changed
 * together. Two lookup functions turn an id into a row and a mode value into an index.
 */
#include "presets/PresetSchema.h"

namespace reverb
{

namespace
{
using T = PresetFieldType;
} // namespace

// Rows 1 to 4 and 6 to 9 must keep the mode order plate, hall, ambience, room: the codec reaches
// them as first row plus mode index, so the hall tone is row 6 + 1 = 7.
const std::array<PresetField, presetFieldCount> presetSchema = { {
    { "mode", "", "mode", T::Mode, 0, 0, 3, false },
    { "decayplate", "", "plate_decay_s", T::Decimal, 3, 0.6, 10, false },
    { "decayhall", "", "hall_decay_s", T::Decimal, 3, 1, 10, false },
    { "decayambience", "", "ambience_decay_s", T::Decimal, 3, 0.25, 3, false },
    { "decayroom", "", "room_decay_s", T::Decimal, 3, 0.25, 4, false },
    { "predelay", "", "predelay_ms", T::Decimal, 1, 0, 100, false },
    { "toneplate", "", "plate_tone_hz", T::Decimal, 1, 1500, 20000, false },
    { "tonehall", "", "hall_tone_hz", T::Decimal, 1, 1800, 5400, false },
    { "toneambience", "", "ambience_tone_hz", T::Decimal, 1, 1800, 11000, false },
    { "toneroom", "", "room_tone_hz", T::Decimal, 1, 1850, 20000, false },
    { "bass", "", "bass_decay", T::Decimal, 2, 0.5, 2, false },
    { "mix", "", "mix_pct", T::Decimal, 1, 0, 100, false },
    { "width", "", "width_pct", T::Decimal, 1, 0, 100, false },
    { "cuton", "low_cut", "on", T::Bool, 0, 0, 1, false },
    { "lowcut", "low_cut", "hz", T::Decimal, 1, 20, 1000, false },
    { "cutslope", "low_cut", "slope_db_oct", T::Slope, 0, 0, 2, false },
    { "lpfon", "low_pass", "on", T::Bool, 0, 0, 1, false },
    { "lpf", "low_pass", "hz", T::Decimal, 1, 500, 20000, false },
    { "lpfslope", "low_pass", "slope_db_oct", T::Slope, 0, 0, 2, false },
    { "monoon", "bass_mono", "on", T::Bool, 0, 0, 1, false },
    { "monobass", "bass_mono", "below_hz", T::Decimal, 1, 40, 300, false },
    { "deesson", "deesser", "on", T::Bool, 0, 0, 1, false },
    { "deesslo", "deesser", "low_hz", T::Decimal, 1, 2000, 12000, false },
    { "deesshi", "deesser", "high_hz", T::Decimal, 1, 3000, 16000, false },
    { "deessthr", "deesser", "threshold_db", T::Decimal, 1, -60, 0, false },
    { "duckon", "ducking", "on", T::Bool, 0, 0, 1, false },
    { "duck", "ducking", "depth_pct", T::Decimal, 1, 0, 100, false },
    { "variant", "setup", "voice", T::Voice, 0, 0, 3, true },
    { "density", "setup", "density_pct", T::Decimal, 1, 0, 125, true },
    { "mod", "setup", "mod_pct", T::Decimal, 1, 0, 200, true },
} };

const std::array<std::string_view, 6> presetSections = { "low_cut", "low_pass", "bass_mono",
                                                         "deesser", "ducking",  "setup" };
const std::array<std::string_view, 4> presetModeWords = { "PLATE", "HALL", "AMBIENCE", "ROOM" };
// Keep ascending: the decoder takes the first and last entries as the allowed range.
const std::array<int64_t, 3> presetSlopes = { 6, 12, 24 };
const std::array<std::string_view, 4> presetVoiceWords = { "B", "B + onset", "B + motion", "B + both" };

// With both duck rows excluded, the ducking section has no rows left to decode.
bool PresetField::applies() const { return id != "variant" && id != "duck" && id != "duckon"; }

int presetFieldIndex (std::string_view id)
{
    for (int i = 0; i < presetFieldCount; ++i)
        if (presetSchema[static_cast<size_t> (i)].id == id)
            return i;
    return -1;
}

// Rounds to the nearest index with halves going up, and confines the rest: 1.5 gives 2, 7 gives 3,
// -1 and NaN give 0.
int modeIndexOf (double m)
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
