#pragma once

// Settings that move through every engine parameter, and a test signal with
// silences and overflows, for comparing two renders bit for bit.

#include "engine/BlockMeters.h"
#include "engine/EngineParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace settings_sweep
{
using quorvane::space::engines::EngineParams;

/** Small deterministic generator: the same step always gives the same values. */
class Draw
{
public:
    explicit Draw (std::uint32_t seed) : state (seed * 2654435761u + 0x9E3779B9u) { next(); }

    double next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state * (1.0 / 4294967296.0);
    }

    float between (double lo, double hi) noexcept { return (float)(lo + (hi - lo) * next()); }

    template <size_t N>
    float pick (const float (&values)[N]) noexcept
    {
        return values[(size_t)(next() * N) % N];
    }

    bool chance (double p) noexcept { return next() < p; }

private:
    std::uint32_t state;
};

/** Step length of the sweep: the settings change four times a second. */
constexpr double stepSeconds = 0.25;

/** Settings of one step. Every other step keeps the previous settings so
    that faders, glides and ramps finish; quiet windows get a short decay, so
    that the tanks ring out and fall asleep. */
inline EngineParams settingsAt (int step, bool quietWindow)
{
    Draw d ((std::uint32_t) (step / 2 + 1));
    EngineParams p;
    p.mode = (float)((step / 8) % 4);
    const float decays[] = { 0.25f, 0.6f, 1.0f, 2.0f, 4.0f, 10.0f, 0.3f };
    p.decay = d.chance (0.3) ? d.between (0.25, 10.0) : d.pick (decays);
    const float predelays[] = { 0.0f, 0.01f, 0.05f, 0.3f, 3.0f, 10.0f, 50.0f, 100.0f };
    p.predelay = d.chance (0.3) ? d.between (0.0, 100.0) : d.pick (predelays);
    const float tones[] = { 1500.0f, 2500.0f, 5000.0f, 9000.0f, 19995.0f, 20000.0f };
    p.tone = d.chance (0.4) ? d.between (1500.0, 20000.0) : d.pick (tones);
    const float densities[] = { 0.0f, 50.0f, 100.0f, 125.0f };
    p.density = d.chance (0.4) ? d.between (0.0, 125.0) : d.pick (densities);
    const float mods[] = { 0.0f, 100.0f, 200.0f };
    p.mod = d.chance (0.4) ? d.between (0.0, 200.0) : d.pick (mods);
    p.lowcut = d.between (20.0, 1000.0);
    p.cuton = d.chance (0.7) ? 1.0f : 0.0f;
    p.cutslope = (float)(int)(d.next() * 3.0);
    p.lpf = d.between (500.0, 20000.0);
    p.lpfon = d.chance (0.5) ? 1.0f : 0.0f;
    p.lpfslope = (float)(int)(d.next() * 3.0);
    p.bass = d.between (0.5, 2.0);
    p.width = d.chance (0.5) ? 100.0f : d.between (0.0, 100.0);
    p.monoon = d.chance (0.4) ? 1.0f : 0.0f;
    p.monobass = d.between (40.0, 300.0);
    p.deesson = d.chance (0.4) ? 1.0f : 0.0f;
    p.deesslo = d.between (2000.0, 12000.0);
    p.deesshi = d.between (3000.0, 16000.0);
    p.deessthr = d.between (-60.0, 0.0);
    p.mix = d.chance (0.3) ? 100.0f : d.between (0.0, 100.0);
    if (quietWindow)
    {
        p.decay = 0.25f;
        p.bass = 1.0f;
    }
    return p;
}

/** One of the two test-signal channels, `seconds` long: noise of changing
    level with two silences (the second long enough for every tank to sleep),
    an overflowing sample that makes every tank blow up and restart, and a
    not-a-number. */
inline std::vector<float> signal (double sampleRate, double seconds, std::uint32_t seed)
{
    const auto n = (size_t)(seconds * sampleRate);
    std::vector<float> x (n);
    Draw d (seed);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double)i / sampleRate;
        const double level = 0.05 + 0.45 * (0.5 + 0.5 * std::sin (t * 1.3));
        x[i] = (float)((d.next() * 2.0 - 1.0) * level);
    }
    auto quiet = [&] (double from, double to) {
        for (size_t i = (size_t)(from * sampleRate); i < std::min (n, (size_t)(to * sampleRate)); ++i)
            x[i] = 0.0f;
    };
    quiet (0.4 * seconds, 0.42 * seconds);
    quiet (0.7 * seconds, 0.8 * seconds);
    const auto at = [&] (double fraction) { return std::min (n - 1, (size_t)(fraction * (double)n)); };
    x[at (0.5)] = std::numeric_limits<float>::max();
    x[at (0.55)] = std::numeric_limits<float>::quiet_NaN();
    return x;
}

/** True when two meter records hold the same bits, field by field (the
    record has padding, so a plain memcmp would compare garbage). */
inline bool sameBits (const quorvane::space::engines::BlockMeters& a, const quorvane::space::engines::BlockMeters& b)
{
    const auto same = [] (const auto& x, const auto& y) { return std::memcmp (&x, &y, sizeof x) == 0; };
    return same (a.dryPeak, b.dryPeak) && same (a.wetPeak, b.wetPeak) && same (a.drySumSquares, b.drySumSquares) &&
           same (a.wetSumSquares, b.wetSumSquares) && same (a.duckGainDb, b.duckGainDb) &&
           same (a.detectorDb, b.detectorDb) && same (a.deessGainDb, b.deessGainDb) &&
           same (a.deessLevelDb, b.deessLevelDb) && a.activeTank == b.activeTank;
}

/** True while the test signal is in its long silence. */
inline bool inQuietWindow (double t, double seconds) { return t >= 0.68 * seconds && t < 0.8 * seconds; }

} // namespace settings_sweep
