#pragma once
// Every parameter fact, once: the preset file's vocabulary (which parameter is
// stored under which key, in which section, with which type, range and number
// of decimals) and the host's side of each row (its place in the host's list,
// name, default, scale and texts). The plug-in's layout, its engine binding and
// the editor read their facts from here.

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

// How the host maps a row's value: steps of 0.1 or logarithmic (five significant
// digits) for decimals; choices and switches step by one.
enum class HostScale : uint8_t
{
    none,
    linear,
    logarithmic,
    steps
};

// Which of the plug-in's text functions a row's parameter shows its value with,
// and reads a typed text with; the plug-in supplies the functions.
enum class ValueText : uint8_t
{
    framework, // the framework's own (choice names, on and off)
    seconds,
    milliseconds,
    percent,
    hertz,
    kilohertz,
    tone,      // kilohertz, never "Off"
    toneOrOff, // kilohertz, "Off" at the top
    multiplier,
    deess,
    decibels
};

enum class TextValue : uint8_t
{
    framework,
    plainNumber,
    tone, // frequency, "off" reads as 20000 Hz
    multiplier,
    deess // frequency, "off" reads as 16000 Hz
};

// The host's side of a row. A row without a place has no parameter: its value
// is a fixed field of the engine record that nothing sets.
struct HostParameter
{
    int8_t place; // position in the host's list, -1 for none
    std::string_view name;
    double defaultValue; // a choice's index, a switch's 0 or 1
    HostScale scale;
    uint8_t versionHint;
    ValueText valueText;
    TextValue textValue;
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
    HostParameter host;

    // False for the rows without a parameter: they are never read, written or compared.
    bool applies() const { return host.place >= 0; }
};

constexpr int presetFieldCount = 30;
constexpr int hostParameterCount = 27; // the rows with a place

// The row order is the order of PresetRecord::values, of writing and of comparing.
extern const std::array<PresetField, presetFieldCount> presetSchema;
extern const std::array<std::string_view, 6> presetSections;
extern const std::array<std::string_view, 4> presetModeWords;
extern const std::array<int64_t, 3> presetSlopes; // dB per octave by slope index
extern const std::array<std::string_view, 4> presetVoiceWords;
extern const std::array<std::string_view, 4> modeNames;  // the mode choice as the host shows it
extern const std::array<std::string_view, 3> slopeNames; // the slope choices as the host shows them

// The single decay and tone of older files and states, read onto the row of
// their mode: firstRow + mode index.
struct LegacyField
{
    std::string_view id;
    std::string_view key;
    int firstRow;
    double min;
    double max;
    double defaultValue;
};

extern const std::array<LegacyField, 2> legacyFields; // decay, tone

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

// Row number of the parameter at place i of the host's list, or -1.
int hostParameterRow (int place);

// Mode index 0-3 of a stored or current mode value, the one rule for every
// per-mode row: the nearest mode, halves upwards, so that a value a rounding
// error below a whole number still selects that mode.
int modeIndexOf (double modeValue) noexcept;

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
