// The live curves of the graph, pinned: fixed spectra give the points they
// gave when the curves were worked out point by point through growing lists,
// so that writing them another way moves no point.

#include "editor/graph/SpectrumCurves.h"

#include "analysis/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace reverb::ui;
TEST (SpectrumCurves, FixedSpectraGiveThePointsTheyAlwaysGave)
{
    std::array<std::unique_ptr<reverb::SpectrumAnalyser>, 3> analysers;
    std::vector<float> signal (reverb::SpectrumAnalyser::capacity);
    std::mt19937 random (17);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (std::size_t k = 0; k < analysers.size(); ++k)
    {
        analysers[k] = reverb::makeSpectrumAnalyser();
        float low = 0.0f;
        for (int pass = 0; pass < 4; ++pass)
        {
            for (auto& s : signal)
            {
                low = 0.95f * low + 0.05f * noise (random);
                s = (k == 2 ? 0.2f : 1.0f) * (0.7f * low + 0.05f * noise (random));
            }
            analysers[k]->pull (signal.data(), (int)signal.size(), 14, 1600);
        }
    }
    struct Case
    {
        int width, height;
        std::uint64_t hash;
    };
    for (const Case c : { Case { 1010, 480, 0x7f7ae30b1d273d29ull }, Case { 300, 200, 0xc7e03ec0310d065eull },
                          Case { 2000, 600, 0x82fd02be4b3fe8e7ull } })
    {
        const GraphLayout layout (c.width, c.height, true, 48000.0);
        SpectrumCurves curves;
        curves.compute (layout, 48000.0, *analysers[0], *analysers[1], *analysers[2]);
        curves.compute (layout, 48000.0, *analysers[0], *analysers[1], *analysers[2]); // the kept plan's way too
        std::uint64_t hash = 14695981039346656037ull;
        for (const auto* line : { &curves.input.average, &curves.input.peak, &curves.wet.average, &curves.wet.peak,
                                  &curves.lowerAverage, &curves.bandTop, &curves.bandBottom })
        {
            hash = (hash ^ line->size()) * 1099511628211ull;
            for (const auto& p : *line)
                for (const float v : { p.x, p.y })
                {
                    std::uint32_t bits = 0;
                    std::memcpy (&bits, &v, sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
        }
        // Spectra that the graph shows, not lines along its floor.
        EXPECT_LT (std::min_element (curves.wet.average.begin(), curves.wet.average.end(),
                                     [] (auto a, auto b) { return a.y < b.y; })
                       ->y,
                   layout.B - 0.25f * layout.h);
        EXPECT_EQ (hash, c.hash) << c.width << " x " << c.height << ": 0x" << std::hex << hash;
    }
}

// The width band against its reading as levels in dB: the side's level less
// the mid's, back to an amplitude ratio. The band is worked out from the
// powers instead; its edges must stay where the levels put them, to far
// less than a pixel's blend step, with the side silent, quieter, as loud
// and louder than the mid (the ratio held at 1.25), and with the mid silent.
TEST (SpectrumCurves, TheWidthBandIsWhereTheLevelsInDbPutIt)
{
    const auto pulled = [] (float gain, unsigned seed) {
        auto analyser = reverb::makeSpectrumAnalyser();
        if (gain == 0.0f)
            return analyser; // never given sound: every band reads silence
        std::vector<float> signal (reverb::SpectrumAnalyser::capacity);
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        float low = 0.0f;
        for (int pass = 0; pass < 3; ++pass)
        {
            for (auto& s : signal)
            {
                low = 0.9f * low + 0.1f * noise (random);
                s = gain * (0.6f * low + 0.1f * noise (random));
            }
            analyser->pull (signal.data(), (int)signal.size(), 14, 1600);
        }
        return analyser;
    };
    struct Case
    {
        float mid, side;
    };
    for (const Case c : { Case { 1.0f, 0.0f }, Case { 1.0f, 0.01f }, Case { 1.0f, 0.5f }, Case { 0.3f, 0.3f },
                          Case { 0.5f, 4.0f }, Case { 0.0f, 1.0f }, Case { 1e-4f, 1e-4f } })
    {
        const auto input = pulled (1.0f, 3), mid = pulled (c.mid, 5), side = pulled (c.side, 7);
        const GraphLayout layout (1010, 480, true, 48000.0);
        SpectrumCurves curves;
        curves.compute (layout, 48000.0, *input, *mid, *side);

        const int n = (int)curves.bandTop.size() - 1;
        std::vector<double> f ((std::size_t)n + 1), midPower (f.size()), sidePower (f.size());
        for (int i = 0; i <= n; ++i)
            f[(std::size_t)i] = layout.frequencyAt ((float)i / (float)n * layout.W);
        mid->bandPowers (mid->averagePrefix, f.data(), n + 1, 48000.0, midPower.data());
        side->bandPowers (side->averagePrefix, f.data(), n + 1, 48000.0, sidePower.data());
        const auto levelDb = [] (double power, double hz) {
            const double shown = power * SpectrumCurves::tilt (hz);
            return shown > 1e-20 ? 10.0 * std::log10 (shown) : -200.0;
        };
        std::vector<float> thickness (f.size());
        for (std::size_t i = 0; i < f.size(); ++i)
        {
            const double m = levelDb (midPower[i], f[i]), s = levelDb (sidePower[i], f[i]);
            const double ratio = m <= -110.0 ? 0.0 : std::sqrt (std::pow (10.0, (s - m) / 10.0));
            thickness[i] = std::clamp ((float)ratio, 0.0f, 1.25f) * 14.0f;
        }
        for (int i = 0; i <= n; ++i)
        {
            float sum = 0.0f;
            const int from = std::max (0, i - 3), to = std::min (n, i + 3);
            for (int k = from; k <= to; ++k)
                sum += thickness[(std::size_t)k];
            const float d = sum / (float)(to - from + 1);
            const float centre = layout.spectrumY (levelDb (midPower[(std::size_t)i], f[(std::size_t)i]));
            ASSERT_NEAR (curves.bandTop[(std::size_t)i].y, std::min (layout.B, centre - d), 1e-4f)
                << "mid " << c.mid << ", side " << c.side << ", point " << i;
            ASSERT_NEAR (curves.bandBottom[(std::size_t)i].y, std::min (layout.B, centre + d), 1e-4f)
                << "mid " << c.mid << ", side " << c.side << ", point " << i;
        }
    }
}
