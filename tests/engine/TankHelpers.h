/*
 * Builds single tanks from engine settings and measures them without the rest of the core. Engine
 * parameters are first turned into tank settings and a decay gain, which are applied to a tank
 * once it is built; its impulse response can then be rendered and a channel of it passed to the
 * decay-time measurement.
 */
#pragma once

#include "engine/DecayModel.h"
#include "engine/EngineParams.h"
#include "engine/Svf.h"
#include "engine/Tank.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tank_testing
{
using namespace quorvane::space::engines;

/** Tank settings and decay gain for `p`, the way the core derives them. */
struct Applied
{
    TankSettings settings;
    double gain;
};

// The tank comes from the argument and not from p.mode, so one record can set up all the tanks.
// Percentages become factors: density 125 gives 1.25.
inline Applied settingsFor (int tank, const EngineParams& p)
{
    Applied a;
    a.settings.predelayMs = p.predelay;
    a.settings.lowCutHz = p.effectiveLowCut();
    a.settings.density = p.density / 100.0;
    a.settings.modulation = p.mod / 100.0;
    a.settings.lowCutSlopeDb = EngineParams::slopeDb (p.cutslope);
    a.settings.lowPassHz = std::min (p.effectiveLowPass(), 20000.0);
    a.settings.lowPassSlopeDb = EngineParams::slopeDb (p.lpfslope);
    a.settings.bass = p.bass;
    a.settings.dampingHz = dampingFrequency (tank, p.tone);
    // Needs dampingHz from the line above, since the tone floor depends on it.
    a.gain = decayModel (tank, clampDecay (tank, p.decay), toneFloor (tank, a.settings.dampingHz));
    return a;
}

inline std::unique_ptr<Tank> builtTank (int tank, double sampleRate, const EngineParams& p)
{
    auto t = std::make_unique<Tank>();
    t->build (sampleRate, voicingFor (tank));
    const auto a = settingsFor (tank, p);
    t->apply (a.settings, a.gain);
    return t;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** The response to a unit impulse at sample 0, `length` samples long. */
inline Stereo impulseResponse (Tank& t, int length, int block = 256)
{
    Stereo out { std::vector<float> (static_cast<std::size_t> (length)),
                 std::vector<float> (static_cast<std::size_t> (length)) };
    std::vector<float> in (static_cast<std::size_t> (length), 0.0f);
    if (length > 0)
        in[0] = 1.0f;
    // Tank state carries over between blocks, so the tank should be fresh. A length of 1000 runs
    // as 256, 256, 256 and 232.
    for (int o = 0; o < length; o += block)
    {
        const int n = std::min (block, length - o);
        t.process (in.data() + o, in.data() + o, out.left.data() + o, out.right.data() + o, n);
    }
    return out;
}

/** rt60 from a band-limited backward-integrated energy curve: twice the
    time between the -5 dB and -35 dB points.
*/
inline double rt60 (const std::vector<float>& signal, double sampleRate, double loHz, double hiHz)
{
    // Two second-order sections with these two Q values make a fourth-order Butterworth slope at
    // each band edge.
    Svf hp1, hp2, lp1, lp2;
    for (auto* f : { &hp1, &hp2, &lp1, &lp2 })
        f->init (sampleRate, 1);
    hp1.designButterworth (Svf::Kind::highPass, loHz, 0.5411961);
    hp2.designButterworth (Svf::Kind::highPass, loHz, 1.306563);
    lp1.designButterworth (Svf::Kind::lowPass, hiHz, 0.5411961);
    lp2.designButterworth (Svf::Kind::lowPass, hiHz, 1.306563);
    std::vector<double> energy (signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double y = lp2.tick (0, lp1.tick (0, hp2.tick (0, hp1.tick (0, signal[i]))));
        energy[i] = y * y;
    }
    // Each entry becomes the energy from there to the end: 4, 2, 1 turns into 7, 3, 1. The signal
    // needs at least one sample.
    for (std::size_t i = energy.size() - 1; i > 0; --i)
        energy[i - 1] += energy[i];
    const double total = energy[0];
    auto timeAt = [&] (double db) {
        const double level = total * std::pow (10.0, db / 10.0);
        // The curve never rises, so the first hit is the crossing; without one the full length
        // counts.
        for (std::size_t i = 0; i < energy.size(); ++i)
            if (energy[i] <= level)
                return i / sampleRate;
        return energy.size() / sampleRate;
    };
    // The 30 dB span is doubled to 60 dB: crossings at 0.1 s and 1.1 s give 2 s.
    return 2.0 * (timeAt (-35.0) - timeAt (-5.0));
}

} // namespace tank_testing
