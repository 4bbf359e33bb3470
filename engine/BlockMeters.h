#pragma once

namespace quorvane::space::engines
{
/** What one processing call of the reverb core measured.

    The dry signal is the cleaned input times the current dry gain; the wet
    part is the output minus the dry signal. Peaks and sums cover both
    channels, also when the caller asked for no right output.
*/
struct BlockMeters
{
    double dryPeak = 0.0;
    double wetPeak = 0.0;
    double drySumSquares = 0.0;
    double wetSumSquares = 0.0;
    float duckGainDb = 0.0f;      // the engine has no ducking stage
    float detectorDb = -120.0f;   // for the same reason
    float deessGainDb = 0.0f;     // smallest de-esser gain of the call, <= 0
    float deessLevelDb = -120.0f; // largest de-esser detector level, >= -120
    int activeTank = 0;           // tank index of the call's record
};

} // namespace quorvane::space::engines
