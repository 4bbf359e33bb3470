#pragma once

#include "analysis/DecayCurve.h"
#include "engine/EngineParams.h"

#include <atomic>
#include <thread>
#include <vector>

namespace reverb
{
/** Measures how each of the four tanks dies away, once per processor.

    The worker renders impulse responses of the real engine offline, fits
    their decay and keeps per tank the onset, the early envelope, the fine
    structure of the tail and two slope corrections. The editor's refresh
    then builds the curve for any settings from these, without rendering.

    The worker writes the slots, then sets the ready flag (release); readers
    check isReady() (acquire) before they touch the slots, which are never
    written again.
*/
class DecayProbe
{
public:
    using EngineParams = quorvane::space::engines::EngineParams;

    /** Creates the worker thread running threadMain(); may throw the
        platform's error when no thread can be made. Replaceable in tests. */
    using Launcher = std::thread (*) (DecayProbe&);

    static constexpr int tankCount = 4;
    static constexpr double renderRate = 48000.0;
    static constexpr double maxRenderSeconds = 12.0;
    static constexpr double frameSeconds = 0.005;

    explicit DecayProbe (Launcher launcher = launchThread);
    ~DecayProbe(); // joins an unfinished measurement

    DecayProbe (const DecayProbe&) = delete;
    DecayProbe& operator= (const DecayProbe&) = delete;

    /** Starts the worker unless it already runs or ran. Never throws: when
        no thread can be made the display stays empty and a later call
        tries again. */
    void start() noexcept;

    bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }

    /** Slot of tank 0..3; read it only once isReady() is true. */
    const VoicingDecay& slot (int tank) const noexcept { return slots[tank]; }

    /** The display curve for the settings; invalid while not ready. */
    DecayCurve curveFor (const EngineParams& params, double sampleRate) const;

    /** The worker's body: run(), then the thread ends. */
    void threadMain();

    /** Measures the four tanks and sets ready. Only the worker calls it. */
    void run();

    //==============================================================================
    /** Measures one tank: a 2 s render for the shape, 1 s and 4 s renders
        for the corrections. */
    static VoicingDecay measureTank (int tank);

    /** The settings of a probe render of tank n with the given decay. */
    static EngineParams probeSettings (int tank, float decaySeconds) noexcept;

    /** Renders the impulse response of the settings' tank and analyses it.
        Returns false, with an invalid curve, for a sample rate that is not
        a positive finite number. */
    static bool renderImpulse (const EngineParams& params, double sampleRate, DecayCurve& out);

    /** Peak, onset and a least-squares line over the stretch from 12 frames
        after the peak down to 50 dB below it. */
    static DecayFit fitDecay (const std::vector<float>& levels);

    /** The fitted slope of a calibration render, or 0 when fewer than four
        frames were fitted. */
    static double measuredSlope (const std::vector<float>& bandLevels);

    /** The slope in dB per 5 ms frame that the decay model predicts for the
        settings at the sample rate. */
    static double expectedSlope (const EngineParams& params, double sampleRate);

    /** measured / expected for a falling measured slope, otherwise 1. */
    static float correction (double measured, double expected) noexcept;

    /** The display curve built from one measured slot. */
    static DecayCurve curveFrom (const VoicingDecay& slot, const EngineParams& params, double sampleRate);

    /** The model's decay time for the settings: the engine's own decay time,
        scaled by how much the actual damping differs from the tone floor. */
    static double modelDecaySeconds (const EngineParams& sanitised, double sampleRate);

    static std::thread launchThread (DecayProbe& probe);

private:
    VoicingDecay slots[tankCount];
    std::atomic<bool> ready { false };
    std::thread worker;
    std::atomic<bool> started { false };
    Launcher launcher;
};

} // namespace reverb
