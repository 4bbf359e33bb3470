/*
 * Checks two switches of the plug-in workspace, mix lock and wet only, each of which acts only
 * while its button is shown. The tests set the stored switch, show or hide the button through the
 * fixture, then compare the effective state with the stored one. For the mix lock they follow
 * parameter values through factory, user and default preset loads. For wet only they also render
 * audio twice from identical input and compare the samples.
 */
#include "Fixture.h"

#include <cmath>

namespace wspresets
{
namespace
{
using testing_support::pumpMessages;

TEST_F (PresetTest, MixLockKeepsTheMixWhileItsButtonIsShown)
{
    // The mixes 57 and 13 differ from each other and from the 21 and 14 set by hand below, so a
    // wrong source shows up in the value.
    const int backing = factoryIndexOf ("Backing Vocals (set back)"); // mix 57
    const int podcast = factoryIndexOf ("Podcast");                   // mix 13
    ASSERT_GE (backing, 0);
    ASSERT_GE (podcast, 0);

    // The first flag shows the mix lock's button, the second the wet-only one.
    showButtons (true, false);
    // The setter returns the previous state, so false here means the lock was off before.
    EXPECT_FALSE (ws().setMixLock (true));
    EXPECT_TRUE (ws().mixLockEffective());
    set ("mix", 21.0f);

    ws().loadFactory (backing);
    EXPECT_FLOAT_EQ (real ("mix"), 21.0f);
    EXPECT_EQ ((double)refValue ("mix"), 57.0) << "the reference still records the preset's mix";
    EXPECT_FALSE (ws().isModified()) << "the mix is not compared while it is locked";

    // The file changes mix and width together: width must move to 40 while the locked mix stays at
    // 21, which shows that the lock holds back one parameter and not the whole load.
    writeRaw ("Loud.reverb", "mix_pct = 88.0\nwidth_pct = 40.0\n");
    ASSERT_TRUE (ws().loadUser ("Loud"));
    EXPECT_FLOAT_EQ (real ("mix"), 21.0f);
    EXPECT_FLOAT_EQ (real ("width"), 40.0f);

    set ("width", 100.0f);
    ws().loadDefault();
    EXPECT_FLOAT_EQ (real ("mix"), 21.0f);
    EXPECT_FLOAT_EQ (real ("width"), 100.0f);
    EXPECT_FALSE (ws().isModified());

    // Hidden button, switch still on: presets set the mix again.
    showButtons (false, false);
    EXPECT_TRUE (ws().mixLock.load());
    EXPECT_FALSE (ws().mixLockEffective());
    EXPECT_TRUE (ws().isModified()) << "the mix differs from the default once it counts";
    ws().loadFactory (podcast);
    EXPECT_FLOAT_EQ (real ("mix"), 13.0f);
    set ("mix", 14.0f);
    EXPECT_TRUE (ws().isModified());
}

TEST_F (PresetTest, SwitchesReportThePreviousValueAndCountChanges)
{
    struct Step
    {
        bool on;
        bool previous;
        bool counted;
    };
    for (auto setter : { &reverb::Workspace::setMixLock, &reverb::Workspace::setWetOnly })
    {
        // The four steps cover both states and both repeats. They start from off and end at off,
        // and only a real change may move the generation counter.
        for (const auto& s : { Step { true, false, true }, Step { true, true, false }, Step { false, true, true },
                               Step { false, false, false } })
        {
            const int before = ws().generation.load();
            EXPECT_EQ ((ws().*setter) (s.on), s.previous);
            EXPECT_EQ (ws().generation.load() != before, s.counted);
        }
    }
}

TEST_F (PresetTest, WetOnlyTakesEffectOnlyWhileItsButtonIsShown)
{
    ws().setWetOnly (true);
    EXPECT_FALSE (ws().wetOnlyEffective.load()) << "button hidden";
    EXPECT_FALSE (ws().refreshWetOnly());

    showButtons (false, true);
    EXPECT_TRUE (ws().refreshWetOnly());
    EXPECT_TRUE (ws().wetOnlyEffective.load());

    showButtons (false, false);
    // 250 ms covers two 100 ms tick periods, so the change arrives without a direct call to
    // refreshWetOnly.
    pumpMessages (250); // the 10 Hz tick notices
    EXPECT_FALSE (ws().wetOnlyEffective.load());
    EXPECT_TRUE (ws().wetOnly.load()) << "the stored switch keeps its value";

    showButtons (false, true);
    pumpMessages (250);
    EXPECT_TRUE (ws().wetOnlyEffective.load());

    ws().setWetOnly (false);
    EXPECT_FALSE (ws().wetOnlyEffective.load()) << "at once";
}

// Runs an impulse and some noise through a processor and returns the output.
std::vector<float> render (reverb::ReverbProcessor& p, int blocks)
{
    constexpr int n = 256;
    p.prepareToPlay (48000.0, n);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    // The fixed seed gives each call the same noise, so two renders can differ only through the
    // processor and its settings.
    juce::Random random (7);
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, b == 0 && i == 0 ? 1.0f : (random.nextFloat() - 0.5f) * 0.1f);
        p.processBlock (buffer, midi);
        // The block is processed in place, then appended as 256 left and 256 right samples; 40
        // blocks give 20480 values.
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
    }
    return out;
}

// Returns the largest absolute gap between samples at the same index. Only the common length is
// compared, and empty input gives 0.
double difference (const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, (double)std::abs (a[i] - b[i]));
    return d;
}

TEST_F (PresetTest, WetOnlyRunsTheAudioAtFullMix)
{
    set ("mix", 100.0f);
    const auto reference = render (*processor, 40);
    set ("mix", 0.0f);
    // Without this check the comparison below would also pass if the mix had no effect on the
    // output.
    ASSERT_GT (difference (render (*processor, 40), reference), 1e-3) << "the mix matters";

    showButtons (false, true);
    ws().setWetOnly (true);
    ASSERT_TRUE (ws().wetOnlyEffective.load());
    EXPECT_LT (difference (render (*processor, 40), reference), 1e-6);
    EXPECT_FLOAT_EQ (real ("mix"), 0.0f) << "the parameter itself is left alone";
}
} // namespace
} // namespace wspresets
