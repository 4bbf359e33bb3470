// Audio-thread code must never allocate once prepared.

#include "engine/ReverbCore.h"

#include "ReverbMeasure.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using test_support::AllocationCount;

using namespace reverb_measure;

TEST (ReverbCore, NeverAllocatesAfterPrepare)
{
    ReverbCore core;
    EngineParams p;
    core.prepare (48000.0, p);

    Noise noise;
    auto l = noise.block (4096, 0.5f), r = noise.block (4096, 0.5f);
    std::vector<float> mid (4096), side (4096);
    BlockMeters meters;

    // Every setting moves, every optional stage switches on and off, and the
    // blocks come in odd sizes.
    AllocationCount count (AllocationCount::Threads::all);
    int offset = 0;
    for (int call = 0; call < 400; ++call)
    {
        p.mode = (float)((call / 50) % 4);
        p.bass = 0.5f + 0.015f * (float)(call % 100);
        p.deesson = (call / 30) % 2 == 0 ? 1.0f : 0.0f;
        p.monoon = (call / 40) % 2 == 0 ? 1.0f : 0.0f;
        p.monobass = 60.0f + (float)(call % 200);
        p.width = (float)(call % 101);
        p.lpfon = (call / 20) % 2 == 0 ? 1.0f : 0.0f;
        p.lpfslope = (float)((call / 25) % 3);
        p.cutslope = (float)((call / 35) % 3);
        p.lpf = 1000.0f + 50.0f * (float)(call % 300);
        p.predelay = (call / 3) % 2 == 0 ? 0.5f * (float)(call % 200) : 100.0f - 0.5f * (float)(call % 200);
        p.tone = 1500.0f + 40.0f * (float)(call % 400);
        p.decay = 0.3f + 0.02f * (float)(call % 400);
        p.mix = (float)(call % 101);
        const int n = 1 + (call * 37) % 700;
        if (offset + n > 4096)
            offset = 0;
        core.process (l.data() + offset, r.data() + offset, r.data() + offset, n, p, meters, mid.data() + offset,
                      side.data() + offset);
        offset += n;
        if (call % 97 == 0)
            core.reset (p);
    }
    EXPECT_EQ (count.allocations(), 0);
    EXPECT_EQ (count.releases(), 0);
}
