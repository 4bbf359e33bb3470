#pragma once

#include "engine/BassMono.h"
#include "engine/BlockMeters.h"
#include "engine/DeEsser.h"
#include "engine/EngineParams.h"
#include "engine/Tank.h"
#include "engine/TankQuad.h"
#include "engine/WidthStage.h"

#include <array>

namespace quorvane::space::engines
{
/** The complete effect: cleans the input, optionally de-esses the mono sum
    that feeds the reverb, runs the four tanks side by side, mixes the
    selected tank with the dry signal, applies bass mono and width to the wet
    part and reports meters.

    All four tanks run all the time, so a mode change only moves the mix
    gains: the newly selected tank already carries a live tail.
*/
class ReverbCore
{
public:
    static constexpr int numTanks = 4;
    static constexpr int chunkSize = 256;

    /** Target gains of the dry signal and of each tank for a record. */
    struct MixGains
    {
        float dry = 0.0f;
        std::array<float, numTanks> tank {};
    };

    ReverbCore();

    /** Builds everything for the rate (allocates) and resets with params.
        A rate that is not a positive finite number is taken as 48000. */
    void prepare (double sampleRate, const EngineParams& params);

    /** Silences all state and jumps every glide to its target. Nothing
        happens before the first prepare. */
    void reset (const EngineParams& params);

    /** left is input and output of the left channel; rightIn is the right
        input; rightOut (may be null, may equal rightIn) receives the right
        output. midTap and sideTap (each may be null) receive the wet mid and
        side. Any n >= 0; left and rightIn may be the same buffer. */
    void process (float* left, float* rightOut, const float* rightIn, int n, const EngineParams& params,
                  BlockMeters& meters, float* midTap = nullptr, float* sideTap = nullptr);

    /** The mix law with the per-tank trims. */
    static MixGains mixGains (const EngineParams& params) noexcept;

    /** When set before prepare, only the selected tank runs (offline renders). */
    bool singleTank = false;

    /** When set before prepare, the tanks run the scalar reference code even
        on a processor that has the vector path's instructions. The
        environment variable TARNWICK_REFERENCE_PATH=1 does the same. */
    bool referencePath = false;

    /** When cleared, no tank ever sleeps (to compare against one that does). */
    bool sleepAllowed = true;

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** True when prepare chose the lane-parallel path for the tanks. */
    bool usesVectorPath() const noexcept { return vectorPath; }

    /** True while every tank sleeps: its state has flushed to zeros and its
        input is silent, so it costs nothing until the input comes back. */
    bool isAsleep() const noexcept;

private:
    void resetWith (const EngineParams& p);
    static MixGains mixLaw (const EngineParams& p, const std::array<double, numTanks>& fullWet) noexcept;
    void updateTanks (const EngineParams& p, bool force);
    void configureDeEsser (const EngineParams& p);
    /** Where one chunk's results go; right, mid and side may be null. */
    struct Outputs
    {
        float* left;
        float* right;
        float* mid;
        float* side;
    };

    void processChunk (float* left, float* rightOut, const float* rightIn, int offset, int count,
                       const MixGains& targets, float widthTarget, BlockMeters& meters, float* midTap, float* sideTap);
    void rest (int count, const MixGains& targets, float widthTarget, bool stereoStagesIdle,
               const Outputs& out) noexcept;
    void mixPlain (int count, const MixGains& targets, const Outputs& out, BlockMeters& meters);
    void mixWithStereoStages (int count, const MixGains& targets, float widthTarget, const Outputs& out,
                              BlockMeters& meters);
    static void emit (const Outputs& out, int j, float dryL, float dryR, float outL, float outR,
                      BlockMeters& meters) noexcept;
    void deEssChunk (int count, BlockMeters& meters);
    void runTanks (int count, int selected, bool deEssed);
    void silenceTankBuffers (int tank) noexcept;
    void updateSleep (int tank, bool silentInput, int count) noexcept;
    bool gainsAt (const MixGains& targets) const noexcept;
    void glideGains (const MixGains& targets) noexcept;
    static void silence (float* left, float* rightOut, int n, float* midTap, float* sideTap);

    std::array<Tank, numTanks> tanks;

    // Scratch for one chunk.
    std::array<float, chunkSize> cleanL {}, cleanR {}, mono {};
    std::array<std::array<float, chunkSize>, numTanks> tankL {}, tankR {};
    std::array<bool, numTanks> tankBufferLive {};

    bool vectorPath = false;
    TankQuad quad;
    // A tank falls asleep after this many samples of silence in and out, if
    // its whole state has then flushed to zeros.
    static constexpr int sleepCheckSamples = 4096;
    std::array<bool, numTanks> asleep {};
    std::array<int, numTanks> quietSamples {};

    double sampleRate = 48000.0;
    std::array<double, numTanks> fullWet {}; // each tank's gain at full mix, set by prepare
    MixGains gains;
    float gainCoefficient = 0.0f;
    bool prepared = false;

    EngineParams params;
    std::array<float, 10> tankCache {};
    std::array<float, 2> decayToneCache {};                        // decay and tone the two below are for
    std::array<double, numTanks> tankDamping {}, tankDecayGain {}; // per tank

    WidthStage widthStage;
    BassMono bassMono;

    DeEsser deEsser;
    std::array<float, 5> deEssCache {};
    bool deEssActive = false;

    int flushCounter = 0;
};

} // namespace quorvane::space::engines
