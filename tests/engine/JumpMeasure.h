#pragma once

// How audible a settings change is: noise through a core whose settings jump
// from one record to another at a block boundary, against the same noise
// through cores that keep one record all along.
//
// White noise hides a click in its own treble. The noise here falls by
// 12 dB/oct above 300 Hz, as much music does, so that the treble a click
// adds stands out; with it, the instant changes of density, decay and tone
// measure as users heard them.

#include "engine/EngineParams.h"
#include "engine/ReverbCore.h"

#include "ReverbMeasure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace jump_measure
{
using namespace reverb_measure;

/** A change from one record to another at a block start: at once, or as an
    automated sweep in which every block moves every field on in a straight
    line from `before` to `after` over `sweepSeconds`. */
struct Jump
{
    EngineParams before, after;
    double sweepSeconds = 0.0;

    /** The record of a block that starts `seconds` after the change. */
    EngineParams at (double seconds) const
    {
        if (seconds >= sweepSeconds)
            return after;
        const double f = seconds / sweepSeconds;
        EngineParams p = before;
        for (int i = 0; i < EngineParams::numFields; ++i)
            p[i] = (float)(before[i] + (after[i] - before[i]) * f);
        return p;
    }
};

struct Timing
{
    double sampleRate = 48000.0;
    int block = 256;
    double changeAt = 1.0;    // s of noise before the change: the tails have grown
    double stepWindow = 0.3;  // s after the change in which steps count
    double bandWindow = 0.05; // s after the change in which the high bands count
    int frame = 120;          // samples per frame of the band levels
    double noiseCorner = 300.0;
    std::uint32_t seed = 1;
};

/** The bands above 6 kHz whose frame levels are compared, in Hz. */
constexpr std::array<std::pair<double, double>, 4> highBands { {
    { 6000.0, 8000.0 },
    { 8000.0, 11000.0 },
    { 11000.0, 15000.0 },
    { 15000.0, 20000.0 },
} };

/** What the output does after the change. */
struct Levels
{
    double largestStep = 0.0;                      // largest sample-to-sample step
    std::array<double, highBands.size()> bands {}; // each band's loudest frame, mean square
};

struct Result
{
    double stepRatio = 0.0;     // the changed output's largest step over the steady outputs'
    double bandRiseDb = -400.0; // the largest rise of a band's loudest frame over the steady outputs'
    int worstBand = 0;
};

/** Noise of one channel, falling 12 dB/oct above the corner, at an RMS of 0.1. */
inline std::vector<float> colouredNoise (const Timing& t, int n, std::uint32_t seed)
{
    Noise noise (seed * t.seed);
    auto x = noise.block (n, 1.0f);
    const double c = std::exp (-2.0 * M_PI * t.noiseCorner / t.sampleRate);
    std::vector<double> y (x.begin(), x.end());
    for (int stage = 0; stage < 2; ++stage)
    {
        double state = 0.0;
        for (auto& v : y)
            v = state = c * state + (1.0 - c) * v;
    }
    double sum = 0.0;
    for (double v : y)
        sum += v * v;
    const double scale = 0.1 / std::sqrt (sum / n);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float)(y[i] * scale);
    return x;
}

inline int changeSample (const Timing& t)
{
    const int at = (int)std::lround (t.changeAt * t.sampleRate);
    return at / t.block * t.block;
}

/** Samples of the render: up to the change, the windows after it and
    `longer` seconds more (a sweep's length), and a margin. */
inline int renderLength (const Timing& t, double longer)
{
    return changeSample (t) + (int)std::lround ((std::max (t.stepWindow, t.bandWindow) + longer) * t.sampleRate) + 4096;
}

/** Renders the input through a fresh core: `j.before` until sample `jumpAt`
    (a block start; -1 for never), then the change. */
inline Stereo renderChange (const Timing& t, const Jump& j, int jumpAt, std::vector<float> left,
                            std::vector<float> right)
{
    const int n = (int)left.size();
    std::vector<float> rightOut ((size_t)n);
    ReverbCore core;
    core.prepare (t.sampleRate, j.before);
    BlockMeters meters;
    for (int o = 0; o < n; o += t.block)
        core.process (left.data() + o, rightOut.data() + o, right.data() + o, std::min (t.block, n - o),
                      (jumpAt >= 0 && o >= jumpAt) ? j.at ((o - jumpAt) / t.sampleRate) : j.before, meters);
    return { std::move (left), std::move (rightOut) };
}

/** renderChange of the noise. */
inline Stereo renderNoise (const Timing& t, const Jump& j, int jumpAt, double longer = 0.0)
{
    const int n = renderLength (t, longer);
    return renderChange (t, j, jumpAt, colouredNoise (t, n, 0x51ed27u), colouredNoise (t, n, 0x0c0ffeeu));
}

/** How much a change adds above a steady tone of `hz` on both inputs (the
    reverb of a tone is that tone): the largest frame level above
    max (1 kHz, 4 hz) in the 0.3 s after the change (after a sweep's end)
    over that of the steady renders of the records before and after, in dB.
    A click or a kink in a crossfade shows there; the tone's own level
    lies 70 dB and more above what the steady renders hold. */
inline double overtoneRiseDb (const Timing& t, const Jump& j, double hz)
{
    const double longer = j.sweepSeconds;
    const int n = renderLength (t, longer);
    std::vector<float> tone ((size_t)n);
    for (int i = 0; i < n; ++i)
        tone[(size_t)i] = (float)(0.3 * std::sin (2.0 * M_PI * hz * i / t.sampleRate));
    const int from = changeSample (t), to = from + (int)std::lround ((t.stepWindow + longer) * t.sampleRate);
    const double lo = std::max (1000.0, 4.0 * hz), hi = std::min (20000.0, 0.45 * t.sampleRate);
    const auto loudestFrame = [&] (const Stereo& s) {
        double loudest = 0.0;
        for (const auto* channel : { &s.left, &s.right })
        {
            const auto y = bandLimit (*channel, t.sampleRate, lo, hi);
            for (int f = from; f + t.frame <= to; f += t.frame)
            {
                double e = 0.0;
                for (int i = f; i < f + t.frame; ++i)
                    e += y[(size_t)i] * y[(size_t)i];
                loudest = std::max (loudest, e / t.frame);
            }
        }
        return loudest;
    };
    const double changed = loudestFrame (renderChange (t, j, from, tone, tone));
    const double steady = std::max (loudestFrame (renderChange (t, { j.before, j.before }, -1, tone, tone)),
                                    loudestFrame (renderChange (t, { j.after, j.after }, -1, tone, tone)));
    return 10.0 * std::log10 (changed / std::max (steady, 1e-30));
}

/** The levels in the windows after the change, each `longer` seconds longer
    (a sweep's length). */
inline Levels levelsAfterChange (const Timing& t, const Stereo& s, double longer = 0.0)
{
    const int from = changeSample (t);
    const int stepsTo = from + (int)std::lround ((t.stepWindow + longer) * t.sampleRate);
    const int framesTo = from + (int)std::lround ((t.bandWindow + longer) * t.sampleRate);
    Levels l;
    for (const auto* channel : { &s.left, &s.right })
    {
        const auto& x = *channel;
        for (int i = from; i < stepsTo; ++i)
            l.largestStep = std::max (l.largestStep, (double)std::fabs (x[(size_t)i] - x[(size_t)i - 1]));

        // The band filters run forward and backward over the window and a
        // margin on either side, in which their start and end die away.
        constexpr int margin = 2048;
        const std::vector<float> around (x.begin() + (from - margin), x.begin() + (framesTo + margin));
        for (size_t b = 0; b < highBands.size(); ++b)
        {
            const auto y = bandLimit (around, t.sampleRate, highBands[b].first, highBands[b].second);
            for (int f = margin; f < margin + framesTo - from; f += t.frame)
            {
                double e = 0.0;
                for (int i = f; i < f + t.frame; ++i)
                    e += y[(size_t)i] * y[(size_t)i];
                l.bands[b] = std::max (l.bands[b], e / t.frame);
            }
        }
    }
    return l;
}

/** Measures jumps against the steady renders of the records involved: the
    record before, the record after and, for a mode change, the new mode on
    the old decay and tone (its tank ran on them until the change). Each
    steady render is made once. */
class Measure
{
public:
    explicit Measure (Timing timing = {}) : t (timing) {}

    Result of (const Jump& j)
    {
        const double longer = j.sweepSeconds;
        const Levels changed = levelsAfterChange (t, renderNoise (t, j, changeSample (t), longer), longer);
        EngineParams incoming = j.after;
        incoming.decay = j.before.decay;
        incoming.tone = j.before.tone;
        const Levels* steadies[] = { &steady (j.before, longer), &steady (j.after, longer),
                                     &steady (incoming, longer) };

        double step = 0.0;
        std::array<double, highBands.size()> bands {};
        for (const Levels* s : steadies)
        {
            step = std::max (step, s->largestStep);
            for (size_t i = 0; i < bands.size(); ++i)
                bands[i] = std::max (bands[i], s->bands[i]);
        }
        Result r;
        r.stepRatio = changed.largestStep / step;
        for (size_t i = 0; i < bands.size(); ++i)
        {
            const double rise = 10.0 * std::log10 (changed.bands[i] / std::max (bands[i], 1e-30));
            if (rise > r.bandRiseDb)
            {
                r.bandRiseDb = rise;
                r.worstBand = (int)i;
            }
        }
        return r;
    }

private:
    const Levels& steady (const EngineParams& p, double longer)
    {
        Key key;
        std::memcpy (key.first.data(), &p, sizeof p);
        key.second = longer;
        auto it = cache.find (key);
        if (it == cache.end())
            it = cache.emplace (key, levelsAfterChange (t, renderNoise (t, { p, p }, -1, longer), longer)).first;
        return it->second;
    }

    using Key = std::pair<std::array<float, EngineParams::numFields>, double>;
    Timing t;
    std::map<Key, Levels> cache;
};

} // namespace jump_measure
