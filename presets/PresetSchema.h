#pragma once
// The preset file's vocabulary: which parameter is stored under which key,
// in which section, with which type, range and number of decimals.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reverb
{

enum class PresetFieldType : uint8_t
{
    Decimal,
    Bool,
    Mode,
    Voice,
    Slope
};

struct PresetField
{
    std::string_view id;      // parameter id
    std::string_view section; // empty for the top level
    std::string_view key;
    PresetFieldType type;
    uint8_t decimals; // Decimal rows only
    double min;       // value range; an index range for Mode, Voice and Slope
    double max;
    bool setup;

    // False for the rows that are never read, written or compared.
    bool applies() const;
};

constexpr int presetFieldCount = 30;

// The row order is the order of PresetRecord::values, of writing and of comparing.
extern const std::array<PresetField, presetFieldCount> presetSchema;
extern const std::array<std::string_view, 6> presetSections;
extern const std::array<std::string_view, 4> presetModeWords;
extern const std::array<int64_t, 3> presetSlopes; // dB per octave by slope index
extern const std::array<std::string_view, 4> presetVoiceWords;

// Row numbers the codec needs by name.
namespace presetRow
{
constexpr int mode = 0;
constexpr int firstDecay = 1; // plate, hall, ambience, room
constexpr int firstTone = 6;  // plate, hall, ambience, room
constexpr int mix = 11;
} // namespace presetRow

// Row number of a parameter id, or -1.
int presetFieldIndex (std::string_view id);

// Mode index 0-3 of a stored or current mode value.
int modeIndexOf (double modeValue);

// A decoded preset: a name and up to 30 values in schema order, plus the single
// decay and tone of older files.
struct PresetRecord
{
    std::string name;
    std::array<std::optional<double>, presetFieldCount> values {};
    std::optional<double> legacyDecay;
    std::optional<double> legacyTone;
};

} // namespace reverb
