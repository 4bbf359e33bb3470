#pragma once

#include <cstdint>
#include <vector>

namespace reverb
{
/** A decay curve sampled in frames, levels in dB; -200 dB stands for
    silence. Both a render's result and the display curve use it. */
struct DecayCurve
{
    std::vector<float> levels;
    std::vector<float> bandLevels;
    float floorDb = -120.0f;
    double frameSeconds = 0.005;
    double rt60 = 0.0;
    double predelayMs = 0.0;
    std::int32_t mode = 0;
    bool valid = false;
};

/** What the decay probe measured of one voicing. */
struct VoicingDecay
{
    std::vector<float> envelope;  // dB re peak, from the onset up to the fit's start
    std::vector<float> residual;  // dB off the fitted line, never empty once measured
    float fitOffsetDb = 0.0f;     // the fitted line at the first fitted frame, dB re peak
    std::int32_t onsetFrame = 0;  // first frame within 40 dB of the peak
    float shortCorrection = 1.0f; // measured / modelled slope at 1 s
    float longCorrection = 1.0f;  // the same at 4 s
};

/** The result of a slope fit over frame levels. */
struct DecayFit
{
    std::uint64_t peak = 0, onset = 0, fitStart = 0, fitEnd = 0;
    double slope = 0.0;     // dB per frame
    double intercept = 0.0; // dB at frame 0
};

} // namespace reverb
