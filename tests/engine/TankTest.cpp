#include "TankHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

using namespace tank_testing;

namespace
{
constexpr double fs = 48000.0;

// Pre-delay is zero here, so measured onsets and decay windows start with the tank itself.
EngineParams paramsFor (int tank, float decay = 2.0f)
{
    EngineParams p;
    p.mode = static_cast<float> (tank);
    p.decay = decay;
    p.predelay = 0.0f;
    return p;
}

// Measures the half-open window from fromSeconds to toSeconds, with the end cut to the buffer
// length. At 48 kHz, 2.75 to 3.0 s covers samples 132000 to 143999. A window without samples gives
// 0, since the sum stays 0 and the divisor is at least 1.
double rms (const std::vector<float>& x, double fromSeconds, double toSeconds, double sampleRate = fs)
{
    const auto from = static_cast<std::size_t> (fromSeconds * sampleRate);
    const auto to = std::min (x.size(), static_cast<std::size_t> (toSeconds * sampleRate));
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / std::max<std::size_t> (1, to - from));
}

bool allFinite (const Stereo& s)
{
    for (std::size_t i = 0; i < s.left.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

// Compares with exact zero, so even the faintest sample counts as the onset; returns -1 when the
// whole buffer is zero.
int firstNonZero (const std::vector<float>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return static_cast<int> (i);
    return -1;
}

// Demands exact equality, without tolerance. A failing ASSERT leaves only this helper, so the
// calling test carries on with its next statement.
void expectSameSamples (const Stereo& a, const Stereo& b)
{
    ASSERT_EQ (a.left.size(), b.left.size());
    for (std::size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << i;
        ASSERT_EQ (a.right[i], b.right[i]) << i;
    }
}
} // namespace

TEST (Tank, EveryVoicingRingsOutAFiniteDecayingTail)
{
    for (int t = 0; t < numTanks; ++t)
    {
        auto tank = builtTank (t, fs, paramsFor (t, 1.0f));
        const auto r = impulseResponse (*tank, static_cast<int> (3.0 * fs));
        SCOPED_TRACE (t);
        EXPECT_TRUE (allFinite (r));
        // The early level must itself be clearly above zero, or a silent tank could not be told
        // from one that decayed.
        const double early = rms (r.left, 0.0, 0.25);
        EXPECT_GT (early, 1e-4);
        EXPECT_GT (rms (r.right, 0.0, 0.25), 1e-4);
        EXPECT_LT (rms (r.left, 2.75, 3.0), early * 1e-4); // more than 80 dB down
        EXPECT_NE (r.left, r.right);                       // a stereo tail
    }
}

TEST (Tank, EveryRateGivesAFiniteDecayingTail)
{
    for (double rate : { 22050.0, 44100.0, 88200.0, 192000.0 })
        for (int t = 0; t < numTanks; ++t)
        {
            auto tank = builtTank (t, rate, paramsFor (t, 0.5f));
            const auto r = impulseResponse (*tank, static_cast<int> (1.2 * rate));
            SCOPED_TRACE (testing::Message() << t << " at " << rate);
            EXPECT_TRUE (allFinite (r));
            // One second is two decay times at 0.5 s, about 120 dB of fall; the test asks for 60
            // dB, which leaves room at every rate.
            EXPECT_LT (rms (r.left, 1.0, 1.2, rate), rms (r.left, 0.0, 0.2, rate) * 1e-3);
        }
}

TEST (Tank, DecayTimeMatchesTheSetting)
{
    const struct
    {
        int tank;
        float decay;
    } cases[] = {
        { plateTank, 1.0f }, { plateTank, 2.0f },    { plateTank, 4.0f }, { hallTank, 1.0f }, { hallTank, 2.0f },
        { hallTank, 4.0f },  { ambienceTank, 2.0f }, { roomTank, 1.0f },  { roomTank, 2.0f }, { roomTank, 4.0f },
    };
    for (auto c : cases)
    {
        auto tank = builtTank (c.tank, fs, paramsFor (c.tank, c.decay));
        // The render outlasts the decay time so that the fit has enough tail: a 4 s setting
        // renders 5.5 s.
        const auto r = impulseResponse (*tank, static_cast<int> ((1.3 * c.decay + 0.3) * fs));
        // The tolerance is 5 percent of the setting, for example 0.2 s at 4 s, measured in the
        // band from 500 to 2000 Hz.
        EXPECT_NEAR (rt60 (r.left, fs, 500.0, 2000.0), c.decay, 0.05 * c.decay) << c.tank << " at " << c.decay << " s";
    }
}

TEST (Tank, BassMultiplierScalesTheLowDecayOnly)
{
    // Returns the decay time within one frequency band for a given bass multiplier. At a
    // multiplier of 2 the 1 s low decay grows to about 2 s, which the 3.5 s render still covers.
    auto measure = [] (float bass, double lo, double hi) {
        auto p = paramsFor (roomTank, 1.0f);
        p.bass = bass;
        auto tank = builtTank (roomTank, fs, p);
        const auto r = impulseResponse (*tank, static_cast<int> (3.5 * fs));
        return rt60 (r.left, fs, lo, hi);
    };
    const double lowAtOne = measure (1.0f, 40.0, 100.0);
    const double highAtOne = measure (1.0f, 2000.0, 4000.0);
    for (float bass : { 0.5f, 2.0f })
    {
        // Dividing by the decay at multiplier 1 cancels the band's own offset from the nominal
        // time, so the ratio should equal the multiplier: 0.5 must land within 0.45 to 0.55.
        EXPECT_NEAR (measure (bass, 40.0, 100.0) / lowAtOne, bass, 0.1 * bass) << bass;
        // The high band must keep its decay whatever the bass does, within 5 percent.
        EXPECT_NEAR (measure (bass, 2000.0, 4000.0) / highAtOne, 1.0, 0.05) << bass;
    }
}

TEST (Tank, PlainTapsStartExactlyAtTheirFirstTap)
{
    // At predelay 0 the impulse leaves the pre-delay after one sample and
    // reaches delay 1 of both halves at once; the earliest tap on delay 1
    // sets the onset. Rows: Hall left 266, right 353; Room left 150, right 190.
    const struct
    {
        int tank;
        double sampleRate;
        int left, right;
    } cases[] = {
        { hallTank, 48000.0, 266, 353 }, { hallTank, 96000.0, 266, 353 }, { hallTank, 44100.0, 266, 353 },
        { roomTank, 48000.0, 150, 190 }, { roomTank, 96000.0, 150, 190 }, { roomTank, 44100.0, 150, 190 },
    };
    for (auto c : cases)
    {
        auto tank = builtTank (c.tank, c.sampleRate, paramsFor (c.tank));
        const auto r = impulseResponse (*tank, static_cast<int> (0.05 * c.sampleRate));
        // Tap positions are given in samples at 29761 Hz, and k converts them to the current rate
        // and tank size. With a size of 1 at 48 kHz, k is about 1.613, so tap 266 becomes 429 and
        // the onset is sample 430 once the one-sample pre-delay is added.
        const double k = c.sampleRate / 29761.0 * voicingFor (c.tank).size;
        EXPECT_EQ (firstNonZero (r.left), 1 + static_cast<int> (std::round (c.left * k)))
            << c.tank << " at " << c.sampleRate;
        EXPECT_EQ (firstNonZero (r.right), 1 + static_cast<int> (std::round (c.right * k)))
            << c.tank << " at " << c.sampleRate;
    }
}

TEST (Tank, PredelayIsAtLeastOneSampleAndAtMostOneHundredMilliseconds)
{
    const struct
    {
        double ms;
        int samples;
    } cases[] = {
        { 0.0, 1 },
        { -5.0, 1 },
        { 0.01, 1 },
        { 10.0, 480 },
        { 100.0, 4800 },
        { 250.0, 4800 },
        { std::numeric_limits<double>::quiet_NaN(), 1 },
    };
    // At 48 kHz, 0.01 ms is 0.48 samples and is raised to 1, as are zero, negative and NaN values.
    // Anything above 100 ms is held at 4800 samples.
    for (auto c : cases)
    {
        Tank t;
        t.build (fs, voicingFor (roomTank));
        TankSettings s;
        s.predelayMs = c.ms;
        t.apply (s, 0.5);
        EXPECT_EQ (t.getPredelaySamples(), c.samples) << c.ms;
    }

    // The whole response moves by the pre-delay.
    auto p = paramsFor (roomTank);
    auto plain = builtTank (roomTank, fs, p);
    p.predelay = 250.0f;
    auto delayed = builtTank (roomTank, fs, p);
    const auto a = impulseResponse (*plain, 12000);
    const auto b = impulseResponse (*delayed, 12000);
    // The plain tank already delays by 1 sample and the delayed one by 4800, so the shift is 4799.
    EXPECT_EQ (firstNonZero (b.left), firstNonZero (a.left) + 4799);
    // The pre-delay must only move the response, so the overlapping samples match exactly.
    for (int i = 0; i < 12000 - 4799; ++i)
        ASSERT_EQ (b.left[static_cast<std::size_t> (i + 4799)], a.left[static_cast<std::size_t> (i)]) << i;
}

TEST (Tank, DiffusionFollowsTheDensity)
{
    const struct
    {
        int tank;
        double density;
        float input1, input2, onset;
    } cases[] = {
        { plateTank, 0.0, 0.0f, 0.0f, 0.0f },          { plateTank, 1.0, 0.75f, 0.625f, 0.6f },
        { plateTank, 1.25, 0.9375f, 0.78125f, 0.75f }, { plateTank, 3.0, 0.9375f, 0.78125f, 0.75f },
        { hallTank, 1.0, 0.375f, 0.3125f, 0.3f },      { hallTank, 0.0, 0.0f, 0.0f, 0.0f },
    };
    // Density multiplies all three coefficients and is capped at 1.25: for the plate, 0.75 * 1.25
    // gives 0.9375, and a density of 3 gives the same. The hall rows are half the plate's values
    // at the same density.
    for (auto c : cases)
    {
        Tank t;
        t.build (fs, voicingFor (c.tank));
        TankSettings s;
        s.density = c.density;
        t.apply (s, 0.5);
        EXPECT_FLOAT_EQ (t.getInputDiffusion1(), c.input1) << c.tank << " " << c.density;
        EXPECT_FLOAT_EQ (t.getInputDiffusion2(), c.input2);
        EXPECT_FLOAT_EQ (t.getOnsetDiffusion(), c.onset);
    }
}

TEST (Tank, DecayGainIsHeldBelowOneAndSetsTheAutomaticDiffusion)
{
    const struct
    {
        int tank;
        double gain;
        float held, diffusion2;
    } cases[] = {
        { plateTank, 1.5, 0.97f, 0.5f },    { plateTank, 0.2, 0.2f, 0.35f }, { plateTank, 0.0, 0.0f, 0.25f },
        { plateTank, -1.0, 0.0f, 0.25f },   { hallTank, 1.5, 0.97f, 0.3f },  { roomTank, 0.5, 0.5f, 0.25f },
        { ambienceTank, 0.3, 0.3f, 0.45f },
    };
    // The gain is held within 0 to 0.97. The plate rows follow gain plus 0.15, held within 0.25 to
    // 0.5: a gain of 0.2 gives 0.35, while 0 would give 0.15 and is raised to 0.25. Hall and room
    // end lower than this for their gains, at 0.3 and 0.25.
    for (auto c : cases)
    {
        Tank t;
        t.build (fs, voicingFor (c.tank));
        t.apply (TankSettings(), c.gain);
        EXPECT_FLOAT_EQ (t.getDecayGain(), c.held) << c.tank << " " << c.gain;
        EXPECT_FLOAT_EQ (t.getDecayDiffusion2(), c.diffusion2) << c.tank << " " << c.gain;
    }
}

TEST (Tank, ResetGivesTheSameResponseAsBuild)
{
    for (int t = 0; t < numTanks; ++t)
    {
        auto p = paramsFor (t);
        p.bass = 1.5f;
        p.lpfon = 1.0f;
        auto tank = builtTank (t, fs, p);
        const auto first = impulseResponse (*tank, 20000, 100);
        // Disturb every state: more signal and a gliding bass.
        auto changed = settingsFor (t, p);
        changed.settings.bass = 0.5;
        tank->apply (changed.settings, changed.gain);
        impulseResponse (*tank, 3000);
        // Put the original settings back before the reset. The reset then completes the glide
        // towards them; in the opposite order the glide would still be running during the
        // comparison.
        tank->apply (settingsFor (t, p).settings, settingsFor (t, p).gain);
        tank->reset();
        SCOPED_TRACE (t);
        expectSameSamples (impulseResponse (*tank, 20000, 100), first);
    }
}

TEST (Tank, BlockSizeDoesNotChangeTheOutput)
{
    for (int t = 0; t < numTanks; ++t)
    {
        auto a = builtTank (t, fs, paramsFor (t));
        auto b = builtTank (t, fs, paramsFor (t));
        SCOPED_TRACE (t);
        // Each tank is rendered once from its fresh state, in blocks of 1 and of 1000. Since 1000
        // is a multiple of neither 32 nor 64, the tank's internal update intervals have to carry
        // over from one call to the next.
        expectSameSamples (impulseResponse (*a, 6000, 1), impulseResponse (*b, 6000, 1000));
    }
}

TEST (Tank, LengthsScaleWithTheRateAndSize)
{
    // Lengths in samples at 29761 Hz, as in the onset test. The first index is the half of the
    // tank and the second the delay within it, in the order loopLength takes them.
    const double loops[2][4] = { { 672, 4453, 1800, 3720 }, { 908, 4217, 2656, 3163 } };
    const double diffusers[4] = { 142, 107, 379, 277 };
    const double taps[14] = { 266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121 };
    const double onsetMs[8] = { 0.7, 1, 1.45, 2.1, 3, 4.3, 6.2, 9 };
    // Trial division up to the square root is enough, because a composite number has a divisor no
    // larger than that.
    auto isPrime = [] (int x) {
        if (x < 2)
            return false;
        for (int d = 2; d * d <= x; ++d)
            if (x % d == 0)
                return false;
        return true;
    };
    for (int t = 0; t < numTanks; ++t)
        for (double rate : { 96000.0, 44100.0 })
        {
            Tank tank;
            tank.build (rate, voicingFor (t));
            const double k = rate / 29761.0 * voicingFor (t).size;
            EXPECT_DOUBLE_EQ (tank.scale(), k);
            for (int h = 0; h < 2; ++h)
                for (int s = 0; s < 4; ++s)
                    EXPECT_EQ (tank.loopLength (h, s), std::lround (loops[h][s] * k)) << t << " " << h << " " << s;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (tank.inputDiffuserLength (i), std::lround (diffusers[i] * k));
            for (int i = 0; i < 14; ++i)
                EXPECT_EQ (tank.outputTap (i), std::lround (taps[i] * k));
            for (int i = 0; i < 8; ++i)
            {
                // Onset lengths are rounded up, not to nearest. The small subtraction keeps a
                // product that should be whole, such as 1 ms at 96 kHz, from being lifted to 97 by
                // rounding error.
                const int n = static_cast<int> (std::ceil (onsetMs[i] * rate / 1000.0 - 1e-9));
                const int length = tank.onsetLength (i);
                EXPECT_GE (length, n);
                EXPECT_TRUE (isPrime (length)) << length;
                // No prime may lie between the minimum and the chosen length, which makes it the
                // smallest one that fits. At 44.1 kHz, 1 ms gives a minimum of 45; 45 and 46 are
                // composite, so the length is 47.
                for (int m = n; m < length; ++m)
                    EXPECT_FALSE (isPrime (m)) << m;
            }
        }
    Tank at96;
    at96.build (96000.0, voicingFor (plateTank));
    EXPECT_EQ (at96.onsetLength (0), 71); // the first prime from ceil(0.7 * 96) = 68
    EXPECT_EQ (at96.onsetLength (1), 97); // from 96
}

// Plays a steady sine, switches the low-cut slope midway and compares the waveform's steepest step
// during the fade with the steepest step just before it.
TEST (Tank, LowCutSlopeChangeCrossfadesWithoutAStep)
{
    auto p = paramsFor (plateTank);
    auto tank = builtTank (plateTank, fs, p);
    const int n = static_cast<int> (0.6 * fs);
    std::vector<float> in (static_cast<std::size_t> (n)), l (in.size()), r (in.size());
    for (int i = 0; i < n; ++i)
        in[static_cast<std::size_t> (i)] =
            static_cast<float> (0.5 * std::sin (2.0 * 3.14159265358979 * 110.0 * i / fs));

    const int change = static_cast<int> (0.5 * fs);
    // Half a second of sine lets the filter and tail settle, so the window before the change is a
    // fair reference.
    tank->process (in.data(), in.data(), l.data(), r.data(), change);
    auto s = settingsFor (plateTank, p);
    s.settings.lowCutSlopeDb = 24;
    tank->apply (s.settings, s.gain);
    // The apply call only starts the fade; it takes processed samples to finish it.
    EXPECT_FALSE (tank->lowCutFader().settled);
    // 1440 samples, within which the crossfade has to complete.
    const int fade = static_cast<int> (0.03 * fs);
    tank->process (in.data() + change, in.data() + change, l.data() + change, r.data() + change, fade);
    EXPECT_TRUE (tank->lowCutFader().settled);
    EXPECT_EQ (tank->lowCutFader().index, 3);

    // Starts at from + 1 so that both samples of each pair lie inside the window.
    auto largestStep = [&] (int from, int to) {
        float largest = 0.0f;
        for (int i = from + 1; i < to; ++i)
            largest =
                std::max (largest, std::fabs (l[static_cast<std::size_t> (i)] - l[static_cast<std::size_t> (i - 1)]));
        return largest;
    };
    // Both windows span 1440 samples, or 3.3 periods of 110 Hz, so each contains the sine's
    // steepest point. A click from the switch would exceed the 5 percent margin.
    EXPECT_LE (largestStep (change, change + fade), 1.05f * largestStep (change - fade, change));
}

TEST (Tank, LowPassTurnsOffByCrossfadingToTheUnfilteredSignal)
{
    auto p = paramsFor (plateTank);
    p.lpfon = 1.0f;
    p.lpf = 2000.0f;
    p.lpfslope = 2.0f;
    auto tank = builtTank (plateTank, fs, p);
    // The first setting is in place without a fade, so the fader is already settled before any
    // audio runs.
    EXPECT_EQ (tank->lowPassFader().index, 3);
    EXPECT_TRUE (tank->lowPassFader().settled);

    auto off = settingsFor (plateTank, p);
    // A corner of 20 kHz selects index 0, the unfiltered path. The index changes as soon as the
    // settings are applied, while settled turns true only after the fade has been processed.
    off.settings.lowPassHz = 20000.0;
    tank->apply (off.settings, off.gain);
    EXPECT_EQ (tank->lowPassFader().index, 0);
    EXPECT_FALSE (tank->lowPassFader().settled);
    // 2000 samples are about 42 ms, long enough for the fade to end.
    impulseResponse (*tank, 2000);
    EXPECT_TRUE (tank->lowPassFader().settled);

    // Switching back on without a new corner crossfades to the earlier design.
    tank->apply (settingsFor (plateTank, p).settings, off.gain);
    EXPECT_EQ (tank->lowPassFader().index, 3);
    EXPECT_FALSE (tank->lowPassFader().settled);
}

TEST (Tank, LowPassCornerChangesCrossfadeAndLaterOnesWaitOrTurnRound)
{
    // The sections of a new corner fade in over 20 ms beside the old ones. A
    // change that comes meanwhile waits for the end (then the latest corner
    // fades in), one back to the old corner turns the crossfade round.
    constexpr int fade = 960;
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, double>> changes; // sample, corner
        int arrival;                                 // sample from which on the last corner is designed alone
        bool bounded;
    };
    std::vector<Case> cases {
        { "one change", { { 0, 19999.0 } }, fade, false },
        { "a change during the crossfade waits for its end", { { 0, 19999.0 }, { 300, 3000.0 } }, 2 * fade, false },
        { "a change back turns the crossfade round", { { 0, 19999.0 }, { 300, 500.0 } }, 600, false },
        { "a change before anything was heard aims it anew", { { 0, 19999.0 }, { 0, 3000.0 } }, fade, false },
        { "the same corner again changes nothing", { { 0, 500.0 } }, 0, false },
    };
    Case automation { "automation on every block", {}, 64 * 40 + 2 * fade, true };
    for (int k = 0; k <= 40; ++k)
        automation.changes.push_back ({ 64 * k, 500.0 + 400.0 * k });
    cases.push_back (automation);

    auto p = paramsFor (plateTank);
    p.lpfon = 1.0f;
    p.lpf = 500.0f;
    p.lpfslope = 2.0f;
    const auto tone = [] (int i) { return (float)(0.5 * std::sin (2.0 * 3.141592653589793 * 100.0 * i / fs)); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tank = builtTank (plateTank, fs, p);
        auto a = settingsFor (plateTank, p);
        constexpr int before = 24000;
        float previous = 0.0f, dummy = 0.0f, largestBefore = 0.0f;
        for (int i = 0; i < before; ++i)
        {
            const float x = tone (i);
            float out;
            tank->process (&x, &x, &out, &dummy, 1);
            if (i > before / 2)
                largestBefore = std::max (largestBefore, std::fabs (out - previous));
            previous = out;
        }
        int arrived = -1;
        size_t next = 0;
        float largestAfter = 0.0f;
        for (int j = 0; j < 6000; ++j)
        {
            while (next < c.changes.size() && c.changes[next].first == j)
            {
                a.settings.lowPassHz = c.changes[next++].second;
                tank->apply (a.settings, a.gain);
            }
            const bool there = ! tank->lowPassFading() && tank->lowPassCorner() == c.changes.back().second;
            if (there && arrived < 0 && next == c.changes.size())
                arrived = j;
            if (! there)
                arrived = -1;
            const float x = tone (before + j);
            float out;
            tank->process (&x, &x, &out, &dummy, 1);
            largestAfter = std::max (largestAfter, std::fabs (out - previous));
            previous = out;
        }
        ASSERT_GE (arrived, 0);
        if (c.bounded)
            EXPECT_LE (arrived, c.arrival);
        else
            EXPECT_EQ (arrived, c.arrival);
        // The tone goes on as smoothly as before (a design that jumped under
        // its sections' states would ring).
        EXPECT_LE (largestAfter, 1.25f * largestBefore);
    }
}

TEST (Tank, LowPassRemovesHighFrequenciesFromTheTail)
{
    // Returns the energy left in the tail after a 6 kHz high-pass, so that only content far above
    // the 1 kHz low-pass corner is counted.
    auto energyAbove = [] (bool lowPassOn) {
        auto p = paramsFor (plateTank);
        p.lpfon = lowPassOn ? 1.0f : 0.0f;
        p.lpf = 1000.0f;
        p.lpfslope = 2.0f;
        auto tank = builtTank (plateTank, fs, p);
        const auto r = impulseResponse (*tank, 24000);
        Svf hp;
        hp.init (fs, 1);
        hp.designButterworth (Svf::Kind::highPass, 6000.0, 0.7071);
        double e = 0.0;
        for (float x : r.left)
        {
            const double y = hp.tick (0, x);
            e += y * y;
        }
        return e;
    };
    // A ratio of 1e-4 in energy is 40 dB.
    EXPECT_LT (energyAbove (true), 1e-4 * energyAbove (false));
}

TEST (Tank, CornersAtOrBelowZeroStayStable)
{
    const struct
    {
        double lowCut, lowPass;
    } cases[] = {
        { 0.0, 20000.0 }, { -100.0, 20000.0 }, { 150.0, 0.0 },
        { 150.0, -5.0 },  { -1.0, -1.0 },      { std::numeric_limits<double>::quiet_NaN(), 20000.0 },
    };
    // Each corner pair runs with all three slopes, the same slope on both filters, and on a new
    // Tank so that no state carries over from an earlier case.
    for (auto c : cases)
        for (int slope : { 6, 12, 24 })
        {
            Tank t;
            t.build (fs, voicingFor (plateTank));
            TankSettings s;
            s.predelayMs = 0.0;
            s.lowCutHz = c.lowCut;
            s.lowCutSlopeDb = slope;
            s.lowPassHz = c.lowPass;
            s.lowPassSlopeDb = slope;
            t.apply (s, 0.5);
            const auto r = impulseResponse (t, static_cast<int> (1.5 * fs));
            SCOPED_TRACE (testing::Message() << c.lowCut << " " << c.lowPass << " " << slope);
            EXPECT_TRUE (allFinite (r));
            // A corner this low passes slow content, but nothing grows.
            float peak = 0.0f;
            for (float x : r.left)
                peak = std::max (peak, std::fabs (x));
            EXPECT_LT (peak, 2.0f);
            // Together with the peak limit this rules out slow growth: the last quarter second
            // must be below a tenth of the opening level.
            EXPECT_LT (rms (r.left, 1.25, 1.5), 0.1 * rms (r.left, 0.0, 0.5));
        }
}

TEST (Tank, BassChangesStepEveryThirtyTwoSamples)
{
    Tank t;
    t.build (fs, voicingFor (roomTank));
    TankSettings s;
    // The first apply sets the bass directly; the second one, below, starts a glide.
    t.apply (s, 0.5);
    EXPECT_EQ (t.getBassMultiplier(), 1.0);
    s.bass = 2.0;
    t.apply (s, 0.5);
    // Long enough for the largest single call, 63 * 32 samples.
    std::vector<float> zeros (64 * 32), l (zeros.size()), r (zeros.size());
    t.process (zeros.data(), zeros.data(), l.data(), r.data(), 31);
    EXPECT_EQ (t.getBassMultiplier(), 1.0);
    // This is the 32nd sample since the change, where the first step falls. Steps are equal
    // ratios: going from 1 to 2 takes 64 of them, each a factor of about 1.0109.
    t.process (zeros.data(), zeros.data(), l.data(), r.data(), 1);
    EXPECT_DOUBLE_EQ (t.getBassMultiplier(), std::pow (2.0, 1.0 / 64.0));
    t.process (zeros.data(), zeros.data(), l.data(), r.data(), 63 * 32);
    EXPECT_EQ (t.getBassMultiplier(), 2.0); // never past the target

    s.bass = 0.25; // limited to 0.5
    t.apply (s, 0.5);
    t.reset(); // finishes the glide
    EXPECT_EQ (t.getBassMultiplier(), 0.5);
}

TEST (Tank, ProcessBeforeBuildIsSilent)
{
    Tank t;
    // The outputs start at 5 so that the test proves process writes zeros and does not merely
    // leave the buffers alone.
    std::vector<float> in (64, 1.0f), l (64, 5.0f), r (64, 5.0f);
    t.process (in.data(), in.data(), l.data(), r.data(), 64);
    for (std::size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ (l[i], 0.0f);
        EXPECT_EQ (r[i], 0.0f);
    }
}

TEST (Tank, WorksThroughTheEngineInterface)
{
    // Holding the tank as an Engine makes the calls below go through the base interface.
    std::unique_ptr<Engine> engine = builtTank (ambienceTank, fs, paramsFor (ambienceTank));
    std::vector<float> in (512, 0.0f), l (512), r (512);
    in[0] = 1.0f;
    engine->process (in.data(), in.data(), l.data(), r.data(), 512);
    // Summing magnitudes keeps positive and negative samples from cancelling.
    EXPECT_GT (std::accumulate (l.begin(), l.end(), 0.0, [] (double a, float x) { return a + std::fabs (x); }), 0.0);
    engine->reset();
}

TEST (EarlyTaps, SpreadOverTheirSpanWithUnitEnergyAndBalancedSigns)
{
    std::vector<double> positions, gains;
    // The span runs from 291 to 3171 samples: 60 ms at 48 kHz is 2880, plus the starting offset.
    const double a = 2.0 * 144.0 + 3.0, b = 0.06 * fs + a;
    makeEarlyTaps (12, a, b, 0x51ED270Bu + 0x7000u, 15.0 / 60.0, 18.0 / 60.0, positions, gains);
    ASSERT_EQ (positions.size(), 12u);
    double energy = 0.0;
    int positive = 0;
    for (std::size_t j = 0; j < 12; ++j)
    {
        EXPECT_GT (positions[j], a);
        EXPECT_LT (positions[j], b);
        if (j > 0)
        {
            EXPECT_GT (positions[j], positions[j - 1]);
        }
        energy += gains[j] * gains[j];
        positive += gains[j] > 0.0 ? 1 : 0;
    }
    // The squared gains add up to 1, so the taps as a set neither raise nor lower the energy.
    EXPECT_NEAR (energy, 1.0, 1e-12);
    EXPECT_EQ (positive, 6);
    // The first taps lie on the plateau and share one magnitude; later ones fade.
    EXPECT_DOUBLE_EQ (std::fabs (gains[0]), std::fabs (gains[1]));
    EXPECT_LT (std::fabs (gains[11]), std::fabs (gains[0]));

    std::vector<double> again, againGains;
    makeEarlyTaps (12, a, b, 0x51ED270Bu + 0x7000u, 15.0 / 60.0, 18.0 / 60.0, again, againGains);
    // Equal arguments must reproduce the pattern exactly; changing only the seed, further down,
    // must move the taps.
    EXPECT_EQ (again, positions);
    EXPECT_EQ (againGains, gains);
    makeEarlyTaps (12, a, b, 0x51ED270Bu + 0xE000u, 15.0 / 60.0, 18.0 / 60.0, again, againGains);
    EXPECT_NE (again, positions);
}

namespace
{
// A snapshot of the coefficients that glide, taken through the tank's getters, for comparing the
// start, course and end of a glide.
struct Coefficients
{
    float gain, damping, diffusion2, input1, input2, onset;

    static Coefficients of (const Tank& t)
    {
        return { t.getDecayGain(),       t.getDamping(),         t.getDecayDiffusion2(),
                 t.getInputDiffusion1(), t.getInputDiffusion2(), t.getOnsetDiffusion() };
    }

    // Exact comparison is intended: a glide has to land on its target, not just come near it.
    bool operator== (const Coefficients& o) const
    {
        return gain == o.gain && damping == o.damping && diffusion2 == o.diffusion2 && input1 == o.input1 &&
               input2 == o.input2 && onset == o.onset;
    }
};

/** Tank settings that move decay gain, damping and diffusion far. */
Applied farFrom (int tank, const EngineParams& p)
{
    // Each value jumps to the far side of its threshold, so there is a real distance to glide from
    // any start. A decay of 2 s, for example, becomes 0.3 s.
    auto moved = p;
    moved.density = p.density > 60.0f ? 0.0f : 125.0f;
    moved.decay = p.decay > 1.0f ? 0.3f : 8.0f;
    moved.tone = p.tone > 4000.0f ? 1500.0f : 20000.0f;
    return settingsFor (tank, moved);
}
} // namespace

TEST (Tank, LaterChangesOfDecayDampingAndDiffusionGlideSampleBySample)
{
    for (int t = 0; t < numTanks; ++t)
    {
        SCOPED_TRACE (t);
        const auto p = paramsFor (t);
        auto tank = builtTank (t, fs, p);
        const auto from = Coefficients::of (*tank);
        const auto to = farFrom (t, p);
        // A fresh tank takes the new settings at once, which supplies the values the gliding tank
        // must reach.
        auto direct = std::make_unique<Tank>();
        direct->build (fs, voicingFor (t));
        direct->apply (to.settings, to.gain);
        const auto target = Coefficients::of (*direct);

        std::vector<float> zeros (1), l (1), r (1);
        const auto step = [&] { tank->process (zeros.data(), zeros.data(), l.data(), r.data(), 1); };
        // Ten samples first, so that the change arrives inside a 64-sample interval and not on its
        // boundary.
        for (int i = 0; i < 10; ++i)
            step();
        tank->apply (to.settings, to.gain);
        EXPECT_TRUE (tank->coefficientsGliding());
        // Nothing moves before the next 64-sample boundary.
        for (int i = 10; i < 64; ++i)
        {
            step();
            ASSERT_TRUE (Coefficients::of (*tank) == from) << i;
        }

        // Then every sample takes a small step: the largest is the first
        // 64 samples' share of the way, spread over those samples.
        const double share = (1.0 - std::exp (-64.0 / (Tank::coefficientGlideMs * 0.001 * fs))) / 64.0;
        float previous = tank->getDecayGain();
        float largest = 0.0f;
        int samples = 0;
        // The one-second cap ends the loop if the glide never settles; the upper limit on samples
        // then fails.
        while (tank->coefficientsGliding() && samples < (int)fs)
        {
            step();
            ++samples;
            largest = std::max (largest, std::fabs (tank->getDecayGain() - previous));
            previous = tank->getDecayGain();
        }
        EXPECT_GT (largest, 0.0f);
        // The factor 1.001 allows for float rounding in the differences.
        EXPECT_LE (largest, std::fabs (target.gain - from.gain) * share * 1.001);
        // It arrives on exactly what an immediate setting gives, well within a second.
        EXPECT_TRUE (Coefficients::of (*tank) == target);
        EXPECT_GT (samples, (int)(0.1 * fs));
        EXPECT_LT (samples, (int)fs);
    }
}

TEST (Tank, WhereInTheFlushIntervalAChangeArrivesDoesNotMoveItsGlide)
{
    // Decay, tone and density take effect at the next 64-sample boundary:
    // a host's block size cannot move the glide.
    const auto p = paramsFor (roomTank);
    const auto to = farFrom (roomTank, p);
    // Renders an impulse in two calls with the new settings applied between them, so changeAt is
    // the exact sample at which the change arrives.
    const auto render = [&] (int changeAt) {
        auto tank = builtTank (roomTank, fs, p);
        std::vector<float> in (12000, 0.0f);
        in[0] = 1.0f;
        Stereo out { std::vector<float> (in.size()), std::vector<float> (in.size()) };
        tank->process (in.data(), in.data(), out.left.data(), out.right.data(), changeAt);
        tank->apply (to.settings, to.gain);
        const int rest = (int)in.size() - changeAt;
        tank->process (in.data() + changeAt, in.data() + changeAt, out.left.data() + changeAt,
                       out.right.data() + changeAt, rest);
        return out;
    };
    // Changes at samples 2561 and 2623 both wait for the boundary at 2624 and must match. One at
    // 2625 waits until 2688 and must differ.
    const auto early = render (64 * 40 + 1);
    expectSameSamples (render (64 * 40 + 63), early);
    EXPECT_FALSE (early.left == render (64 * 41 + 1).left); // the next interval is later
}

TEST (Tank, ResetFinishesTheGlides)
{
    for (int t = 0; t < numTanks; ++t)
    {
        SCOPED_TRACE (t);
        const auto p = paramsFor (t);
        auto tank = builtTank (t, fs, p);
        const auto to = farFrom (t, p);
        tank->apply (to.settings, to.gain);
        // 100 samples pass the first boundary at 64, so the glide is under way but not finished
        // when reset is called.
        impulseResponse (*tank, 100);
        ASSERT_TRUE (tank->coefficientsGliding());
        tank->reset();
        EXPECT_FALSE (tank->coefficientsGliding());

        auto direct = std::make_unique<Tank>();
        direct->build (fs, voicingFor (t));
        direct->apply (to.settings, to.gain);
        EXPECT_TRUE (Coefficients::of (*tank) == Coefficients::of (*direct));
        // Matching coefficients are not enough: delay lines and filters must also be as empty as
        // in a new tank for the samples to agree.
        expectSameSamples (impulseResponse (*tank, 8000), impulseResponse (*direct, 8000));
    }
}
