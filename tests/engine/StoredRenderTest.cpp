// Renders whose settings never glide must keep their bits from one version of
// the engine to the next: the table below holds the hashes of renders made
// before the glides of density, decay and tone and the crossfades of
// pre-delay and low-pass corner existed. A change that moves one of them
// changes how a static setting sounds.

#include "engine/ReverbCore.h"
#include "engine/TankQuad.h"

#include "ReverbMeasure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace reverb_measure;
using quorvane::space::engines::TankQuad;

namespace
{
/** FNV-1a over the bits of both output channels. */
std::uint64_t hashOf (const Stereo& s)
{
    // The left channel is hashed whole before the right, so swapped channels give another hash.
    // Working on bits also tells -0 from +0, which a float comparison would not.
    std::uint64_t h = 14695981039346656037ull;
    for (const auto* channel : { &s.left, &s.right })
        for (float x : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            // Bytes go in lowest first by shifting, so the hash does not depend on the machine's
            // byte order: 1.0f, 0x3f800000, feeds 00, 00, 80, 3f.
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

// The change runs last, so it can override the mode and the mix as well.
EngineParams with (float mode, const std::function<void (EngineParams&)>& change = {})
{
    EngineParams p;
    p.mode = mode;
    p.mix = 100.0f;
    // Calling an empty std::function would throw, so the default argument is skipped here.
    if (change)
        change (p);
    return p;
}

struct Case
{
    const char* name;
    double rate;
    int block;
    // Also selects the one-second impulse input and leaves out the vector render.
    bool singleTank;
    // The record of the block starting at t seconds.
    std::function<EngineParams (double)> settings;
    // One value serves both paths, so they must agree with each other as well as with the table.
    std::uint64_t hash;
};

/** Noise with a silence long enough for short tails to fall asleep, then
    noise again; or a unit impulse for the offline renders. */
std::vector<float> inputFor (const Case& c, std::uint32_t seed)
{
    // At 48 kHz this is 48000 samples for a single tank and 120000 otherwise.
    const auto n = (size_t)(c.singleTank ? 1.0 * c.rate : 2.5 * c.rate);
    if (c.singleTank)
    {
        std::vector<float> x (n, 0.0f);
        x[0] = 1.0f;
        return x;
    }
    Noise noise (seed);
    auto x = noise.block ((int)n, 0.3f);
    // Silence runs from 0.5 s to 2.2 s, samples 24000 to 105600 at 48 kHz. The 0.3 s of noise left
    // after it brings the wake-up into the hash too.
    std::fill (x.begin() + (std::ptrdiff_t) (0.5 * c.rate), x.begin() + (std::ptrdiff_t) (2.2 * c.rate), 0.0f);
    return x;
}

// Prepares a new core with the record of time zero, the same one the first block gets, then asks
// for the settings again at each block start. The left buffer is input and output at once, while
// the right output has its own buffer.
Stereo renderCase (const Case& c, bool reference)
{
    ReverbCore core;
    core.singleTank = c.singleTank;
    core.referencePath = reference;
    core.prepare (c.rate, c.settings (0.0));
    // Different seeds keep the noise channels apart; the impulse ignores the seed, so there both
    // channels are equal.
    auto left = inputFor (c, 11), right = inputFor (c, 12);
    std::vector<float> rightOut (right.size());
    BlockMeters meters;
    const int n = (int)left.size();
    // The last block may be short: 120000 samples in blocks of 256 end with one of 192.
    for (int o = 0; o < n; o += c.block)
        core.process (left.data() + o, rightOut.data() + o, right.data() + o, std::min (c.block, n - o),
                      c.settings (o / c.rate), meters);
    return { std::move (left), std::move (rightOut) };
}

// The record is captured by value, because the one passed in is gone by the time the render calls
// the function.
const auto fixed = [] (EngineParams p) { return [p] (double) { return p; }; };

/** Everything but decay, tone, density, pre-delay and the low-pass corner
    moves: mode, mix, width, bass, low cut, the low-pass switch and slope,
    and modulation. */
EngineParams movingAround (double t)
{
    const int step = (int)(t / 0.2);
    EngineParams p;
    p.decay = 0.5f;
    p.mode = (float)(step % 4);
    p.mix = (float)(40 + 15 * (step % 5));
    p.width = (step % 3 == 0) ? 100.0f : 55.0f;
    p.bass = 0.6f + 0.3f * (float)(step % 4);
    p.lowcut = 80.0f + 60.0f * (float)(step % 3);
    p.cutslope = (float)(step % 3);
    p.lpfon = (step % 2 == 0) ? 1.0f : 0.0f;
    p.lpf = 6000.0f;
    p.predelay = 10.0f;
    p.mod = 50.0f * (float)(step % 5);
    p.monoon = (step % 4 == 1) ? 1.0f : 0.0f;
    return p;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "plate defaults", 48000.0, 256, false, fixed (with (0.0f)), 0x0b356377065d672aull },
        { "hall defaults", 48000.0, 256, false, fixed (with (1.0f)), 0x79e1f615c6af3ec6ull },
        { "ambience defaults", 48000.0, 256, false, fixed (with (2.0f)), 0x40107a24d83e3602ull },
        { "room defaults", 48000.0, 256, false, fixed (with (3.0f)), 0xace810f6ed951126ull },
        { "plate density 0, tone 20000", 48000.0, 256, false,
          fixed (with (0.0f, [] (auto& p) { p.density = 0.0f, p.tone = 20000.0f; })), 0xf4dc71613b4879faull },
        { "room density 125, decay 0.25", 48000.0, 256, false,
          fixed (with (3.0f, [] (auto& p) { p.density = 125.0f, p.decay = 0.25f; })), 0xa8ffcf0f0b2857c9ull },
        { "hall decay 10, tone 19995, bass 2", 48000.0, 256, false,
          fixed (with (1.0f, [] (auto& p) { p.decay = 10.0f, p.tone = 19995.0f, p.bass = 2.0f; })),
          0x4ecfe83aa50bc6f3ull },
        { "ambience tone 1500, mod 200, density 125", 48000.0, 256, false,
          fixed (with (2.0f, [] (auto& p) { p.tone = 1500.0f, p.mod = 200.0f, p.density = 125.0f; })),
          0x9f0c218fdbc72cefull },
        { "plate at 44.1 kHz, block 7", 44100.0, 7, false, fixed (with (0.0f)), 0x207924fbfc33ecabull },
        { "room at 96 kHz, block 4096, low-pass", 96000.0, 4096, false,
          fixed (with (3.0f, [] (auto& p) { p.lpfon = 1.0f, p.lpfslope = 2.0f, p.decay = 0.3f; })),
          0xfc5667af0dea37e5ull },
        { "everything else moving", 48000.0, 100, false, movingAround, 0x65b18e693487f033ull },
        { "probe render, plate", 48000.0, 256, true, fixed (with (0.0f, [] (auto& p) { p.predelay = 0.0f; })),
          0xfbfdd6aaac9b37e3ull },
        { "probe render, hall", 48000.0, 256, true, fixed (with (1.0f, [] (auto& p) { p.predelay = 0.0f; })),
          0xf728484a1853562cull },
        { "probe render, ambience", 48000.0, 256, true,
          fixed (with (2.0f, [] (auto& p) { p.predelay = 0.0f, p.decay = 4.0f; })), 0x910a7105766cff6aull },
        { "probe render, room", 48000.0, 256, true,
          fixed (with (3.0f, [] (auto& p) { p.predelay = 0.0f, p.decay = 1.0f; })), 0xd977939780e31ac5ull },
    };
    return all;
}
} // namespace

// The reference path is checked on every machine, the vector path only where the processor
// supports it. Failures don't stop the loop, and each prints the new hash in hex, ready to compare
// with the table.
TEST (StoredRender, StaticSettingsKeepTheirBitsOnBothPaths)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto reference = renderCase (c, true);
        EXPECT_EQ (hashOf (reference), c.hash) << "reference path: 0x" << std::hex << hashOf (reference);
        if (TankQuad::available() && ! c.singleTank)
        {
            const auto vector = renderCase (c, false);
            EXPECT_EQ (hashOf (vector), c.hash) << "vector path: 0x" << std::hex << hashOf (vector);
        }
    }
}
