// Audio-thread code must never allocate once prepared. This file replaces the
// global allocation functions of the engine test program with counting ones.

#include "engine/ReverbCore.h"

#include "ReverbMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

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
    allocations = 0;
    counting = true;
    int offset = 0;
    for (int call = 0; call < 400; ++call)
    {
        p.mode = (float) ((call / 50) % 4);
        p.bass = 0.5f + 0.015f * (float) (call % 100);
        p.deesson = (call / 30) % 2 == 0 ? 1.0f : 0.0f;
        p.monoon = (call / 40) % 2 == 0 ? 1.0f : 0.0f;
        p.monobass = 60.0f + (float) (call % 200);
        p.width = (float) (call % 101);
        p.lpfon = (call / 20) % 2 == 0 ? 1.0f : 0.0f;
        p.lpfslope = (float) ((call / 25) % 3);
        p.cutslope = (float) ((call / 35) % 3);
        p.lpf = 1000.0f + 50.0f * (float) (call % 300);
        p.tone = 1500.0f + 40.0f * (float) (call % 400);
        p.decay = 0.3f + 0.02f * (float) (call % 400);
        p.mix = (float) (call % 101);
        const int n = 1 + (call * 37) % 700;
        if (offset + n > 4096)
            offset = 0;
        core.process (l.data() + offset, r.data() + offset, r.data() + offset, n, p, meters,
                      mid.data() + offset, side.data() + offset);
        offset += n;
        if (call % 97 == 0)
            core.reset (p);
    }
    counting = false;
    EXPECT_EQ (allocations.load(), 0);
}
