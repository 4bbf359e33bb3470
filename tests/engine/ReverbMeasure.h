#pragma once

// Measurement helpers for whole-engine tests: renders, band-limiting and
// reverberation time by backward integration.

#include "engine/EngineParams.h"
#include "engine/ReverbCore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reverb_measure
{
using quorvane::space::engines::BlockMeters;
using quorvane::space::engines::EngineParams;
using quorvane::space::engines::ReverbCore;

/** Deterministic white noise in [-1, 1). */
class Noise
{
public:
    explicit Noise (std::uint32_t seed = 0x1234567u) : state (seed == 0 ? 1u : seed) {}

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float)(state * (1.0 / 4294967296.0) * 2.0 - 1.0);
    }

    std::vector<float> block (int n, float amplitude)
    {
        std::vector<float> x ((size_t)n);
        for (auto& s : x)
            s = amplitude * next();
        return x;
    }

private:
    std::uint32_t state;
};

struct Stereo
{
    std::vector<float> left, right;
};

/** Runs a stereo signal through a prepared core in blocks of blockSize. */
inline Stereo render (ReverbCore& core, std::vector<float> left, std::vector<float> right, const EngineParams& p,
                      int blockSize)
{
    std::vector<float> rightOut (right.size());
    BlockMeters meters;
    const int n = (int)left.size();
    for (int o = 0; o < n; o += blockSize)
    {
        const int c = std::min (blockSize, n - o);
        core.process (left.data() + o, rightOut.data() + o, right.data() + o, c, p, meters);
    }
    return { std::move (left), std::move (rightOut) };
}

/** The response of a freshly prepared core to a unit impulse on both inputs. */
inline Stereo impulseResponse (const EngineParams& p, double sampleRate, double seconds, bool singleTank)
{
    ReverbCore core;
    core.singleTank = singleTank;
    core.prepare (sampleRate, p);
    std::vector<float> x ((size_t)std::lround (seconds * sampleRate), 0.0f);
    x[0] = 1.0f;
    return render (core, x, x, p, 4096);
}

/** A biquad in double precision (bilinear Butterworth sections). */
struct Section
{
    double b0, b1, b2, a1, a2;

    static Section lowPass (double fc, double fs, double q)
    {
        const double w = 2.0 * M_PI * fc / fs, c = std::cos (w), al = std::sin (w) / (2.0 * q), a0 = 1.0 + al;
        return { (1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - al) / a0 };
    }

    static Section highPass (double fc, double fs, double q)
    {
        const double w = 2.0 * M_PI * fc / fs, c = std::cos (w), al = std::sin (w) / (2.0 * q), a0 = 1.0 + al;
        return { (1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - al) / a0 };
    }

    void run (std::vector<double>& x) const
    {
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : x)
        {
            const double y = b0 * v + s1;
            s1 = b1 * v - a1 * y + s2;
            s2 = b2 * v - a2 * y;
            v = y;
        }
    }
};

/** Zero-phase band limit: 24 dB/oct Butterworth high-pass at lo and
    low-pass at hi, run forward and backward. */
inline std::vector<double> bandLimit (const std::vector<float>& x, double fs, double lo, double hi)
{
    std::vector<double> y (x.begin(), x.end());
    const Section sections[] = { Section::highPass (lo, fs, 0.5411961), Section::highPass (lo, fs, 1.306563),
                                 Section::lowPass (hi, fs, 0.5411961), Section::lowPass (hi, fs, 1.306563) };
    for (const auto& s : sections)
        s.run (y);
    std::reverse (y.begin(), y.end());
    for (const auto& s : sections)
        s.run (y);
    std::reverse (y.begin(), y.end());
    return y;
}

/** Backward-integrated energy in dB relative to the total. */
inline std::vector<double> energyDecayDb (const std::vector<double>& y)
{
    std::vector<double> db (y.size());
    double sum = 0.0;
    for (size_t i = y.size(); i-- > 0;)
    {
        sum += y[i] * y[i];
        db[i] = sum;
    }
    const double total = db.empty() ? 0.0 : db[0];
    for (auto& d : db)
        d = (total > 0.0 && d > 0.0) ? 10.0 * std::log10 (d / total) : -400.0;
    return db;
}

/** First time (s) at which a decay curve reaches levelDb; -1 when never. */
inline double timeAt (const std::vector<double>& db, double levelDb, double fs)
{
    for (size_t i = 0; i < db.size(); ++i)
        if (db[i] <= levelDb)
            return (double)i / fs;
    return -1.0;
}

/** Reverberation time from the -5 to -35 dB span of the backward-integrated
    energy of x band-limited to [lo, hi]. */
inline double rt60 (const std::vector<float>& x, double fs, double lo, double hi)
{
    const auto db = energyDecayDb (bandLimit (x, fs, lo, hi));
    return 2.0 * (timeAt (db, -35.0, fs) - timeAt (db, -5.0, fs));
}

} // namespace reverb_measure
