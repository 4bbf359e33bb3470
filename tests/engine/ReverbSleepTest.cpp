// A core whose tanks sleep through silence must sound, once the input comes
// back, exactly like one that never slept.

#include "engine/ReverbCore.h"
#include "engine/TankQuad.h"

#include "ReverbMeasure.h"
#include "SettingsSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace reverb_measure;
using quorvane::space::engines::TankQuad;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 256;

enum class Path
{
    reference,
    vector
};

std::string pathName (const testing::TestParamInfo<Path>& info)
{
    return info.param == Path::vector ? "vector" : "reference";
}

struct Run
{
    bool sleptBeforeTheEnd = false; // asleep at some point in the silence
    bool awakeAtTheEnd = false;
};

/** Renders the input through a core that may sleep and one that never does,
    side by side, comparing every block bit for bit. `settings` gives the
    record for each block's start time. */
Run compareWithAWakefulCore (Path path, const std::vector<float>& input, double silenceFrom, double silenceTo,
                             const std::function<EngineParams (double)>& settings)
{
    ReverbCore sleeper, wakeful;
    for (auto* core : { &sleeper, &wakeful })
    {
        core->referencePath = path == Path::reference;
        core->prepare (fs, settings (0.0));
    }
    wakeful.sleepAllowed = false;

    std::vector<float> a (input), b (input), ar (input.size()), br (input.size());
    BlockMeters ma, mb;
    Run run;
    const int n = (int)input.size();
    for (int o = 0; o < n; o += block)
    {
        const int c = std::min (block, n - o);
        const double t = o / fs;
        const auto p = settings (t);
        sleeper.process (a.data() + o, ar.data() + o, a.data() + o, c, p, ma);
        wakeful.process (b.data() + o, br.data() + o, b.data() + o, c, p, mb);
        EXPECT_FALSE (wakeful.isAsleep());
        if (t >= silenceFrom && t < silenceTo && sleeper.isAsleep())
            run.sleptBeforeTheEnd = true;
        if (std::memcmp (a.data() + o, b.data() + o, sizeof (float) * (size_t)c) != 0 ||
            std::memcmp (ar.data() + o, br.data() + o, sizeof (float) * (size_t)c) != 0)
        {
            ADD_FAILURE() << "outputs differ in the block at " << t << " s";
            return run;
        }
        if (! settings_sweep::sameBits (ma, mb))
        {
            ADD_FAILURE() << "meters differ in the block at " << t << " s";
            return run;
        }
    }
    run.awakeAtTheEnd = ! sleeper.isAsleep();
    return run;
}

/** `before` s of noise, `silence` s of zeros, `after` s of noise. */
std::vector<float> burstSilenceNoise (double before, double silence, double after, float level)
{
    Noise noise (77);
    auto x = noise.block ((int)((before + silence + after) * fs), level);
    std::fill (x.begin() + (std::ptrdiff_t) (before * fs), x.begin() + (std::ptrdiff_t) ((before + silence) * fs),
               0.0f);
    return x;
}

class ReverbSleep : public testing::TestWithParam<Path>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Path::vector && ! TankQuad::available())
            GTEST_SKIP() << "this processor has no AVX2";
    }
};
} // namespace

TEST_P (ReverbSleep, SixtySecondsOfSilenceAtTenSecondsDecayThenNoiseSoundAsIfNeverAsleep)
{
    // Half a second of noise fills the tanks; their tail flushes to zeros
    // within the minute, and the noise afterwards must meet the same state.
    const auto input = burstSilenceNoise (0.5, 60.0, 3.0, 0.25f);
    const auto run = compareWithAWakefulCore (GetParam(), input, 0.5, 60.5, [] (double) {
        EngineParams p;
        p.decay = 10.0f;
        p.mix = 100.0f;
        return p;
    });
    EXPECT_TRUE (run.sleptBeforeTheEnd);
    EXPECT_TRUE (run.awakeAtTheEnd);
}

TEST_P (ReverbSleep, EveryModulatorAndGlideMovesOnInItsSleep)
{
    // While the tanks sleep the settings change: modulation depths, decay
    // gain, damping and diffusion glide, slopes crossfade, the bass steps,
    // the mode moves the mix gains, width and bass mono ramp, the de-esser
    // switches on, pre-delay and low-pass corner crossfade. All of it must
    // stand where it would stand in a core that never slept; the last
    // changes come just before the input does, so the tanks wake in the
    // middle of their glides and crossfades.
    const auto input = burstSilenceNoise (0.3, 14.0, 2.0, 0.5f);
    const auto run = compareWithAWakefulCore (GetParam(), input, 0.3, 14.3, [] (double t) {
        EngineParams p;
        p.decay = t < 12.2 ? 0.4f : 0.6f;
        p.tone = t < 10.5 ? 5000.0f : 12000.0f;
        p.density = t < 9.5 ? 100.0f : t < 14.28 ? 30.0f : 120.0f;
        p.mod = t < 9.0 ? 100.0f : 200.0f;
        p.bass = t < 10.0 ? 1.0f : 1.8f;
        p.cutslope = t < 11.0 ? 1.0f : 2.0f;
        p.lpfon = t < 11.5 ? 0.0f : 1.0f;
        p.lpfslope = t < 12.0 ? 2.0f : 1.0f;
        p.mode = t < 12.5 ? 0.0f : 2.0f;
        p.width = t < 13.0 ? 100.0f : 40.0f;
        p.monoon = t < 13.5 ? 0.0f : 1.0f;
        p.deesson = t < 14.0 ? 0.0f : 1.0f;
        p.predelay = t < 14.2 ? 10.0f : t < 14.29 ? 80.0f : 1.0f;
        p.lpf = t < 13.9 ? 8000.0f : t < 14.29 ? 2000.0f : 12000.0f;
        return p;
    });
    EXPECT_TRUE (run.sleptBeforeTheEnd);
    EXPECT_TRUE (run.awakeAtTheEnd);
}

TEST_P (ReverbSleep, TinyInputBelowTheFlushThresholdLetsTheTanksSleep)
{
    // Silence from a host is not always exact zeros: a mono sum that the
    // tanks flush away counts as silence for them.
    auto input = burstSilenceNoise (0.3, 8.0, 1.0, 0.5f);
    for (size_t i = (size_t)(0.3 * fs); i < (size_t)(8.3 * fs); ++i)
        input[i] = (i % 2 == 0) ? 1e-16f : -1e-16f;
    const auto run = compareWithAWakefulCore (GetParam(), input, 0.3, 8.3, [] (double) {
        EngineParams p;
        p.decay = 0.4f;
        return p;
    });
    EXPECT_TRUE (run.sleptBeforeTheEnd);
}

INSTANTIATE_TEST_SUITE_P (BothPaths, ReverbSleep, testing::Values (Path::reference, Path::vector), pathName);
