// Density, decay, tone, pre-delay and the low-pass corner may jump from one
// block to the next (automation, a preset or a restored state, a mode change
// that brings the new mode's decay and tone), or move on every block (a
// sweep): the output must not click. After the change the largest
// sample-to-sample step stays within 1.25 times the steady outputs' (the same
// noise through the records involved, kept all along), and no band above
// 6 kHz gets more than 3 dB louder than theirs in the 50 ms after it (after
// the sweep's end, for a sweep, whose windows start at its beginning).

#include "JumpMeasure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace jump_measure;

namespace
{
struct ModeRange
{
    const char* name;
    float decayMin, decayMax, decayDefault;
    float toneMin, toneMax;
};

// The decay and tone ranges the parameters give each mode.
constexpr ModeRange modes[4] = {
    { "plate", 0.6f, 10.0f, 2.0f, 1500.0f, 20000.0f },
    { "hall", 1.0f, 10.0f, 3.5f, 1800.0f, 5400.0f },
    { "ambience", 0.25f, 3.0f, 0.8f, 1800.0f, 11000.0f },
    { "room", 0.25f, 4.0f, 1.3f, 1850.0f, 20000.0f },
};

EngineParams base (int mode)
{
    EngineParams p;
    p.mode = (float)mode;
    p.mix = 100.0f;
    p.decay = modes[mode].decayDefault;
    return p;
}

struct Case
{
    std::string name;
    Jump jump;
};

using Field = float EngineParams::*;

Case change (int mode, Field field, float from, float to, const char* what)
{
    Case c { std::string (modes[mode].name) + " " + what, { base (mode), base (mode) } };
    c.jump.before.*field = from;
    c.jump.after.*field = to;
    return c;
}

/** Min to max and back and two moves from the middle, of density, decay and
    tone in every mode. */
std::vector<Case> settingJumps()
{
    std::vector<Case> all;
    for (int m = 0; m < 4; ++m)
    {
        const auto& r = modes[m];
        all.push_back (change (m, &EngineParams::density, 125.0f, 0.0f, "density 125 to 0"));
        all.push_back (change (m, &EngineParams::density, 0.0f, 125.0f, "density 0 to 125"));
        all.push_back (change (m, &EngineParams::density, 100.0f, 50.0f, "density 100 to 50"));
        all.push_back (change (m, &EngineParams::density, 40.0f, 80.0f, "density 40 to 80"));
        all.push_back (change (m, &EngineParams::decay, r.decayMax, r.decayMin, "decay max to min"));
        all.push_back (change (m, &EngineParams::decay, r.decayMin, r.decayMax, "decay min to max"));
        all.push_back (change (m, &EngineParams::decay, r.decayDefault, std::min (r.decayMax, 2.0f * r.decayDefault),
                               "decay doubled"));
        all.push_back (change (m, &EngineParams::decay, r.decayDefault, std::max (r.decayMin, 0.5f * r.decayDefault),
                               "decay halved"));
        all.push_back (change (m, &EngineParams::tone, r.toneMax, r.toneMin, "tone max to min"));
        all.push_back (change (m, &EngineParams::tone, r.toneMin, r.toneMax, "tone min to max"));
        all.push_back (change (m, &EngineParams::tone, 5000.0f, std::min (r.toneMax, 9000.0f), "tone 5000 up"));
        all.push_back (change (m, &EngineParams::tone, 5000.0f, 2500.0f, "tone 5000 to 2500"));
    }
    return all;
}

/** Pre-delay jumps far and near, a restored state that brings another
    pre-delay with other settings, and automated sweeps, in every mode. */
std::vector<Case> predelayChanges()
{
    std::vector<Case> all;
    for (int m = 0; m < 4; ++m)
    {
        all.push_back (change (m, &EngineParams::predelay, 0.0f, 100.0f, "pre-delay 0 to 100"));
        all.push_back (change (m, &EngineParams::predelay, 100.0f, 0.0f, "pre-delay 100 to 0"));
        all.push_back (change (m, &EngineParams::predelay, 10.0f, 12.0f, "pre-delay 10 to 12"));

        Case load { std::string (modes[m].name) + " state load, pre-delay 40 to 10", { base (m), base (m) } };
        auto& before = load.jump.before;
        auto& after = load.jump.after;
        before.predelay = 40.0f;
        before.density = 80.0f;
        before.mod = 50.0f;
        before.lowcut = 100.0f;
        after.predelay = 10.0f;
        after.decay = std::min (modes[m].decayMax, 1.5f * modes[m].decayDefault);
        after.tone = std::min (modes[m].toneMax, 4000.0f);
        after.mod = 150.0f;
        after.lowcut = 250.0f;
        after.width = 70.0f;
        all.push_back (load);

        Case far = change (m, &EngineParams::predelay, 0.0f, 100.0f, "pre-delay swept 0 to 100 in 1 s");
        far.jump.sweepSeconds = 1.0;
        all.push_back (far);
        Case near = change (m, &EngineParams::predelay, 10.0f, 20.0f, "pre-delay swept 10 to 20 in 1 s");
        near.jump.sweepSeconds = 1.0;
        all.push_back (near);
    }
    return all;
}

Case lowPassChange (int mode, int slope, float from, float to, double sweepSeconds)
{
    const std::string what = std::string ("low-pass ") + (sweepSeconds > 0.0 ? "swept " : "") +
                             std::to_string ((int)from) + " to " + std::to_string ((int)to) + ", slope " +
                             std::to_string (slope);
    Case c = change (mode, &EngineParams::lpf, from, to, what.c_str());
    c.jump.sweepSeconds = sweepSeconds;
    for (auto* p : { &c.jump.before, &c.jump.after })
    {
        p->lpfon = 1.0f;
        p->lpfslope = (float)slope;
    }
    return c;
}

/** The low-pass corner from 500 Hz to the top (20 kHz) and back, at once
    and swept over a second, at every slope. */
std::vector<Case> lowPassChanges()
{
    std::vector<Case> all;
    for (int m = 0; m < 4; ++m)
        for (int slope = 0; slope < 3; ++slope)
            for (const double sweep : { 0.0, 1.0 })
            {
                all.push_back (lowPassChange (m, slope, 500.0f, 20000.0f, sweep));
                all.push_back (lowPassChange (m, slope, 20000.0f, 500.0f, sweep));
            }
    return all;
}

/** Every mode to every other, with the modes' default decays, and with
    decays and tones far apart. */
std::vector<Case> modeChanges()
{
    const float farDecay[4] = { 10.0f, 1.0f, 3.0f, 0.25f };
    const float farTone[4] = { 20000.0f, 1800.0f, 11000.0f, 1850.0f };
    std::vector<Case> all;
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            if (from == to)
                continue;
            const std::string pair = std::string ("mode ") + modes[from].name + " to " + modes[to].name;
            all.push_back ({ pair, { base (from), base (to) } });
            Case far { pair + ", far decays and tones", { base (from), base (to) } };
            far.jump.before.decay = farDecay[from];
            far.jump.before.tone = farTone[from];
            far.jump.after.decay = farDecay[to];
            far.jump.after.tone = farTone[to];
            all.push_back (far);
        }
    return all;
}

void expectNoClicks (const Timing& timing, const std::vector<Case>& cases)
{
    Measure measure (timing);
    const Case* worstStep = nullptr;
    const Case* worstBand = nullptr;
    Result stepResult, bandResult;
    for (const auto& c : cases)
    {
        const Result r = measure.of (c.jump);
        EXPECT_LE (r.stepRatio, 1.25) << c.name;
        EXPECT_LE (r.bandRiseDb, 3.0) << c.name << ", the band from " << highBands[(size_t)r.worstBand].first << " Hz";
        if (worstStep == nullptr || r.stepRatio > stepResult.stepRatio)
            worstStep = &c, stepResult = r;
        if (worstBand == nullptr || r.bandRiseDb > bandResult.bandRiseDb)
            worstBand = &c, bandResult = r;
    }
    std::printf ("%g Hz, blocks of %d: largest step %.2f times the steady one (%s), largest rise of a high band "
                 "%.2f dB (%s)\n",
                 timing.sampleRate, timing.block, stepResult.stepRatio, worstStep->name.c_str(), bandResult.bandRiseDb,
                 worstBand->name.c_str());
}
} // namespace

TEST (SettingsJump, DensityDecayAndToneJumpsInEveryModeDoNotClick) { expectNoClicks (Timing {}, settingJumps()); }

TEST (SettingsJump, ModeChangesWithUnequalDecaysDoNotClick) { expectNoClicks (Timing {}, modeChanges()); }

TEST (SettingsJump, PreDelayJumpsSweepsAndStateLoadsDoNotSplash) { expectNoClicks (Timing {}, predelayChanges()); }

TEST (SettingsJump, LowPassCornerJumpsAndSweepsDoNotSplash) { expectNoClicks (Timing {}, lowPassChanges()); }

TEST (SettingsJump, PreDelayAndLowPassChangesAddNothingAboveASteadyTone)
{
    // On a tone a click or a crossfade with a kink is heard where noise
    // hides it: nothing may rise 3 dB above what the steady renders hold
    // above the tone.
    std::vector<Case> cases;
    for (int m = 0; m < 2; ++m)
    {
        cases.push_back (change (m, &EngineParams::predelay, 10.0f, 12.0f, "pre-delay 10 to 12"));
        cases.push_back (change (m, &EngineParams::predelay, 10.0f, 10.5f, "pre-delay 10 to 10.5"));
        cases.push_back (change (m, &EngineParams::predelay, 0.0f, 100.0f, "pre-delay 0 to 100"));
        Case sweep = change (m, &EngineParams::predelay, 0.0f, 100.0f, "pre-delay swept 0 to 100 in 1 s");
        sweep.jump.sweepSeconds = 1.0;
        cases.push_back (sweep);
        cases.push_back (lowPassChange (m, 2, 20000.0f, 500.0f, 0.0));
        cases.push_back (lowPassChange (m, 1, 2000.0f, 300.0f, 0.0));
        cases.push_back (lowPassChange (m, 2, 20000.0f, 300.0f, 1.0));
    }
    double worst = -400.0;
    std::string worstName;
    for (const double hz : { 110.0, 220.0, 440.0 })
        for (const auto& c : cases)
        {
            const double rise = overtoneRiseDb (Timing {}, c.jump, hz);
            EXPECT_LE (rise, 3.0) << c.name << ", a tone of " << hz << " Hz";
            if (rise > worst)
                worst = rise, worstName = c.name + " at " + std::to_string ((int)hz) + " Hz";
        }
    std::printf ("largest rise above a steady tone %.2f dB (%s)\n", worst, worstName.c_str());
}

TEST (SettingsJump, OtherRatesAndBlockSizesDoNotClickEither)
{
    // The jumps that clicked loudest before they glided.
    std::vector<Case> hardest;
    for (int m = 0; m < 4; ++m)
    {
        hardest.push_back (change (m, &EngineParams::density, 125.0f, 0.0f, "density 125 to 0"));
        hardest.push_back (change (m, &EngineParams::decay, modes[m].decayMax, modes[m].decayMin, "decay max to min"));
    }
    for (const auto& c : modeChanges())
        if (c.name == "mode hall to room" || c.name == "mode plate to room, far decays and tones")
            hardest.push_back (c);
    const auto plateOrHall = [] (const Case& c) {
        return c.name.rfind ("plate ", 0) == 0 || c.name.rfind ("hall ", 0) == 0;
    };
    for (const auto& c : predelayChanges())
        if (plateOrHall (c))
            hardest.push_back (c);
    for (const auto& c : lowPassChanges())
        if (plateOrHall (c) && c.name.find ("slope 2") != std::string::npos)
            hardest.push_back (c);

    Timing low;
    low.sampleRate = 44100.0;
    low.block = 7;
    expectNoClicks (low, hardest);
    Timing high;
    high.sampleRate = 96000.0;
    high.block = 4096;
    expectNoClicks (high, hardest);
}
