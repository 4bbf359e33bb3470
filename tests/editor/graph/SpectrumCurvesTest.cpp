// The live curves of the graph, pinned: fixed spectra give the points they
// gave when the curves were worked out point by point through growing lists,
// so that writing them another way moves no point.

#include "editor/graph/SpectrumCurves.h"

#include "analysis/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
