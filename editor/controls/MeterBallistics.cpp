#include "editor/controls/MeterBallistics.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
constexpr float rmsFall = 20.0f;  // dB per second
constexpr float peakFall = 12.0f; // dB per second
constexpr float holdFall = 20.0f; // dB per second
constexpr float holdWait = 1.5f;  // seconds

// A NaN that got through would stick: no comparison ever moves it again.
float target (float db) { return std::isfinite (db) ? std::max (db, meterFloorDb) : meterFloorDb; }

void follow (float& shown, float level, float fall, float dt)
{
    shown = level > shown ? level : std::max (shown - fall * dt, level);
}
} // namespace

void advanceMeter (MeterState& meter, float rmsDb, float peakDb, double dt)
{
    const auto seconds = (float)dt;
    follow (meter.rms, target (rmsDb), rmsFall, seconds);
    follow (meter.peak, target (peakDb), peakFall, seconds);

    if (meter.rms >= meter.hold)
    {
        meter.hold = meter.rms;
        meter.holdTime = holdWait;
    }
    else if (meter.holdTime > 0.0f)
        meter.holdTime -= seconds;
    else
        meter.hold = std::max (meter.hold - holdFall * seconds, meter.rms);
}

} // namespace reverb::ui
