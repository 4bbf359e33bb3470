#include "plugin/ParameterLayout.h"

#include "plugin/ChoiceParameter.h"
#include "plugin/ParameterText.h"

#include <cmath>

namespace reverb::params
{
const std::array<ModeRow, 4> modeDecays { {
    { "decayplate", "Plate decay", "plate_decay_s", 0.6f, 10.0f, 2.0f },
    { "decayhall", "Hall decay", "hall_decay_s", 1.0f, 10.0f, 3.5f },
    { "decayambience", "Ambience decay", "ambience_decay_s", 0.25f, 3.0f, 0.8f },
    { "decayroom", "Room decay", "room_decay_s", 0.25f, 4.0f, 1.3f },
} };

const std::array<ModeRow, 4> modeTones { {
    { "toneplate", "Plate tone", "plate_tone_hz", 1500.0f, 20000.0f, 5000.0f },
    { "tonehall", "Hall tone", "hall_tone_hz", 1800.0f, 5400.0f, 5000.0f },
    { "toneambience", "Ambience tone", "ambience_tone_hz", 1800.0f, 11000.0f, 5000.0f },
    { "toneroom", "Room tone", "room_tone_hz", 1850.0f, 20000.0f, 5000.0f },
} };

const std::array<LegacyRow, 2> legacyRows { {
    { &modeDecays, "decay", "decay_s", 0.25f, 10.0f, 2.0f },
    { &modeTones, "tone", "tone_hz", 1000.0f, 20000.0f, 5000.0f },
} };

int modeIndex (float m) noexcept
{
    if (m >= 2.5f)
        return 3;
    if (m >= 1.5f)
        return 2;
    if (m >= 0.5f)
        return 1;
    return 0;
}

float snapSignificant (float start, float end, float v) noexcept
{
    // A typed "inf" would never end the search for its power of ten.
    if (std::isinf (v))
        return v > 0.0f ? end : start;

    if (v > 0.0f)
    {
        double p = 1.0;
        if (v >= 10.0f)
            while (p * 10.0 <= v)
                p *= 10.0;
        else if (v < 1.0f)
            while (p > v)
                p /= 10.0;

        const double step = p * 0.0001;
        v = (float)(std::round ((double)v / step) * step);
    }
    return v < start ? start : (v > end ? end : v);
}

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

juce::NormalisableRange<float> linear (float start, float end) { return { start, end, 0.1f, 1.0f }; }

const juce::StringArray slopeNames { "6 dB/oct", "12 dB/oct", "24 dB/oct" };

void addChoice (Layout& target, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    target.add (std::make_unique<ChoiceParameter> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
}

void addModeDecays (Layout& target)
{
    for (const auto& row : modeDecays)
        makeFloat (target, row.id, row.name, logRange (row.min, row.max), row.defaultValue, secondsText, plainNumber,
                   2);
}

void addModeTones (Layout& target)
{
    for (const auto& row : modeTones)
    {
        const bool offAllowed = &row == &modeTones[0];
        makeFloat (
            target, row.id, row.name, logRange (row.min, row.max), row.defaultValue,
            [offAllowed] (float v, int) { return toneText (v, offAllowed); }, parseTone, 2);
    }
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    Layout l;
    addChoice (l, "mode", "Mode", { "Plate", "Hall", "Ambience", "Room" }, 0);
    addModeDecays (l);
    makeFloat (l, "predelay", "Pre-delay", linear (0.0f, 100.0f), 10.0f, msText, {}, 1);
    addModeTones (l);
    makeFloat (l, "density", "Density", linear (0.0f, 125.0f), 100.0f, percentText, {}, 1);
    makeFloat (l, "mod", "Mod", linear (0.0f, 200.0f), 100.0f, percentText, {}, 1);
    makeFloat (l, "lowcut", "Low cut", logRange (20.0f, 1000.0f), 150.0f, hzText, {}, 1);
    makeFloat (l, "mix", "Mix", linear (0.0f, 100.0f), 30.0f, percentText, {}, 1);
    l.add (makeBool ("cuton", 1, "Low cut on", true));
    l.add (makeBool ("lpfon", 1, "Low-pass on", false));
    makeFloat (l, "lpf", "Low-pass", logRange (500.0f, 20000.0f), 8000.0f, kHzText, parseTone, 1);
    addChoice (l, "lpfslope", "Low-pass slope", slopeNames, 0);
    addChoice (l, "cutslope", "Low cut slope", slopeNames, 1);
    makeFloat (l, "bass", "Bass decay", logRange (0.5f, 2.0f), 1.0f, multiplierText, parseMultiplier, 1);
    makeFloat (l, "width", "Width", linear (0.0f, 100.0f), 100.0f, percentText, {}, 1);
    l.add (makeBool ("monoon", 1, "Bass mono", false));
    makeFloat (l, "monobass", "Bass mono below", logRange (40.0f, 300.0f), 120.0f, hzText, plainNumber, 1);
    l.add (makeBool ("deesson", 1, "De-ess", false));
    makeFloat (l, "deesslo", "De-ess low", logRange (2000.0f, 12000.0f), 5000.0f, deessText, parseDeess, 1);
    makeFloat (l, "deesshi", "De-ess high", logRange (3000.0f, 16000.0f), 9000.0f, deessText, parseDeess, 1);
    makeFloat (l, "deessthr", "De-ess threshold", linear (-60.0f, 0.0f), -45.0f, dbText, {}, 1);
    return l;
}

} // namespace reverb::params
