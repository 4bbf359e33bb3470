// A pre-delay change must neither splice the input (a click that splashes
// through the reverb) nor move the read position (a pitch sweep): it
// crossfades between the two positions, and changes that come meanwhile are
// served in bounded time with two positions read at most.

#include "engine/PredelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using quorvane::space::engines::PredelayLine;

namespace
{
constexpr double fs = 48000.0;
constexpr int fade = 960; // 20 ms
constexpr int longest = 4810;
constexpr int start = 480;

PredelayLine lineAt (int delay)
{
    PredelayLine d;
    d.prepare (longest, fs, 20.0);
    d.setDelay (delay, true);
    return d;
}

std::vector<float> noise (int n)
{
    std::vector<float> x ((size_t)n);
    std::uint32_t s = 0x2545F491u;
    for (auto& v : x)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v = (float)(s * (1.0 / 4294967296.0) * 2.0 - 1.0);
    }
    return x;
}
} // namespace

TEST (PredelayLine, AChangeReadsOnlyTheOldAndTheNewPositionAndArrivesAfterTheCrossfade)
{
    constexpr int from = 480, to = 1440, before = 6000;
    auto d = lineAt (from);
    const auto x = noise (before + 2 * fade);
    std::vector<float> y (x.size());
    for (int i = 0; i < before; ++i)
        y[(size_t)i] = d.process (x[(size_t)i]);
    d.setDelay (to, false);
    EXPECT_TRUE (d.fading());
    for (int i = before; i < (int)x.size(); ++i)
        y[(size_t)i] = d.process (x[(size_t)i]);

    // Sample i is old + (new - old) * w with the weight rising from 0 to 1;
    // a read that moved would give values of neither position.
    double last = 0.0, largestStep = 0.0, firstStep = -1.0;
    int lastAt = -1;
    for (int j = 0; j < fade; ++j)
    {
        const int i = before + j;
        const double a = x[(size_t)(i - from)], b = x[(size_t)(i - to)], v = y[(size_t)i];
        ASSERT_GE (v, std::min (a, b) - 1e-6) << j;
        ASSERT_LE (v, std::max (a, b) + 1e-6) << j;
        if (std::fabs (b - a) < 0.05)
            continue;
        const double w = (v - a) / (b - a);
        ASSERT_GE (w, last - 1e-4) << j;
        const double step = (w - last) / (j - lastAt);
        if (firstStep < 0.0)
            firstStep = step;
        largestStep = std::max (largestStep, step);
        last = w;
        lastAt = j;
    }
    // Smooth at both ends (a straight line would take 1 / 960 at once) and
    // nowhere faster than 3u^2 - 2u^3.
    EXPECT_LT (firstStep, 1e-4);
    EXPECT_LT (largestStep, 1.6 / fade);
    for (int i = before + fade - 1; i < (int)x.size(); ++i)
        ASSERT_EQ (y[(size_t)i], x[(size_t)(i - to)]) << i - before;
    EXPECT_FALSE (d.fading());
    EXPECT_EQ (d.position, to);
}

TEST (PredelayLine, ChangesDuringACrossfadeWaitTurnRoundOrReaim)
{
    struct Case
    {
        std::string name;
        std::vector<std::pair<int, int>> changes; // sample, delay
        int arrival;                              // sample from which on the last delay is read alone
        bool bounded = false;                     // arrival is a bound
    };
    std::vector<Case> cases {
        { "one change", { { 0, 1440 } }, fade },
        { "a change during the crossfade waits for its end", { { 0, 1440 }, { 300, 2000 } }, 2 * fade },
        { "a change back to the start turns the crossfade round", { { 0, 1440 }, { 300, start } }, 600 },
        { "a change before anything was heard aims the crossfade anew", { { 0, 1440 }, { 0, 2000 } }, fade },
        { "the same position again changes nothing", { { 0, start } }, 0 },
    };
    Case automation { "automation on every block", {}, 4000 + 2 * fade, true };
    for (int k = 0; k * 64 <= 4000; ++k)
        automation.changes.push_back ({ k * 64, start + 20 * k });
    cases.push_back (automation);
    Case backAndForth { "back and forth on every block", {}, 640 + 2 * fade, true };
    for (int k = 0; k <= 10; ++k)
        backAndForth.changes.push_back ({ k * 64, k % 2 == 0 ? 1440 : start });
    cases.push_back (backAndForth);

    // A slow tone: a read position that jumped would step far beyond the
    // tone's own largest step from one sample to the next.
    const auto tone = [] (int i) { return (float)std::sin (2.0 * M_PI * 37.0 * i / fs); };
    const double toneStep = 2.0 * M_PI * 37.0 / fs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto d = lineAt (start);
        constexpr int before = 6000;
        float previous = 0.0f;
        for (int i = 0; i < before; ++i)
            previous = d.process (tone (i));
        int arrived = -1;
        size_t next = 0;
        for (int j = 0; j < 8000; ++j)
        {
            while (next < c.changes.size() && c.changes[next].first == j)
                d.setDelay (c.changes[next++].second, false);
            const bool there = ! d.fading() && d.position == c.changes.back().second;
            if (there && arrived < 0 && next == c.changes.size())
                arrived = j;
            if (! there)
                arrived = -1;
            const float v = d.process (tone (before + j));
            ASSERT_LE (std::fabs (v - previous), 2.0 * toneStep) << "sample " << j;
            previous = v;
        }
        ASSERT_GE (arrived, 0);
        if (c.bounded)
            EXPECT_LE (arrived, c.arrival);
        else
            EXPECT_EQ (arrived, c.arrival);
    }
}

TEST (PredelayLine, SkippingSilenceMovesTheCrossfadesOnAsSilenceWould)
{
    for (const int n : { 1, 500, fade - 1, fade, fade + 1, 1500, 3 * fade })
    {
        SCOPED_TRACE (n);
        auto processed = lineAt (start), skipped = lineAt (start);
        for (auto* d : { &processed, &skipped })
        {
            d->setDelay (1440, false);
            d->process (0.0f);
            d->setDelay (2000, false); // waits for the first crossfade's end
        }
        for (int i = 0; i < n; ++i)
            processed.process (0.0f);
        skipped.skip (n);
        EXPECT_EQ (skipped.position, processed.position);
        EXPECT_EQ (skipped.incoming, processed.incoming);
        EXPECT_EQ (skipped.fade.running, processed.fade.running);
        EXPECT_EQ (skipped.fade.done, processed.fade.done);

        // From here on both give the same output (a line of zeros reads the
        // same from any write position).
        const auto x = noise (3000);
        for (float v : x)
            ASSERT_EQ (skipped.process (v), processed.process (v));
    }
}
