#include "presets/PresetCodec.h"

#include "presets/toml/Reader.h"
#include "presets/toml/Utf8.h"
#include "presets/toml/Writer.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace presets
{
using toml::Decimal;
using toml::Entry;
using toml::Position;
using toml::Table;
using toml::Value;
using toml::ValueKind;

const char* decodeErrorWord (DecodeErrorKind kind)
{
    switch (kind)
    {
        case DecodeErrorKind::Missing: return "Missing";
        case DecodeErrorKind::WrongType: return "WrongType";
        case DecodeErrorKind::OutOfRange: return "OutOfRange";
        case DecodeErrorKind::UnknownKey: return "UnknownKey";
        case DecodeErrorKind::Refused: return "Refused";
    }
    return "";
}

namespace
{

// Integers stand for that many units of a decimal row, within this bound.
constexpr int64_t maxIntegerUnits = 900719925474099;

// A table being decoded, with a flag per entry telling whether it was read.
struct Scope
{
    const Table& table;
    std::string path; // section path, empty for the top level
    std::vector<bool> read;

    // Keeps a reference, so the table must outlive the scope; read runs parallel to table.entries.
    Scope (const Table& t, std::string p) : table (t), path (std::move (p)), read (t.entries.size(), false) {}

    std::string pathOf (std::string_view key) const
    {
        return path.empty() ? toml::keyText (key) : path + "." + toml::keyText (key);
    }

    // Marks the entry as read even if its value is then rejected, so a bad value yields one error
    // and not an UnknownKey on top.
    const Value* lookup (std::string_view key)
    {
        const uint64_t n = table.find (key);
        if (n == 0)
            return nullptr;
        read[n - 1] = true;
        return &table.entries[n - 1].value;
    }
};

class Decoder
{
public:
    explicit Decoder (bool lenient) : strict (! lenient) {}

    PresetResult run (const Table& root);

private:
    const bool strict;
    PresetRecord record;
    std::vector<DecodeError> errors;

    void problem (DecodeErrorKind kind, std::string path, Position position, int32_t reason = 0)
    {
        errors.push_back (DecodeError { kind, 0, std::move (path), position, reason });
    }

    void decodeName (Scope& top);
    void decodeRow (Scope& scope, int row);
    std::optional<double> decodeDecimal (const Value& v, double min, double max, const std::string& path);
    void decodeLegacy (Scope& top, const LegacyField& legacy, std::optional<double>& into);
    void decodeSection (Scope& top, std::string_view section);
    void reportUnread (const Scope& scope);
    bool holdsAnyValue() const;
};

// Strict decoding demands a non-empty name. Lenient decoding accepts a missing or empty one, but a
// name of another type is an error in both modes.
void Decoder::decodeName (Scope& top)
{
    const Value* v = top.lookup ("name");
    if (v == nullptr)
    {
        if (strict)
            problem (DecodeErrorKind::Missing, "name", top.table.position);
        return;
    }
    if (! v->is (ValueKind::String))
    {
        problem (DecodeErrorKind::WrongType, "name", v->position);
        return;
    }
    if (strict && v->asString().empty())
    {
        problem (DecodeErrorKind::Refused, "name", v->position, refusal::emptyNameInStrictDecode);
        return;
    }
    record.name = v->asString();
}

// Accepts an integer as well as a decimal, so 20 and 20.0 give the same value. On a problem it
// records the error itself and returns nothing.
std::optional<double> Decoder::decodeDecimal (const Value& v, double min, double max, const std::string& path)
{
    double value = 0;
    if (v.is (ValueKind::Integer))
    {
        const int64_t i = v.asInteger();
        if (i < -maxIntegerUnits || i > maxIntegerUnits)
        {
            problem (DecodeErrorKind::OutOfRange, path, v.position);
            return std::nullopt;
        }
        value = static_cast<double> (i);
    }
    else if (v.is (ValueKind::Decimal))
    {
        value = v.asDecimal().toDouble();
    }
    else
    {
        problem (DecodeErrorKind::WrongType, path, v.position);
        return std::nullopt;
    }
    // Never clamped on reading: a value outside the row's range is an error.
    if (! (value >= min && value <= max))
    {
        problem (DecodeErrorKind::OutOfRange, path, v.position);
        return std::nullopt;
    }
    return value;
}

void Decoder::decodeRow (Scope& scope, int row)
{
    const PresetField& field = presetSchema[static_cast<size_t> (row)];
    const std::string path = scope.pathOf (field.key);
    // Setup rows are refused in strict mode when present and are not missed when absent. The
    // lookup marks the key as read, which keeps reportUnread from naming it a second time.
    if (field.setup && strict)
    {
        if (const Value* v = scope.lookup (field.key))
            problem (DecodeErrorKind::Refused, path, v->position, refusal::setupKeyInStrictDecode);
        return;
    }
    const Value* v = scope.lookup (field.key);
    if (v == nullptr)
    {
        if (strict)
            problem (DecodeErrorKind::Missing, path, scope.table.position);
        return;
    }
    auto& slot = record.values[static_cast<size_t> (row)];
    switch (field.type)
    {
        case PresetFieldType::Decimal: slot = decodeDecimal (*v, field.min, field.max, path); break;
        case PresetFieldType::Bool:
            if (! v->is (ValueKind::Boolean))
                problem (DecodeErrorKind::WrongType, path, v->position);
            else
                slot = v->asBoolean() ? 1.0 : 0.0;
            break;
        case PresetFieldType::Slope:
        {
            if (! v->is (ValueKind::Integer))
            {
                problem (DecodeErrorKind::WrongType, path, v->position);
                break;
            }
            const int64_t dbPerOctave = v->asInteger();
            // Relies on presetSlopes being in ascending order. 48 is OutOfRange, 18 lies within 6
            // to 24 but matches no entry and is Refused, and 12 is stored as its index 1.
            if (dbPerOctave < presetSlopes.front() || dbPerOctave > presetSlopes.back())
            {
                problem (DecodeErrorKind::OutOfRange, path, v->position);
                break;
            }
            const auto it = std::find (presetSlopes.begin(), presetSlopes.end(), dbPerOctave);
            if (it == presetSlopes.end())
                problem (DecodeErrorKind::Refused, path, v->position, refusal::unknownSlope);
            else
                slot = static_cast<double> (it - presetSlopes.begin());
            break;
        }
        case PresetFieldType::Mode:
        case PresetFieldType::Voice:
        {
            if (! v->is (ValueKind::String))
            {
                problem (DecodeErrorKind::WrongType, path, v->position);
                break;
            }
            // The record holds the word's position, not the word: HALL becomes 1. The match is
            // exact, so hall in lower case is refused.
            const auto& words = field.type == PresetFieldType::Mode ? presetModeWords : presetVoiceWords;
            const auto it = std::find (words.begin(), words.end(), std::string_view (v->asString()));
            if (it == words.end())
                problem (DecodeErrorKind::Refused, path, v->position, refusal::unknownWord);
            else
                slot = static_cast<double> (it - words.begin());
            break;
        }
    }
}

void Decoder::decodeLegacy (Scope& top, const LegacyField& legacy, std::optional<double>& into)
{
    if (const Value* v = top.lookup (legacy.key))
        into = decodeDecimal (*v, legacy.min, legacy.max, top.pathOf (legacy.key));
}

void Decoder::decodeSection (Scope& top, std::string_view section)
{
    // A section without an applicable row is never looked up, so its table stays unread and run
    // reports it as an unknown key. This holds for ducking, whose two rows both fail applies().
    bool hasRows = false;
    for (const PresetField& f : presetSchema)
        hasRows = hasRows || (f.section == section && f.applies());
    if (! hasRows)
        return;
    const bool isSetup = section == "setup";
    const Value* v = top.lookup (section);
    if (v == nullptr)
    {
        if (strict && ! isSetup)
            problem (DecodeErrorKind::Missing, top.pathOf (section), top.table.position);
        return;
    }
    if (! v->is (ValueKind::Table))
    {
        problem (DecodeErrorKind::WrongType, top.pathOf (section), v->position);
        return;
    }
    Scope scope (v->asTable(), top.pathOf (section));
    for (int row = 0; row < presetFieldCount; ++row)
    {
        const PresetField& f = presetSchema[static_cast<size_t> (row)];
        if (f.section == section && f.applies())
            decodeRow (scope, row);
    }
    if (isSetup && ! strict)
        scope.lookup ("wet_level_db"); // an old key, accepted and ignored
    reportUnread (scope);
}

void Decoder::reportUnread (const Scope& scope)
{
    for (size_t i = 0; i < scope.table.entries.size(); ++i)
    {
        if (! scope.read[i])
        {
            const Entry& e = scope.table.entries[i];
            problem (DecodeErrorKind::UnknownKey, scope.pathOf (e.key), e.keyPosition);
        }
    }
}

// The name does not count, so a lenient file holding just a name fails as nothingDecodable.
bool Decoder::holdsAnyValue() const
{
    for (const auto& v : record.values)
        if (v)
            return true;
    return record.legacyDecay.has_value() || record.legacyTone.has_value();
}

PresetError toPresetError (const DecodeError& e)
{
    return PresetError { decodeErrorWord (e.kind), e.path, static_cast<int32_t> (e.position.line),
                         static_cast<int32_t> (e.position.column), e.kind == DecodeErrorKind::Refused ? e.reason : 0 };
}

PresetResult Decoder::run (const Table& root)
{
    Scope top (root, std::string());
    decodeName (top);
    for (int row = 0; row < presetFieldCount; ++row)
    {
        const PresetField& f = presetSchema[static_cast<size_t> (row)];
        if (f.section.empty() && f.applies())
            decodeRow (top, row);
    }
    if (! strict)
    {
        decodeLegacy (top, legacyFields[0], record.legacyDecay);
        decodeLegacy (top, legacyFields[1], record.legacyTone);
    }
    for (std::string_view section : presetSections)
        decodeSection (top, section);
    reportUnread (top);

    if (errors.empty() && ! holdsAnyValue())
        problem (DecodeErrorKind::Refused, std::string(), root.position, refusal::nothingDecodable);

    PresetResult result;
    if (errors.empty())
    {
        result.record = std::move (record);
        return result;
    }
    for (const DecodeError& e : errors)
        result.errors.push_back (toPresetError (e));
    return result;
}

double powerOfTen (int n)
{
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Index 0..maxIndex of a clamped value, halves away from zero.
size_t indexOf (double value, size_t maxIndex)
{
    const long i = std::lround (value);
    // The sign is tested before the cast, since a negative number would turn into a huge size_t
    // and be clamped to maxIndex instead of 0.
    return i < 0 ? 0 : std::min (static_cast<size_t> (i), maxIndex);
}

} // namespace

PresetResult parsePreset (std::string_view text, bool lenient)
{
    // A syntax error ends the work here with a single entry and no path; the decoder runs only on
    // a document that parsed.
    toml::ParseResult parsed = toml::parse (text, 0, presetLimits);
    if (! parsed.ok())
    {
        PresetResult result;
        result.errors.push_back (PresetError { toml::parseErrorWord (parsed.error.kind), std::string(),
                                               static_cast<int32_t> (parsed.error.line),
                                               static_cast<int32_t> (parsed.error.column), 0 });
        return result;
    }
    return decodePreset (*parsed.document, lenient);
}

PresetResult decodePreset (const Table& root, bool lenient) { return Decoder (lenient).run (root); }

std::string errorText (const std::vector<PresetError>& errors)
{
    if (errors.empty())
        return {};
    const PresetError& e = errors.front();
    std::string text = e.kindName;
    if (! e.path.empty())
        text += " " + e.path;
    return text + " at " + std::to_string (e.line) + ":" + std::to_string (e.column);
}

void applyLegacyKeys (PresetRecord& record, int modeIndex)
{
    const auto& mode = record.values[presetRow::mode];
    const int m = modeIndexOf (mode ? *mode : static_cast<double> (modeIndex));
    auto move = [&] (std::optional<double>& legacy, const LegacyField& field) {
        if (! legacy)
            return;
        const auto row = static_cast<size_t> (field.firstRow + m);
        if (! record.values[row])
        {
            const PresetField& f = presetSchema[row];
            record.values[row] = std::clamp (*legacy, f.min, f.max);
        }
        legacy.reset();
    };
    move (record.legacyDecay, legacyFields[0]);
    move (record.legacyTone, legacyFields[1]);
}

std::optional<Value> encodeField (const PresetField& row, double value)
{
    if (! std::isfinite (value))
        return std::nullopt;
    value = std::clamp (value, row.min, row.max);
    switch (row.type)
    {
        case PresetFieldType::Decimal:
        {
            const int decimals = std::clamp<int> (row.decimals, 1, 9);
            const double scaled = std::fabs (value) * powerOfTen (decimals);
            if (! (scaled <= static_cast<double> (Decimal::maxMagnitude)))
                return std::nullopt;
            // With one decimal, 12.34 scales to about 123.4 and rounds to 123 units, stored as
            // mantissa 123 and scale 1, that is 12.3.
            const auto units = static_cast<int64_t> (std::round (scaled));
            Decimal d;
            d.mantissa = value < 0 ? -units : units;
            d.scale = static_cast<uint8_t> (decimals);
            // A small negative such as -0.04 with one decimal rounds to 0 units and is stored as
            // plain zero, equal to an encoded 0.
            d.negativeZero = false;
            return Value (d);
        }
        case PresetFieldType::Bool: return Value (value >= 0.5);
        // The limits here are the last indexes of the word and slope arrays and must change along
        // with them.
        case PresetFieldType::Mode: return Value (std::string (presetModeWords[indexOf (value, 3)]));
        case PresetFieldType::Voice: return Value (std::string (presetVoiceWords[indexOf (value, 3)]));
        case PresetFieldType::Slope: return Value (presetSlopes[indexOf (value, 2)]);
    }
    return std::nullopt;
}

std::string writePreset (const PresetRecord& record)
{
    Table root;
    if (! record.name.empty())
        root.insert ("name", Value (record.name), {});
    std::array<Table, presetSections.size()> sections;
    for (int i = 0; i < presetFieldCount; ++i)
    {
        const PresetField& f = presetSchema[static_cast<size_t> (i)];
        const auto& value = record.values[static_cast<size_t> (i)];
        if (! f.applies() || ! value)
            continue;
        std::optional<Value> encoded = encodeField (f, *value);
        if (! encoded)
            continue;
        Table* into = &root;
        for (size_t s = 0; s < presetSections.size(); ++s)
            if (presetSections[s] == f.section)
                into = &sections[s];
        into->insert (std::string (f.key), std::move (*encoded), {});
    }
    // Section tables enter root after the top-level keys and in presetSections order. One without
    // encoded rows is left out.
    for (size_t s = 0; s < presetSections.size(); ++s)
        if (sections[s].size() > 0)
            root.insert (std::string (presetSections[s]), Value (std::move (sections[s])), {});
    return toml::write (root, presetLimits);
}

} // namespace presets

// Not symmetric: a row set in reference but empty in current is skipped. Names and legacy fields
// are not compared.
bool presetDiffers (const PresetRecord& current, const PresetRecord& reference)
{
    for (int i = 0; i < presetFieldCount; ++i)
    {
        const PresetField& f = presetSchema[static_cast<size_t> (i)];
        const auto& a = current.values[static_cast<size_t> (i)];
        const auto& b = reference.values[static_cast<size_t> (i)];
        if (! f.applies() || ! a)
            continue;
        if (! b)
            return true;
        // Comparing the encoded forms ignores differences below the stored precision: 50.01 and
        // 50.04 with one decimal both give 500 units and count as equal.
        const std::optional<toml::Value> x = presets::encodeField (f, *a);
        const std::optional<toml::Value> y = presets::encodeField (f, *b);
        if (x.has_value() != y.has_value())
            return true;
        if (x && ! toml::valuesEqual (*x, *y))
            return true;
    }
    return false;
}

// Drops illegal characters without replacing them, so A/B: Hall becomes AB Hall. Spaces and dots
// are kept.
std::string presetFileName (std::string_view name)
{
    static constexpr std::string_view removed = "\"#@,;:<>*^|?\\/";
    constexpr size_t maxCodePoints = 128;
    std::string out;
    size_t codePoints = 0;
    size_t i = 0;
    while (i < name.size())
    {
        const auto c = static_cast<unsigned char> (name[i]);
        size_t n = toml::utf8SequenceLength (name.data() + i, name.size() - i);
        if (n == 0)
        { // a stray byte is no character of a file name
            ++i;
            continue;
        }
        // The control and punctuation tests apply to single-byte characters; a longer sequence
        // passes as it is.
        const bool legal = n > 1 || (c >= 0x20 && c != 0x7F && removed.find (static_cast<char> (c)) == removed.npos);
        if (legal)
        {
            // Tested just for legal characters, so removed ones do not use up the limit.
            if (codePoints == maxCodePoints)
                break;
            out.append (name.data() + i, n);
            ++codePoints;
        }
        i += n;
    }
    return out;
}

} // namespace reverb
