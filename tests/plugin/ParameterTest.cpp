#include "plugin/ParameterBinding.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ParameterText.h"
#include "plugin/ReverbProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using reverb::ReverbProcessor;

// The lookup goes through the value tree, so it does not find the bypass, which lives outside the
// tree. Throwing instead of returning null ends the test with the unknown id in its message.
juce::RangedAudioParameter& parameter (ReverbProcessor& p, const juce::String& id)
{
    auto* found = p.parameters.getParameter (id);
    if (found == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *found;
}

// The value travels to 0 to 1 and back before it is formatted, so the text shows what the range
// makes of it. The length 0 sets no limit on the text.
juce::String textAt (ReverbProcessor& p, const juce::String& id, float value)
{
    auto& param = parameter (p, id);
    return param.getText (param.convertTo0to1 (value), 0);
}

// getValueForText answers in 0 to 1, so the result is brought back to real units. Input outside
// the range therefore comes out as the nearest limit.
float parsed (ReverbProcessor& p, const juce::String& id, const juce::String& text)
{
    auto& param = parameter (p, id);
    return param.convertFrom0to1 (param.getValueForText (text));
}

struct Expected
{
    const char* id;
    const char* name;
    const char* defaultText;
};

// The host's view: the layout order, names and texts at the defaults.
const Expected hostList[] = {
    { "mode", "Mode", "Plate" },
    { "decayplate", "Plate decay", "2.0 s" },
    { "decayhall", "Hall decay", "3.5 s" },
    { "decayambience", "Ambience decay", "0.8 s" },
    { "decayroom", "Room decay", "1.3 s" },
    { "predelay", "Pre-delay", "10 ms" },
    { "toneplate", "Plate tone", "5.0 kHz" },
    { "tonehall", "Hall tone", "5.0 kHz" },
    { "toneambience", "Ambience tone", "5.0 kHz" },
    { "toneroom", "Room tone", "5.0 kHz" },
    { "density", "Density", "100 %" },
    { "mod", "Mod", "100 %" },
    { "lowcut", "Low cut", "150 Hz" },
    { "mix", "Mix", "30 %" },
    { "cuton", "Low cut on", "On" },
    { "lpfon", "Low-pass on", "Off" },
    { "lpf", "Low-pass", "8.00 kHz" },
    { "lpfslope", "Low-pass slope", "6 dB/oct" },
    { "cutslope", "Low cut slope", "12 dB/oct" },
    { "bass", "Bass decay", "x1.0" },
    { "width", "Width", "100 %" },
    { "monoon", "Bass mono", "Off" },
    { "monobass", "Bass mono below", "120 Hz" },
    { "deesson", "De-ess", "Off" },
    { "deesslo", "De-ess low", "5.00 kHz" },
    { "deesshi", "De-ess high", "9.00 kHz" },
    { "deessthr", "De-ess threshold", "-45.0 dB" },
    { "bypass", "Bypass", "Off" },
};

TEST (ParameterLayout, HostSeesTheLayoutInOrderThenBypassWithDefaultTexts)
{
    ReverbProcessor p;
    const auto& list = p.getParameters();
    // An ASSERT, because the loop below indexes hostList by position and would run past its 28
    // rows if the processor had more parameters.
    ASSERT_EQ (list.size(), 28);

    for (int i = 0; i < list.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), hostList[i].id) << i;
        EXPECT_EQ (withId->getName (100), hostList[i].name) << i;
        EXPECT_EQ (withId->getCurrentValueAsText(), hostList[i].defaultText) << hostList[i].id;
    }
    EXPECT_EQ (p.getBypassParameter(), list.getLast());
    // The bypass is the last parameter the host sees, yet the tree does not know it. Code that
    // walks or saves the tree alone would leave it out.
    EXPECT_EQ (p.parameters.getParameter ("bypass"), nullptr);
}

// A choice keeps the normalised value a host gives it, as the framework's
// switches do, and the step that value selects is in force: a host reads back
// what it set.
TEST (ParameterLayout, ChoicesKeepAHostsValueAndTakeTheNearestStep)
{
    struct Case
    {
        const char* id;
        float host;
        float kept;
        float real;
        const char* text;
    };
    const Case cases[] = {
        { "mode", 0.843f, 0.843f, 3.0f, "Room" },
        { "mode", 0.17f, 0.17f, 1.0f, "Hall" },
        { "mode", 0.1f, 0.1f, 0.0f, "Plate" },
        { "mode", 1.5f, 1.0f, 3.0f, "Room" },
        { "mode", -0.2f, 0.0f, 0.0f, "Plate" },
        { "mode", std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, "Plate" },
        { "lpfslope", 0.3f, 0.3f, 1.0f, "12 dB/oct" },
        { "cutslope", 0.8f, 0.8f, 2.0f, "24 dB/oct" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.host));
        ReverbProcessor p;
        auto& param = parameter (p, c.id);
        param.setValueNotifyingHost (c.host);
        EXPECT_EQ (param.getValue(), c.kept);
        EXPECT_EQ (p.parameters.getRawParameterValue (c.id)->load(), c.real);
        EXPECT_EQ (param.getCurrentValueAsText(), c.text);
        EXPECT_EQ (param.getNumSteps(), juce::String (c.id) == "mode" ? 4 : 3);
        EXPECT_TRUE (param.isDiscrete());
    }
    ReverbProcessor p;
    EXPECT_FLOAT_EQ (parameter (p, "mode").getValueForText ("Ambience"), 2.0f / 3.0f);
}

TEST (ParameterLayout, VersionHintsAndRanges)
{
    ReverbProcessor p;
    for (auto* param : p.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param);
        // The decay and tone parameters that exist once per mode carry version hint 2; the rest,
        // bypass included, carry 1. JUCE uses the hint to keep the order of Audio Unit parameters
        // stable when new ones are added.
        const bool perMode =
            withId->getParameterID().startsWith ("decay") || withId->getParameterID().startsWith ("tone");
        EXPECT_EQ (withId->getVersionHint(), perMode ? 2 : 1) << withId->getParameterID();
    }

    const auto& density = parameter (p, "density").getNormalisableRange();
    EXPECT_EQ (density.start, 0.0f);
    EXPECT_EQ (density.end, 125.0f);
    EXPECT_FLOAT_EQ (density.interval, 0.1f);

    const auto& hall = parameter (p, "decayhall").getNormalisableRange();
    EXPECT_EQ (hall.start, 1.0f);
    EXPECT_EQ (hall.end, 10.0f);
    // The range is logarithmic: from 1 to 10 the middle is sqrt (1 * 10) = 3.162, where a linear
    // range would have 5.5. The conversion back does not snap, since five digits would give
    // 3.1623, which is 2.2e-5 off and beyond the tolerance of 1e-5.
    EXPECT_NEAR (hall.convertTo0to1 (std::sqrt (10.0f)), 0.5f, 1e-6f);
    EXPECT_NEAR (hall.convertFrom0to1 (0.5f), std::sqrt (10.0f), 1e-5f);
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

TEST (ParameterText, ValueTexts)
{
    const TextCase cases[] = {
        { "toneplate", 19990.0f, "Off" },   { "toneplate", 19989.0f, "20.0 kHz" },
        { "tonehall", 5400.0f, "5.4 kHz" }, { "toneroom", 20000.0f, "20.0 kHz" },
        { "predelay", 12.3f, "12.3 ms" },   { "predelay", 0.0f, "0 ms" },
        { "mix", 12.5f, "12.5 %" },         { "bass", 1.5f, "x1.5" },
        { "lpf", 12345.0f, "12.35 kHz" },   { "deessthr", -60.0f, "-60.0 dB" },
        { "decayhall", 10.0f, "10.0 s" },   { "lowcut", 1000.0f, "1000 Hz" },
    };
    ReverbProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.value), c.text) << c.id << " " << c.value;
}

// Bare small numbers count as kHz and larger ones as Hz: "2.5" gives 2500 and "800" gives 800.
// "120" for the de-ess low is thus 120 Hz and is raised to the limit of 2000. "off" has a value
// that depends on the parameter, and text without a number ends at the lower limit, as "hello"
// gives 40.
TEST (ParameterText, Parsers)
{
    const TextCase cases[] = {
        { "lpf", 20000.0f, "off" },       { "lpf", 20000.0f, "OFF" },     { "lpf", 5000.0f, "5k" },
        { "lpf", 2500.0f, "2.5" },        { "lpf", 800.0f, "800" },       { "lpf", 12000.0f, "12 kHz" },
        { "lpf", 12000.0f, "  12k  " },   { "tonehall", 5400.0f, "off" }, { "toneplate", 20000.0f, "Off" },
        { "deesslo", 3000.0f, "3" },      { "deesslo", 2000.0f, "120" },  { "deesshi", 16000.0f, "off" },
        { "bass", 0.5f, "x0.5" },         { "bass", 0.5f, "0.5" },        { "bass", 0.5f, "0.5x" },
        { "bass", 1.5f, "x1.5" },         { "bass", 1.5f, "X1.5" },       { "decayplate", 4.2f, "4.2 s" },
        { "monobass", 200.0f, "200 Hz" }, { "monobass", 40.0f, "hello" }, { "mix", 55.5f, "55.5" },
    };
    ReverbProcessor p;
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parsed (p, c.id, c.text), c.value) << c.id << " '" << c.text << "'";
}

// Numbers use a point and six significant digits whatever the locale, so 1234567 becomes
// 1.23457e+06. The frequency parser returns 0 as it stands; limits are applied later, by the
// parameter.
TEST (ParameterText, NumberFormsIgnoreTheProcessLocale)
{
    EXPECT_EQ (reverb::params::generalNumber (30.0), "30");
    EXPECT_EQ (reverb::params::generalNumber (0.1), "0.1");
    EXPECT_EQ (reverb::params::generalNumber (1234567.0), "1.23457e+06");
    EXPECT_EQ (reverb::params::parseFrequency ("0", 20000.0f), 0.0f);
}

// The rounding step follows the size of the value: 1234.567 becomes 1234.6 and 0.0123456 becomes
// 0.012346. Values outside the limits, infinities and negative numbers included, go to the nearest
// limit.
TEST (ParameterLayout, LogRangesSnapToFiveSignificantDigits)
{
    using reverb::params::snapSignificant;
    EXPECT_FLOAT_EQ (snapSignificant (20.0f, 20000.0f, 1234.567f), 1234.6f);
    EXPECT_FLOAT_EQ (snapSignificant (0.1f, 20.0f, 2.345678f), 2.3457f);
    EXPECT_FLOAT_EQ (snapSignificant (0.01f, 20.0f, 0.0123456f), 0.012346f);
    EXPECT_FLOAT_EQ (snapSignificant (500.0f, 20000.0f, 25000.0f), 20000.0f);
    EXPECT_FLOAT_EQ (snapSignificant (0.5f, 2.0f, -1.0f), 0.5f);
    EXPECT_FLOAT_EQ (snapSignificant (0.6f, 10.0f, std::numeric_limits<float>::infinity()), 10.0f);
    EXPECT_FLOAT_EQ (snapSignificant (0.6f, 10.0f, -std::numeric_limits<float>::infinity()), 0.6f);

    ReverbProcessor p;
    auto& lowcut = parameter (p, "lowcut");
    // The same snapping must reach the stored value when a host writes one, not just the helper
    // function.
    lowcut.setValueNotifyingHost (lowcut.convertTo0to1 (123.456f));
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("lowcut")->load(), 123.46f);
}

// Rounds to the nearest index with halves going up, then limits to 0..3: 1.5 gives 2, and 9 gives
// 3.
TEST (ParameterLayout, ModeIndexFromStoredValues)
{
    using reverb::params::modeIndex;
    EXPECT_EQ (modeIndex (-1.0f), 0);
    EXPECT_EQ (modeIndex (0.49f), 0);
    EXPECT_EQ (modeIndex (0.5f), 1);
    EXPECT_EQ (modeIndex (1.5f), 2);
    EXPECT_EQ (modeIndex (2.6f), 3);
    EXPECT_EQ (modeIndex (9.0f), 3);
}

// Writes as a host does. The raw value is updated within the call, so a test can read it on the
// next line.
void setReal (ReverbProcessor& p, const juce::String& id, float value)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

TEST (ParameterBinding, SnapshotTakesTheCurrentModesDecayAndTone)
{
    ReverbProcessor p;
    reverb::params::Pointers table;
    reverb::params::bind (table, p.parameters);

    // Mode 1 is the hall, so decay and tone must come from decayhall and tonehall, not from the
    // plate values that are current by default.
    setReal (p, "mode", 1.0f);
    setReal (p, "decayhall", 4.2f);
    setReal (p, "tonehall", 3000.0f);
    setReal (p, "mix", 55.0f);
    setReal (p, "cuton", 0.0f);

    const auto s = reverb::params::snapshot (table);
    EXPECT_EQ (s.mode, 1.0f);
    EXPECT_FLOAT_EQ (s.decay, 4.2f);
    EXPECT_FLOAT_EQ (s.tone, 3000.0f);
    EXPECT_FLOAT_EQ (s.mix, 55.0f);
    EXPECT_EQ (s.cuton, 0.0f);
    // The host list has no ids for these four fields, so the snapshot has to fill them by itself.
    EXPECT_EQ (s.variant, 3.0f);
    EXPECT_EQ (s.duck, 0.0f);
    EXPECT_EQ (s.duckon, 0.0f);
    EXPECT_EQ (s.deessrange, 12.0f);

    // Stores straight into the raw value, past the parameter's own rounding. 2.6 rounds to mode 3,
    // the room, and the table bound earlier sees the change without a second bind.
    p.parameters.getRawParameterValue ("mode")->store (2.6f);
    setReal (p, "decayroom", 3.0f);
    EXPECT_FLOAT_EQ (reverb::params::snapshot (table).decay, 3.0f);
}

TEST (ParameterBinding, UnboundTableAndNonFiniteValuesGiveDefaults)
{
    const quorvane::space::engines::EngineParams defaults;
    const auto unbound = reverb::params::snapshot (reverb::params::Pointers {});
    for (int i = 0; i < quorvane::space::engines::EngineParams::numFields; ++i)
        EXPECT_EQ (unbound[i], defaults[i]) << i;

    ReverbProcessor p;
    reverb::params::Pointers table;
    reverb::params::bind (table, p.parameters);
    // These entries stay null after binding, so the snapshot has to accept single null pointers as
    // well as a wholly empty table.
    EXPECT_EQ (table.values[1], nullptr);
    EXPECT_EQ (table.values[12], nullptr);
    EXPECT_EQ (table.values[21], nullptr);
    // A new processor is in plate mode, so the snapshot reads this NaN as its decay and has to
    // fall back to the default of 2 s.
    p.parameters.getRawParameterValue ("decayplate")->store (std::nanf (""));
    EXPECT_EQ (reverb::params::snapshot (table).decay, 2.0f);
    EXPECT_FALSE (reverb::params::hasParameter ("duckon"));
    EXPECT_TRUE (reverb::params::hasParameter ("deessthr"));
}

TEST (ParameterLayout, TailLengthFollowsDecayAndBass)
{
    struct Case
    {
        float mode;
        const char* decayId;
        float decay;
        float bass;
        double seconds;
    };
    // The expected seconds fit 0.5 + 2.5 * decay * max (bass, 1): 10 s with bass 2 gives 50.5, and
    // 0.25 s with bass 0.5 gives 1.125. A bass factor below 1 does not shorten the tail.
    const Case cases[] = {
        { 0.0f, "decayplate", 2.0f, 1.0f, 5.5 },
        { 1.0f, "decayhall", 10.0f, 2.0f, 50.5 },
        { 2.0f, "decayambience", 0.25f, 0.5f, 1.125 },
    };
    for (const auto& c : cases)
    {
        ReverbProcessor p;
        setReal (p, "mode", c.mode);
        setReal (p, c.decayId, c.decay);
        setReal (p, "bass", c.bass);
        EXPECT_NEAR (p.getTailLengthSeconds(), c.seconds, 1e-6) << c.decayId;
    }
}
} // namespace
