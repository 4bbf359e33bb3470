/*
 * Picks the core at compile time: the engine library's header when the compiler finds it,
 * otherwise the small types below. Those hand the input on sample by sample and measure it, with
 * no delay or tail. coreIsStandIn tells the rest of the program which of the two was built.
 */
#pragma once

// The reverb core as the processor sees it. Until the engine library provides
// engine/ReverbCore.h, a pass-through stand-in with the same interface keeps
// the deliverables running (dry signal out, dry meters, silent taps).
#if __has_include("engine/ReverbCore.h")
#include "engine/ReverbCore.h"
namespace reverb { constexpr bool coreIsStandIn = false; }
#else
#include "engine/EngineParams.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
struct BlockMeters
{
    double dryPeak = 0.0;
    double wetPeak = 0.0;
    double drySumSquares = 0.0;
    double wetSumSquares = 0.0;
    float duckGainDb = 0.0f;
    float detectorDb = -120.0f;
    float deessGainDb = 0.0f;
    float deessLevelDb = -120.0f;
    int activeTank = 0;
};

class ReverbCore
{
public:
    void prepare (double, const EngineParams& params) { prepared = true; reset (params); }
    void reset (const EngineParams&) {}

    void process (float* left, float* rightOut, const float* rightIn, int n, const EngineParams& params,
                  BlockMeters& meters, float* midTap, float* sideTap)
    {
        // Nothing below writes the wet, ducking and de-essing fields, so they keep these defaults.
        meters = BlockMeters {};
        for (int i = 0; i < n; ++i)
        {
            // Both inputs are read before either output is written, so rightOut may be the same
            // buffer as rightIn. NaN and infinities become 0 here, which keeps them out of the
            // output and the sums.
            const float l = std::isfinite (left[i]) ? left[i] : 0.0f;
            const float r = std::isfinite (rightIn[i]) ? rightIn[i] : 0.0f;
            left[i] = l;
            if (rightOut != nullptr)
                rightOut[i] = r;
            meters.dryPeak = std::max ({ meters.dryPeak, (double) std::abs (l), (double) std::abs (r) });
            meters.drySumSquares += (double) l * l + (double) r * r;
            if (midTap != nullptr) midTap[i] = 0.0f;
            if (sideTap != nullptr) sideTap[i] = 0.0f;
        }
        meters.activeTank = std::clamp ((int) EngineParams::sanitised (params).mode, 0, 3);
    }

private:
    bool prepared = false;
};
} // namespace quorvane::space::engines
namespace reverb { constexpr bool coreIsStandIn = true; }
#endif
