#include "presets/PresetCodec.h"
#include "presets/toml/Reader.h"
#include "presets/toml/Writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace reverb;
using namespace reverb::toml;
using namespace reverb::presets;

namespace
{

// The id must exist in the schema. An unknown one gives index -1, which the cast would turn into a
// huge index.
const PresetField& row (std::string_view id) { return presetSchema[static_cast<size_t> (presetFieldIndex (id))]; }

std::optional<double> value (const PresetRecord& r, std::string_view id)
{
    return r.values[static_cast<size_t> (presetFieldIndex (id))];
}

// Stores the number as it is, without rounding or clamping, so tests can plant NaN or values
// outside a row's range.
void set (PresetRecord& r, std::string_view id, double v) { r.values[static_cast<size_t> (presetFieldIndex (id))] = v; }

// A record as the workspace saves it: every row that has a parameter.
PresetRecord fullRecord()
{
    PresetRecord r;
    r.name = "My Hall";
    // Choices are held as step numbers, not as their written values: mode 1 is written as "HALL",
    // cutslope 1 as 12 and lpfslope 0 as 6. Switches are 0 or 1. The 27 rows here are the ones for
    // which applies() holds.
    const std::pair<const char*, double> values[] = {
        { "mode", 1 },
        { "decayplate", 1.6 },
        { "decayhall", 3.5 },
        { "decayambience", 0.8 },
        { "decayroom", 1.3 },
        { "predelay", 10 },
        { "toneplate", 5000 },
        { "tonehall", 2800 },
        { "toneambience", 5000 },
        { "toneroom", 5000 },
        { "bass", 1 },
        { "mix", 30 },
        { "width", 100 },
        { "cuton", 1 },
        { "lowcut", 150 },
        { "cutslope", 1 },
        { "lpfon", 0 },
        { "lpf", 8000 },
        { "lpfslope", 0 },
        { "monoon", 0 },
        { "monobass", 120 },
        { "deesson", 0 },
        { "deesslo", 5000 },
        { "deesshi", 9000 },
        { "deessthr", -45 },
        { "density", 100 },
        { "mod", 100 },
    };
    for (const auto& [id, v] : values)
        set (r, id, v);
    return r;
}

const char* const fullText = "name = \"My Hall\"\n"
                             "mode = \"HALL\"\n"
                             "plate_decay_s = 1.600\n"
                             "hall_decay_s = 3.500\n"
                             "ambience_decay_s = 0.800\n"
                             "room_decay_s = 1.300\n"
                             "predelay_ms = 10.0\n"
                             "plate_tone_hz = 5000.0\n"
                             "hall_tone_hz = 2800.0\n"
                             "ambience_tone_hz = 5000.0\n"
                             "room_tone_hz = 5000.0\n"
                             "bass_decay = 1.00\n"
                             "mix_pct = 30.0\n"
                             "width_pct = 100.0\n"
                             "\n[low_cut]\non = true\nhz = 150.0\nslope_db_oct = 12\n"
                             "\n[low_pass]\non = false\nhz = 8000.0\nslope_db_oct = 6\n"
                             "\n[bass_mono]\non = false\nbelow_hz = 120.0\n"
                             "\n[deesser]\non = false\nlow_hz = 5000.0\nhigh_hz = 9000.0\nthreshold_db = -45.0\n"
                             "\n[setup]\ndensity_pct = 100.0\nmod_pct = 100.0\n";

// Gives the text of the first error, or "decoded", so that one string comparison covers success
// and failure.
std::string firstError (std::string_view text, bool lenient)
{
    const PresetResult r = parsePreset (text, lenient);
    return r.ok() ? "decoded" : errorText (r.errors);
}

} // namespace

TEST (PresetSchema, RowsAndTables)
{
    EXPECT_EQ (presetSchema.size(), 30u);
    int applying = 0;
    for (const PresetField& f : presetSchema)
        applying += f.applies();
    // The 3 rows of 30 that do not apply are the ones checked by name below; they never reach a
    // preset file.
    EXPECT_EQ (applying, 27);
    EXPECT_FALSE (row ("variant").applies());
    EXPECT_FALSE (row ("duck").applies());
    EXPECT_FALSE (row ("duckon").applies());
    // The presetRow constants are fixed indexes into the schema, so moving a row without changing
    // its constant fails here.
    EXPECT_EQ (presetFieldIndex ("mode"), presetRow::mode);
    EXPECT_EQ (presetFieldIndex ("decayplate"), presetRow::firstDecay);
    EXPECT_EQ (presetFieldIndex ("toneplate"), presetRow::firstTone);
    EXPECT_EQ (presetFieldIndex ("mix"), presetRow::mix);
    EXPECT_EQ (presetFieldIndex ("nothing"), -1);
    // The mode is the nearest index with halves going up: 2.5 gives 3 and 1.49 gives 1. Negative
    // numbers and NaN fall back to 0.
    EXPECT_EQ (modeIndexOf (2.5), 3);
    EXPECT_EQ (modeIndexOf (1.49), 1);
    EXPECT_EQ (modeIndexOf (-4), 0);
    EXPECT_EQ (modeIndexOf (std::nan ("")), 0);
}

TEST (PresetSchema, EveryHostPlaceHoldsOneRow)
{
    std::array<int, hostParameterCount> rowsAt {};
    int withoutPlace = 0;
    for (const PresetField& f : presetSchema)
    {
        if (! f.applies())
        {
            ++withoutPlace;
            continue;
        }
        ASSERT_LT (f.host.place, hostParameterCount) << f.id;
        ++rowsAt[static_cast<size_t> (f.host.place)];
        EXPECT_EQ (presetSchema[static_cast<size_t> (hostParameterRow (f.host.place))].id, f.id);
        EXPECT_FALSE (f.host.name.empty()) << f.id;
        EXPECT_GE (f.host.defaultValue, f.min) << f.id;
        EXPECT_LE (f.host.defaultValue, f.max) << f.id;
    }
    EXPECT_EQ (withoutPlace, presetFieldCount - hostParameterCount);
    for (int count : rowsAt)
        EXPECT_EQ (count, 1);
    EXPECT_EQ (hostParameterRow (-1), -1);
    EXPECT_EQ (hostParameterRow (hostParameterCount), -1);
}

TEST (PresetSchema, ModeIndexIsTheNearestModeWithHalvesUpwards)
{
    const struct
    {
        double value;
        int mode;
    } cases[] = {
        { 0, 0 },
        { 1, 1 },
        { 2, 2 },
        { 3, 3 },
        { 0.99999994, 1 },
        { 1.9999999, 2 },
        { 0.49, 0 },
        { 0.5, 1 },
        { 2.6, 3 },
        { 9, 3 },
        { -0.3, 0 },
        { -1e30, 0 },
        { 1e30, 3 },
        { std::numeric_limits<double>::infinity(), 3 },
        { -std::numeric_limits<double>::infinity(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (modeIndexOf (c.value), c.mode) << c.value;
}

TEST (PresetCodec, WritesTheCanonicalPresetFile)
{
    EXPECT_EQ (writePreset (fullRecord()), fullText);

    const PresetResult back = parsePreset (fullText, true);
    ASSERT_TRUE (back.ok()) << errorText (back.errors);
    EXPECT_EQ (back.record->name, "My Hall");
    const PresetRecord original = fullRecord();
    // Values are compared exactly, so "1.600" has to come back as the same double as 1.6. The loop
    // also covers the rows that are not written, which must be empty on both sides.
    for (int i = 0; i < presetFieldCount; ++i)
        EXPECT_EQ (back.record->values[static_cast<size_t> (i)], original.values[static_cast<size_t> (i)])
            << presetSchema[static_cast<size_t> (i)].id;
}

TEST (PresetCodec, WriterEdgeCases)
{
    PresetRecord unnamed;
    set (unnamed, "mix", 46.04);
    set (unnamed, "width", std::nan ("")); // no Value, so left out
    set (unnamed, "duck", 50);             // never written
    // Only mix is left, rounded to its one decimal: 46.04 becomes 46.0. An empty name writes no
    // name line.
    EXPECT_EQ (writePreset (unnamed), "mix_pct = 46.0\n");

    PresetRecord multiLine;
    multiLine.name = "two\nlines";
    set (multiLine, "mix", 10);
    // A line break in the name switches the writer to the """ form, which opens with a newline
    // that is not part of the name.
    EXPECT_EQ (writePreset (multiLine), "name = \"\"\"\ntwo\nlines\"\"\"\nmix_pct = 10.0\n");

    PresetRecord broken;
    // The byte 0xFF never occurs in UTF-8. Such a name makes the whole result empty, even though
    // mix could be written.
    broken.name = "\xFF";
    set (broken, "mix", 10);
    EXPECT_EQ (writePreset (broken), "");
}

TEST (PresetCodec, EncodeField)
{
    struct Case
    {
        const char* id;
        double value;
        std::string expected; // the value as written, or "none"
    };
    // Values are clamped to the row's range and then rounded, with halves going away from zero:
    // 2.0625 is 2062.5 thousandths and gives 2.063, -0.25 gives -0.3, -75 stops at -60.0. 1.005
    // gives 1.00 because the nearest double lies just below 1.005. Switches turn on from 0.5, and
    // steps past the last one take the last, so 7 gives slope 24. NaN and infinity have no written
    // form.
    const Case cases[] = {
        { "decayplate", 2.0625, "2.063" }, { "deessthr", -0.25, "-0.3" },     { "deessthr", -0.04, "0.0" },
        { "deessthr", -75, "-60.0" },      { "mix", 46.04, "46.0" },          { "mix", 146, "100.0" },
        { "cuton", 0.5, "true" },          { "cuton", 0.49, "false" },        { "cutslope", 1.5, "24" },
        { "cutslope", 0.49, "6" },         { "cutslope", 7, "24" },           { "mode", 2.5, "\"ROOM\"" },
        { "mode", 1.4, "\"HALL\"" },       { "variant", 1, "\"B + onset\"" }, { "mix", std::nan (""), "none" },
        { "mix", INFINITY, "none" },       { "bass", 1.005, "1.00" },
    };
    for (const Case& c : cases)
    {
        const std::optional<Value> v = encodeField (row (c.id), c.value);
        std::string shown = "none";
        if (v)
        {
            Table t;
            t.insert ("v", *v, {});
            // As the key has one letter, the value starts at index 4; the 5 characters taken off
            // are "v = " and the newline.
            const std::string line = write (t, presetLimits);
            shown = line.substr (4, line.size() - 5);
        }
        EXPECT_EQ (shown, c.expected) << c.id << " " << c.value;
    }
    const std::optional<Value> zero = encodeField (row ("deessthr"), -0.04);
    ASSERT_TRUE (zero);
    // A value rounded to zero must lose its sign, as the writer prints a decimal with this flag
    // set as -0.0.
    EXPECT_FALSE (zero->asDecimal().negativeZero);
}

TEST (PresetCodec, DecodeErrors)
{
    struct Case
    {
        const char* text;
        bool lenient;
        std::string expected;
        // Stays 0 for errors other than Refused, which carry no refusal reason.
        int32_t reason = 0;
    };
    // A wrong value is reported where the value starts, an unknown key where the key starts, and a
    // missing or undecodable preset at 1:1. A slope of 18 is Refused because it lies between known
    // steps, while 48 is OutOfRange. A name alone does not count as a decodable value. Errors from
    // the reader itself, such as DuplicateKey, come without a path.
    const Case cases[] = {
        { "name = \"x\"", true, "Refused at 1:1", refusal::nothingDecodable },
        { "", true, "Refused at 1:1", refusal::nothingDecodable },
        { "mode = \"plate\"", true, "Refused mode at 1:8", refusal::unknownWord },
        { "mode = 1", true, "WrongType mode at 1:8" },
        { "[low_cut]\nslope_db_oct = 18", true, "Refused low_cut.slope_db_oct at 2:16", refusal::unknownSlope },
        { "[low_cut]\nslope_db_oct = 48", true, "OutOfRange low_cut.slope_db_oct at 2:16" },
        { "[low_cut]\nslope_db_oct = 12.0", true, "WrongType low_cut.slope_db_oct at 2:16" },
        { "[low_cut]\nhz = 5.0", true, "OutOfRange low_cut.hz at 2:6" },
        { "[low_cut]\non = 1", true, "WrongType low_cut.on at 2:6" },
        { "predelay_ms = 100.5", true, "OutOfRange predelay_ms at 1:15" },
        { "predelay_ms = 900719925474100", true, "OutOfRange predelay_ms at 1:15" },
        { "predelay_ms = \"5\"", true, "WrongType predelay_ms at 1:15" },
        { "mix_pct = 5.0\n[ducking]\non = true", true, "UnknownKey ducking at 2:2" },
        { "mix_pct = 5.0\n[setup]\nvoice = \"B\"", true, "UnknownKey setup.voice at 3:1" },
        { "mix_pct = 5.0\n[setup]\nwet_level_db = -3.0\nodd = 1", true, "UnknownKey setup.odd at 4:1" },
        { "mix_pct = 5.0\n\"odd key\" = 1", true, "UnknownKey \"odd key\" at 2:1" },
        { "mix_pct = 5.0\nlow_cut = 3", true, "WrongType low_cut at 2:11" },
        { "name = 5\nmix_pct = 5.0", true, "WrongType name at 1:8" },
        { "decay_s = 11.0", true, "OutOfRange decay_s at 1:11" },
        { "tone_hz = 999", true, "OutOfRange tone_hz at 1:11" },
        { "decay_s = 1.0", false, "Missing name at 1:1" },
        { "mix_pct = 5.0\nmix_pct = 6.0", true, "DuplicateKey at 2:1" },
        { "\xEF\xBB\xBFmix_pct = 5.0", true, "Bom at 1:1" },
    };
    for (const Case& c : cases)
    {
        const PresetResult r = parsePreset (c.text, c.lenient);
        // front() below needs at least one error, so an unexpected success has to stop the test
        // here.
        ASSERT_FALSE (r.ok()) << c.text;
        EXPECT_EQ (errorText (r.errors), c.expected) << c.text;
        EXPECT_EQ (r.errors.front().reason, c.reason) << c.text;
    }
    EXPECT_EQ (errorText ({}), "");
}

TEST (PresetCodec, StrictDecodeRequiresEveryRowAndRefusesSetup)
{
    // The canonical file of a full record, minus its setup section, decodes strictly.
    std::string text = fullText;
    const std::string withoutSetup = text.substr (0, text.find ("\n[setup]"));
    ASSERT_TRUE (parsePreset (withoutSetup, false).ok()) << errorText (parsePreset (withoutSetup, false).errors);

    const PresetResult setup = parsePreset (text, false);
    ASSERT_FALSE (setup.ok());
    // Column 15 is the value, as "density_pct = " takes 14 characters.
    EXPECT_EQ (errorText (setup.errors), "Refused setup.density_pct at 37:15");
    EXPECT_EQ (setup.errors.front().reason, refusal::setupKeyInStrictDecode);
    ASSERT_EQ (setup.errors.size(), 2u); // density and mod, nothing else
    EXPECT_EQ (setup.errors[1].path, "setup.mod_pct");

    const std::string wet = withoutSetup + "\n[setup]\nwet_level_db = 0.0\n";
    EXPECT_EQ (firstError (wet, false), "UnknownKey setup.wet_level_db at 37:1");
    // wet_level_db is tolerated by the lenient decode only; the strict one treats it as any
    // unknown key.
    EXPECT_EQ (firstError (wet, true), "decoded");

    // Every problem is collected, in the order found.
    const PresetResult empty = parsePreset ("name = \"\"\n[low_cut]\n", false);
    // The name is present but empty, so it is Refused at its value. Rows that are absent follow as
    // Missing, starting with mode.
    ASSERT_FALSE (empty.ok());
    EXPECT_EQ (errorText (empty.errors), "Refused name at 1:8");
    EXPECT_EQ (empty.errors.front().reason, refusal::emptyNameInStrictDecode);
    EXPECT_EQ (empty.errors[1].kindName, "Missing");
    EXPECT_EQ (empty.errors[1].path, "mode");
    EXPECT_EQ (empty.errors[1].line, 1);
    std::vector<std::string> paths;
    for (const PresetError& e : empty.errors)
        paths.push_back (e.path);
    EXPECT_NE (std::find (paths.begin(), paths.end(), "low_cut.hz"), paths.end());
    // paths was filled in the order of errors, so a position in one is valid in the other.
    const auto lowCutHz = std::find (paths.begin(), paths.end(), "low_cut.hz") - paths.begin();
    EXPECT_EQ (empty.errors[static_cast<size_t> (lowCutHz)].line, 2); // at the section's header
    // A section that is absent altogether is reported once under its own name. setup is not
    // required, so its absence is no error.
    EXPECT_NE (std::find (paths.begin(), paths.end(), "low_pass"), paths.end());
    EXPECT_EQ (std::find (paths.begin(), paths.end(), "setup"), paths.end());
}

TEST (PresetCodec, LenientDecodeLeavesMissingValuesAbsent)
{
    const PresetResult r = parsePreset ("predelay_ms = 80\n[low_pass]\nhz = 500.0\n", true);
    ASSERT_TRUE (r.ok()) << errorText (r.errors);
    // The file has the integer 80; a row with decimals accepts it as 80.0.
    EXPECT_EQ (value (*r.record, "predelay"), 80.0);
    EXPECT_EQ (value (*r.record, "lpf"), 500.0);
    EXPECT_FALSE (value (*r.record, "lpfon"));
    EXPECT_FALSE (value (*r.record, "mode"));
    EXPECT_TRUE (r.record->name.empty());

    const PresetResult negative = parsePreset ("[deesser]\nthreshold_db = -0.0", true);
    ASSERT_TRUE (negative.ok());
    // -0.0 == 0.0 is true, so only signbit can show that decoding kept the sign.
    EXPECT_TRUE (std::signbit (*value (*negative.record, "deessthr")));

    const PresetResult legacy = parsePreset ("decay_s = 2.5", true);
    ASSERT_TRUE (legacy.ok());
    EXPECT_EQ (legacy.record->legacyDecay, 2.5);
    // Parsing alone leaves the old key in legacyDecay and fills no row, because the row depends on
    // a mode the file may not name.
    for (const auto& v : legacy.record->values)
        EXPECT_FALSE (v);
}

TEST (PresetCodec, LegacyKeysMoveToTheModesRow)
{
    struct Case
    {
        const char* text;
        int currentMode;
        const char* id;
        double expected;
    };
    // A mode in the file beats currentMode: the first case passes 0 and still fills the HALL row.
    // Without one, currentMode decides, so 3 leads to toneroom. The value is clamped to that
    // mode's range, 20000 to 5400 and 0.3 to 0.6, and a row the file sets itself, such as
    // hall_tone_hz, keeps its value.
    const Case cases[] = {
        { "mode = \"HALL\"\ntone_hz = 20000", 0, "tonehall", 5400 },
        { "mode = \"HALL\"\ntone_hz = 20000\nhall_tone_hz = 3000.0", 0, "tonehall", 3000 },
        { "tone_hz = 2000", 3, "toneroom", 2000 },
        { "decay_s = 0.3", 0, "decayplate", 0.6 },
        { "decay_s = 4.0\nmode = \"AMBIENCE\"", 1, "decayambience", 3 },
    };
    for (const Case& c : cases)
    {
        PresetResult r = parsePreset (c.text, true);
        ASSERT_TRUE (r.ok()) << c.text;
        applyLegacyKeys (*r.record, c.currentMode);
        EXPECT_EQ (value (*r.record, c.id), c.expected) << c.text;
        // Both old fields are cleared, including in the second case, where the old value was not
        // used.
        EXPECT_FALSE (r.record->legacyDecay);
        EXPECT_FALSE (r.record->legacyTone);
    }
}

TEST (PresetCodec, DiffersComparesAtWrittenPrecision)
{
    PresetRecord a, b;
    set (a, "mix", 46.0);
    // 46.04 is written as 46.0 and 46.06 as 46.1, so only the second counts as a change.
    set (b, "mix", 46.04);
    EXPECT_FALSE (presetDiffers (a, b));
    set (b, "mix", 46.06);
    EXPECT_TRUE (presetDiffers (a, b));

    // The current values come first: a row the reference lacks is a change,
    // a row only the reference holds is not looked at.
    PresetRecord current, reference;
    set (current, "mix", 30);
    set (current, "width", 80);
    set (reference, "mix", 30);
    EXPECT_TRUE (presetDiffers (current, reference));
    EXPECT_FALSE (presetDiffers (reference, current));

    // Ignored rows, and rows that encode to nothing on both sides.
    PresetRecord x, y;
    set (x, "duck", 10);
    set (y, "duck", 90);
    set (x, "mix", std::nan (""));
    set (y, "mix", std::nan (""));
    EXPECT_FALSE (presetDiffers (x, y));
    set (y, "mix", 10);
    // NaN encodes to nothing and 10 to a value, which is a difference; NaN on both sides was none.
    EXPECT_TRUE (presetDiffers (x, y));
}

TEST (PresetFileName, KeepsOnlyLegalCharacters)
{
    struct Case
    {
        std::string name;
        std::string expected;
    };
    // The limit is 128 characters, not bytes: 127 x and one two-byte letter make 129 bytes and are
    // kept whole. Bytes that are not UTF-8 are dropped, as are control characters. The text with a
    // NUL passes its length, because the constructor would otherwise stop at the NUL.
    const Case cases[] = {
        { "My/Plate:1", "MyPlate1" },
        { "a\"#@,;:<>*^|?\\/b", "ab" },
        { "///", "" },
        { "", "" },
        { "tab\there\n", "tabhere" },
        { std::string ("nul\0byte", 8), "nulbyte" },
        { "Caf\xC3\xA9 Hall", "Caf\xC3\xA9 Hall" },
        { std::string (200, 'x'), std::string (128, 'x') },
        { std::string (127, 'x') + "\xC3\xA9\xC3\xA9", std::string (127, 'x') + "\xC3\xA9" },
        { "bad\xFFutf", "badutf" },
        { "..", ".." },
    };
    for (const Case& c : cases)
        EXPECT_EQ (presetFileName (c.name), c.expected) << c.name;
}
