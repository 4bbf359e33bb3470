#pragma once

#include "engine/Svf.h"

namespace quorvane::space::engines
{
/** Settings of the de-esser, as the core derives them from the engine settings. */
struct DeEssConfig
{
    double centreHz = 7000.0;
    double q = 2.0;
    double thresholdDb = 0.0;
    double ratio = 4.0;
    double kneeDb = 6.0;
    double rangeDb = 0.0;
    double attackMs = 1.0;
    double releaseMs = 80.0;
};

/** A dynamic bell equaliser: a band-pass detector measures the sibilance,
    a soft-knee gain computer turns the level above the threshold into a
    reduction, and a bell at the same band cuts by that reduction.
*/
class DeEsser
{
public:
    static constexpr int maxChannels = 16;

    /** Fails unless 1 <= channels <= 16. A rate that is not a positive finite
        number is taken as 48000. Designs, configures and resets. */
    bool prepare (double sampleRate, int channels);

    void configure (const DeEssConfig& config);
    void reset();

    /** In place on n samples of each channel; false when not ready or when
        channels is negative or above the prepared count. */
    bool process (float* const* channelData, int channels, int n);

    /** True when every state is zero and no cut is in force: silence then
        passes unchanged and only the redesign count moves. */
    bool isQuiet() const noexcept;

    /** Stands in for `process` of n silent samples while `isQuiet`. */
    void rest (int n) noexcept;

    /** The reduction in dB (<= 0) for a detector level. */
    double softKnee (double levelDb) const noexcept;

    bool isReady() const noexcept { return ready; }

    /** Detector level of the latest sample and the bell gain in force (<= 0). */
    float levelDb = -180.0f;
    float gainDb = 0.0f;

private:
    void designDetector();
    void designBell();
    void clearChannel (int channel);
    void flushStates();

    double sampleRate = 48000.0;
    int channels = 1;
    bool ready = false;

    DeEssConfig requested;
    double centreHz = 7000.0;
    double q = 2.0;
    double thresholdDb = 0.0;
    double ratio = 1.0;
    double kneeDb = 0.0;
    double rangeDb = 0.0;

    Svf detector;
    float envelope = 0.0f;
    float envelopeAttack = 0.0f;
    float envelopeRelease = 0.0f;

    float smoothed = 0.0f;
    float smootherAttack = 0.0f;
    float smootherRelease = 0.0f;

    Svf bell;
    double bellGainDb = 0.0;
    int redesignCounter = 0;

    int channelsLast = 0;
};

} // namespace quorvane::space::engines
