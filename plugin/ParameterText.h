#pragma once

#include <juce_core/juce_core.h>

// Value-to-text and text-to-value functions of the parameters. Every text uses
// a full stop as decimal separator, whatever the process locale says.
namespace reverb::params
{
juce::String secondsText (float value, int maximumLength = 0);
juce::String msText (float value, int maximumLength = 0);
juce::String percentText (float value, int maximumLength = 0);
juce::String hzText (float value, int maximumLength = 0);
juce::String kHzText (float value, int maximumLength = 0);
/** In kilohertz; where the row allows it (Plate only), 19990 Hz and above reads "Off". */
juce::String toneText (float value, bool offAllowed);
juce::String multiplierText (float value, int maximumLength = 0);
juce::String deessText (float value, int maximumLength = 0);
juce::String dbText (float value, int maximumLength = 0);

/** Up to six significant digits without trailing zeros (30, 12.5, 0.1). */
juce::String generalNumber (double value);

/** The leading number of the text; no number gives 0. */
float plainNumber (const juce::String& text);
/** "off" gives the fallback; "k" or a value between 0 and 100 means kilohertz. */
float parseFrequency (const juce::String& text, float offValue);
float parseTone (const juce::String& text);
float parseDeess (const juce::String& text);
/** "x1.5", "1.5x" and "1.5" all give 1.5. */
float parseMultiplier (const juce::String& text);

} // namespace reverb::params
