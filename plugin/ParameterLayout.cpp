#include "plugin/ParameterLayout.h"

#include "plugin/ChoiceParameter.h"
#include "plugin/ParameterText.h"
#include "presets/PresetSchema.h"

#include <cmath>

namespace reverb::params
{
namespace
{
// The schema's texts are literals, so their views end in a terminating zero.
const char* text (std::string_view literal) { return literal.data(); }

ModeRow modeRow (int schemaRow)
{
    const PresetField& f = presetSchema[(size_t)schemaRow];
    return { text (f.id), text (f.host.name), text (f.key), (float)f.min, (float)f.max, (float)f.host.defaultValue };
}

std::array<ModeRow, 4> perModeRows (int firstRow)
{
    return { modeRow (firstRow), modeRow (firstRow + 1), modeRow (firstRow + 2), modeRow (firstRow + 3) };
}

LegacyRow legacyRow (const LegacyField& f, const std::array<ModeRow, 4>& perMode)
{
    return { &perMode, text (f.id), text (f.key), (float)f.min, (float)f.max, (float)f.defaultValue };
}
} // namespace

const std::array<ModeRow, 4> modeDecays = perModeRows (presetRow::firstDecay);
const std::array<ModeRow, 4> modeTones = perModeRows (presetRow::firstTone);
const std::array<LegacyRow, 2> legacyRows { { legacyRow (legacyFields[0], modeDecays),
                                              legacyRow (legacyFields[1], modeTones) } };

float snapSignificant (float start, float end, float v) noexcept
{
    // A typed "inf" would never end the search for its power of ten.
    if (std::isinf (v))
        return v > 0.0f ? end : start;

    // Zero and negative values have no power of ten to find, so they skip the rounding and go
    // straight to the limits.
    if (v > 0.0f)
    {
        // Finds the largest power of ten not above v. For 123.456 that is 100, for 0.256789 it is
        // 0.1; values from 1 up to 10 keep p at 1.
        double p = 1.0;
        if (v >= 10.0f)
            while (p * 10.0 <= v)
                p *= 10.0;
        else if (v < 1.0f)
            while (p > v)
                p /= 10.0;

        // The fifth significant digit is four places below the leading one: 123.456 has a step of
        // 0.01 and becomes 123.46.
        const double step = p * 0.0001;
        v = (float)(std::round ((double)v / step) * step);
    }
    // Limits come after the rounding, so a value rounded past an end still lands exactly on it.
    return v < start ? start : (v > end ? end : v);
}

// Needs start above zero and end different from start, because the conversions divide by start and
// by the logarithm of their ratio. Half way from 20 to 1000 is 20 * sqrt(50), about 141.4.
juce::NormalisableRange<float> logRange (float start, float end)
{
    return { start, end, [] (float s, float e, float x) { return s * std::pow (e / s, x); },
             [] (float s, float e, float v) { return std::log (v / s) / std::log (e / s); },
             [] (float s, float e, float v) { return snapSignificant (s, e, v); } };
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, int versionHint, const juce::String& name,
                                                    bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeBypass() { return makeBool ("bypass", 1, "Bypass", false); }

void makeFloat (juce::AudioProcessorValueTreeState::ParameterLayout& target, const juce::String& id,
                const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
                ValueToText valueToText, TextToValue textToValue, int versionHint)
{
    // The with... functions return a changed copy, so each result must be assigned back.
    auto attributes = juce::AudioParameterFloatAttributes();
    if (valueToText)
        attributes = attributes.withStringFromValueFunction (std::move (valueToText));
    if (textToValue)
        attributes = attributes.withValueFromStringFunction (std::move (textToValue));

    target.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name, range,
                                                             defaultValue, attributes));
}

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::String nameOf (std::string_view literal) { return juce::String::fromUTF8 (literal.data(), (int)literal.size()); }

juce::StringArray choiceNames (PresetFieldType type)
{
    juce::StringArray names;
    if (type == PresetFieldType::Mode)
        for (auto n : modeNames)
            names.add (nameOf (n));
    else
        for (auto n : slopeNames)
            names.add (nameOf (n));
    return names;
}

juce::NormalisableRange<float> rangeOf (const PresetField& f)
{
    const auto start = (float)f.min;
    const auto end = (float)f.max;
    if (f.host.scale == HostScale::logarithmic)
        return logRange (start, end);
    return { start, end, 0.1f, 1.0f };
}

ValueToText valueToText (ValueText kind)
{
    switch (kind)
    {
        case ValueText::seconds: return secondsText;
        case ValueText::milliseconds: return msText;
        case ValueText::percent: return percentText;
        case ValueText::hertz: return hzText;
        case ValueText::kilohertz: return kHzText;
        case ValueText::tone: return [] (float v, int) { return toneText (v, false); };
        case ValueText::toneOrOff: return [] (float v, int) { return toneText (v, true); };
        case ValueText::multiplier: return multiplierText;
        case ValueText::deess: return deessText;
        case ValueText::decibels: return dbText;
        case ValueText::framework: break;
    }
    return {};
}

TextToValue textToValue (TextValue kind)
{
    switch (kind)
    {
        case TextValue::plainNumber: return plainNumber;
        case TextValue::tone: return parseTone;
        case TextValue::multiplier: return parseMultiplier;
        case TextValue::deess: return parseDeess;
        case TextValue::framework: break;
    }
    return {};
}

void addParameter (Layout& target, const PresetField& f)
{
    const auto id = nameOf (f.id);
    const auto name = nameOf (f.host.name);
    const int hint = f.host.versionHint;
    switch (f.type)
    {
        case PresetFieldType::Mode:
        case PresetFieldType::Slope:
            target.add (std::make_unique<ChoiceParameter> (juce::ParameterID { id, hint }, name, choiceNames (f.type),
                                                           (int)f.host.defaultValue));
            break;
        case PresetFieldType::Bool: target.add (makeBool (id, hint, name, f.host.defaultValue >= 0.5)); break;
        case PresetFieldType::Decimal:
            makeFloat (target, id, name, rangeOf (f), (float)f.host.defaultValue, valueToText (f.host.valueText),
                       textToValue (f.host.textValue), hint);
            break;
        case PresetFieldType::Voice: break; // no parameter
    }
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    Layout l;
    for (int place = 0; place < hostParameterCount; ++place)
        addParameter (l, presetSchema[(size_t)hostParameterRow (place)]);
    return l;
}

} // namespace reverb::params
