/*
 * Turns parameter values into display text and typed text back into values. The writers build on
 * fixed for a set number of decimals or on generalNumber for the shortest form, then add a unit.
 * The parsers read a leading number, so the unit in such a text does no harm when it is typed
 * back.
 */
#include "plugin/ParameterText.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace reverb::params
{
namespace
{
juce::String fixed (double value, int decimals)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (decimals) << value;
    return out.str();
}

double leadingNumber (const juce::String& text) { return text.getDoubleValue(); }
} // namespace

juce::String generalNumber (double value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    // The stream's default of six digits hides float error: 12.3f is slightly above 12.3 as a
    // double but prints as 12.3.
    out << value;
    return out.str();
}

juce::String secondsText (float value, int) { return fixed (value, 1) + " s"; }
juce::String msText (float value, int) { return generalNumber (value) + " ms"; }
juce::String percentText (float value, int) { return generalNumber (value) + " %"; }
juce::String hzText (float value, int) { return generalNumber (value) + " Hz"; }
juce::String kHzText (float value, int) { return fixed (value / 1000.0, 2) + " kHz"; }
juce::String multiplierText (float value, int) { return "x" + fixed (value, 1); }
juce::String deessText (float value, int) { return fixed (value / 1000.0, 2) + " kHz"; }
juce::String dbText (float value, int) { return fixed (value, 1) + " dB"; }

juce::String toneText (float value, bool offAllowed)
{
    if (offAllowed && value >= 19990.0f)
        return "Off";
    return fixed (value / 1000.0, 1) + " kHz";
}

float plainNumber (const juce::String& text) { return text.getFloatValue(); }

float parseFrequency (const juce::String& text, float offValue)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("off"))
        return offValue;

    auto v = leadingNumber (trimmed);
    // "5" and "5 kHz" both give 5000, while "150" stays 150. A bare 100 is already hertz.
    if (trimmed.containsIgnoreCase ("k") || (v > 0.0 && v < 100.0))
        v *= 1000.0;
    return (float)v;
}

float parseTone (const juce::String& text) { return parseFrequency (text, 20000.0f); }
float parseDeess (const juce::String& text) { return parseFrequency (text, 16000.0f); }

float parseMultiplier (const juce::String& text)
{
    auto trimmed = text.trim();
    // Only leading x characters need removing, since the number would not be found behind them; a
    // trailing one is ignored by the number reader.
    while (trimmed.startsWithChar ('x') || trimmed.startsWithChar ('X'))
        trimmed = trimmed.substring (1);
    return (float)leadingNumber (trimmed);
}

} // namespace reverb::params
