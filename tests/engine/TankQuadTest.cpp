// Four tanks run side by side must give what each tank gives on its own,
// bit for bit, whatever their settings and however their states differ.

#include "engine/TankQuad.h"

#include "SettingsSweep.h"
#include "TankHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace tank_testing;
using namespace settings_sweep;

namespace
{
using Tanks = std::array<Tank, TankQuad::lanes>;

void build (Tanks& tanks, double rate)
{
    for (int t = 0; t < TankQuad::lanes; ++t)
        tanks[(size_t)t].build (rate, voicingFor (t));
}

void apply (Tanks& tanks, const EngineParams& p)
{
    for (int t = 0; t < TankQuad::lanes; ++t)
    {
        const auto a = settingsFor (t, p);
        tanks[(size_t)t].apply (a.settings, a.gain);
    }
}

struct Outputs
{
    std::array<std::vector<float>, TankQuad::lanes> left, right;

    explicit Outputs (int n)
    {
        for (auto* side : { &left, &right })
            for (auto& v : *side)
                v.assign ((size_t)n, 0.0f);
    }
};

bool finite (const std::vector<float>& x, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (! std::isfinite (x[(size_t)i]))
            return false;
    return true;
}

/** Renders `seconds` of the sweep through both sets of tanks in blocks of
    changing size; one tank of each set is reset on the way, so that the
    tanks' counters no longer line up. */
void compare (double rate, double seconds)
{
    auto lanes = std::make_unique<TankQuad>();
    Tanks quad, single;
    build (quad, rate);
    build (single, rate);
    const auto inL = signal (rate, seconds, 3), inR = signal (rate, seconds, 4);
    const int n = (int)inL.size();
    Outputs q (n), s (n);

    Draw blocks (99);
    int resets = 0;
    for (int o = 0; o < n;)
    {
        const int c = std::min (n - o, 1 + (int)(blocks.next() * 300.0));
        const double t = o / rate;
        const auto p = settingsAt ((int)(t / stepSeconds), inQuietWindow (t, seconds));
        apply (quad, p);
        apply (single, p);
        if (resets == 0 && t > 0.3 * seconds)
        {
            quad[1].reset();
            single[1].reset();
            ++resets;
        }

        float* ql[TankQuad::lanes];
        float* qr[TankQuad::lanes];
        for (int k = 0; k < TankQuad::lanes; ++k)
        {
            ql[k] = q.left[(size_t)k].data() + o;
            qr[k] = q.right[(size_t)k].data() + o;
        }
        lanes->process (quad, inL.data() + o, inR.data() + o, ql, qr, c);
        for (int k = 0; k < TankQuad::lanes; ++k)
            single[(size_t)k].process (inL.data() + o, inR.data() + o, s.left[(size_t)k].data() + o,
                                       s.right[(size_t)k].data() + o, c);

        for (int k = 0; k < TankQuad::lanes; ++k)
        {
            const auto& al = q.left[(size_t)k];
            const auto& ar = q.right[(size_t)k];
            const auto& bl = s.left[(size_t)k];
            const auto& br = s.right[(size_t)k];
            // After the overflow both must blow up in the same block; then
            // both restart, as the core restarts them.
            const bool blewUp = ! finite (al, o, c) || ! finite (ar, o, c);
            ASSERT_EQ (blewUp, ! finite (bl, o, c) || ! finite (br, o, c)) << "tank " << k << " at " << t << " s";
            if (blewUp)
            {
                quad[(size_t)k].reset();
                single[(size_t)k].reset();
                continue;
            }
            for (int i = o; i < o + c; ++i)
                ASSERT_TRUE (std::memcmp (&al[(size_t)i], &bl[(size_t)i], sizeof (float)) == 0 &&
                             std::memcmp (&ar[(size_t)i], &br[(size_t)i], sizeof (float)) == 0)
                    << "tank " << k << " at sample " << i << " (" << i / rate << " s): " << al[(size_t)i] << ", "
                    << ar[(size_t)i] << " vs " << bl[(size_t)i] << ", " << br[(size_t)i];
        }
        o += c;
    }
}
} // namespace

TEST (TankQuad, EveryTankMatchesItsOwnProcessAtEveryRate)
{
    if (! TankQuad::available())
        GTEST_SKIP() << "this processor has no AVX2";
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        compare (rate, 12.0);
    }
}

TEST (TankQuad, OddRatesMatchToo)
{
    // Low rates make lines so short that some segments run the scalar code;
    // the two must meet exactly wherever they hand over.
    if (! TankQuad::available())
        GTEST_SKIP() << "this processor has no AVX2";
    for (double rate : { 4000.0, 8000.0, 22050.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        compare (rate, rate > 100000.0 ? 3.0 : 8.0);
    }
}
