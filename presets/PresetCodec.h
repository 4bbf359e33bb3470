#pragma once
// Mapping between preset files and PresetRecord: strict decoding for the
// compiled-in presets, lenient decoding for user files, encoding, the error
// texts, the legacy keys of older files, and the modified test.

#include "presets/PresetSchema.h"
#include "presets/toml/Document.h"
#include "presets/toml/Limits.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reverb
{
namespace presets
{

// The bounds of a preset file, read or written.
constexpr toml::Limits presetLimits { 1048576, 65536 };
// Reading one byte more than a preset may hold lets the reader see the overflow.
constexpr uint64_t presetReadBytes = presetLimits.documentBytes + 1;

enum class DecodeErrorKind : uint8_t
{
    Missing,
    WrongType,
    OutOfRange,
    UnknownKey,
    Refused
};

const char* decodeErrorWord (DecodeErrorKind kind);

// Why a value was refused.
namespace refusal
{
constexpr int32_t setupKeyInStrictDecode = 1;
constexpr int32_t unknownWord = 2;
constexpr int32_t unknownSlope = 3;
constexpr int32_t emptyNameInStrictDecode = 4;
constexpr int32_t nothingDecodable = 5;
} // namespace refusal

struct DecodeError
{
    DecodeErrorKind kind = DecodeErrorKind::Missing;
    int32_t severity = 0; // every problem is fatal
    std::string path;
    toml::Position position;
    int32_t reason = 0;
};

// A problem as callers see it: a reader error (empty path) or a decode error.
struct PresetError
{
    std::string kindName;
    std::string path;
    int32_t line = 0;
    int32_t column = 0;
    int32_t reason = 0;
};

struct PresetResult
{
    std::optional<PresetRecord> record; // set on success
    std::vector<PresetError> errors;    // non-empty on failure, in the order found

    bool ok() const { return record.has_value(); }
};

// Reads and decodes the text of a preset file. User files are lenient.
PresetResult parsePreset (std::string_view text, bool lenient);

// Decodes a document; the factory presets are decoded strictly.
PresetResult decodePreset (const toml::Table& root, bool lenient);

// "<kind> <path> at <line>:<column>" for the first error; empty for none.
std::string errorText (const std::vector<PresetError>& errors);

// Moves a legacy decay or tone onto the row of the record's mode (or of
// modeIndex when the record has none), unless that row is already set.
void applyLegacyKeys (PresetRecord& record, int modeIndex);

// The value as it is written: clamped and rounded to the row's decimals.
std::optional<toml::Value> encodeField (const PresetField& row, double value);

// The canonical preset text; empty when the record cannot be written.
std::string writePreset (const PresetRecord& record);

} // namespace presets

// True when a row present in current is absent from reference or encodes
// differently. The workspace passes the current values first, so a row the
// reference lacks counts as modified.
bool presetDiffers (const PresetRecord& current, const PresetRecord& reference);

// The file name (without extension) a preset is saved under: the name
// without the characters " # @ , ; : < > * ^ | ? \ / and control characters,
// at most 128 code points. Empty when nothing legal remains.
std::string presetFileName (std::string_view presetName);

} // namespace reverb
