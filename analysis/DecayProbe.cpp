/*
 * Measures the four tanks on a worker thread and reduces each to the few numbers from which
 * display curves are built. The start claims a flag and launches the thread, which renders every
 * tank three times and publishes the slots through the ready flag. A long render supplies the
 * envelope, fitted line and residual, and two more compare the measured slope with the decay
 * model's. An exception on the worker leaves the flag unset, so readers never see half-filled
 * slots.
 */
#include "analysis/DecayProbe.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace
{
constexpr int framesAfterPeak = 12; // the early part that the fit leaves out
}

//==============================================================================
DecayProbe::DecayProbe (Launcher l) : launcher (l != nullptr ? l : launchThread) {}

DecayProbe::~DecayProbe()
{
    // Renders cannot be cancelled: the owner waits for an unfinished run.
    if (worker.joinable())
        worker.join();
}

std::thread DecayProbe::launchThread (DecayProbe& probe) { return std::thread (&DecayProbe::threadMain, &probe); }

void DecayProbe::start() noexcept
{
    // The exchange both tests and claims the flag, so of two simultaneous callers just one
    // launches a thread.
    if (started.exchange (true))
        return;
    try
    {
        worker = launcher (*this);
    }
    catch (...)
    {
        // No thread now (resources exhausted): the display stays empty and
        // the next editor that opens tries again.
        started.store (false);
    }
}

void DecayProbe::threadMain()
{
    try
    {
        run();
    }
    catch (...)
    {
        // Out of memory during a render: no result, the display stays empty.
    }
}

void DecayProbe::run()
{
    for (int n = 0; n < tankCount; ++n)
        slots[n] = measureTank (n);
    ready.store (true, std::memory_order_release);
}

//==============================================================================
DecayProbe::EngineParams DecayProbe::probeSettings (int tank, float decaySeconds) noexcept
{
    EngineParams p;
    p.mode = (float)tank;
    p.decay = decaySeconds;
    // The curve builder adds the pre-delay to onsetFrame itself, so the measured onset must not
    // contain any.
    p.predelay = 0.0f;
    p.tone = 5000.0f;
    p.mix = 100.0f;
    return p;
}

VoicingDecay DecayProbe::measureTank (int tank)
{
    VoicingDecay result;
    DecayCurve render;
    renderImpulse (probeSettings (tank, 2.0f), renderRate, render);
    const auto& band = render.bandLevels;
    const DecayFit fit = fitDecay (band);
    // An empty render leaves fit.peak at 0, which would index past the end.
    const float peakDb = band.empty() ? 0.0f : band[fit.peak];

    for (std::uint64_t j = fit.onset; j < fit.fitStart; ++j)
        result.envelope.push_back (band[j] - peakDb);
    for (std::uint64_t k = fit.fitStart; k < fit.fitEnd; ++k)
        result.residual.push_back ((float)((double)band[k] - ((double)k * fit.slope + fit.intercept)));
    if (result.residual.empty())
        result.residual.push_back (0.0f);
    result.fitOffsetDb = (float)((double)fit.fitStart * fit.slope + fit.intercept) - peakDb;
    result.onsetFrame = (std::int32_t)fit.onset;

    // These two decays are the ends of the curve builder's logarithmic interpolation:
    // log(1)/log(4) is 0 and log(4)/log(4) is 1, so a 2 s setting lands halfway between the
    // corrections.
    for (const float decay : { 1.0f, 4.0f })
    {
        const EngineParams settings = probeSettings (tank, decay);
        DecayCurve calibration;
        renderImpulse (settings, renderRate, calibration);
        const float c = correction (measuredSlope (calibration.bandLevels), expectedSlope (settings, renderRate));
        (decay < 2.0f ? result.shortCorrection : result.longCorrection) = c;
    }
    return result;
}

//==============================================================================
DecayFit DecayProbe::fitDecay (const std::vector<float>& levels)
{
    DecayFit fit;
    const std::uint64_t n = levels.size();
    if (n == 0)
        return fit;

    fit.peak = (std::uint64_t) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    const float peakDb = levels[fit.peak];

    // Stays at the peak when no earlier frame comes within 40 dB of it.
    fit.onset = fit.peak;
    for (std::uint64_t i = 0; i < fit.peak; ++i)
        if (levels[i] >= peakDb - 40.0f)
        {
            fit.onset = i;
            break;
        }

    // The limit to n matters when the peak lies in the last frames: the fitted stretch is then
    // empty instead of the unsigned count wrapping around.
    fit.fitStart = std::min<std::uint64_t> (fit.peak + framesAfterPeak, n);
    fit.fitEnd = n;
    for (std::uint64_t i = fit.fitStart; i < n; ++i)
        if (levels[i] <= peakDb - 50.0f)
        {
            fit.fitEnd = i;
            break;
        }

    const std::uint64_t count = fit.fitEnd - fit.fitStart;
    if (count > 2)
    {
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        for (std::uint64_t i = fit.fitStart; i < fit.fitEnd; ++i)
        {
            const double x = (double)i, y = levels[i];
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double c = (double)count;
        fit.slope = (sxy * c - sy * sx) / (sxx * c - sx * sx);
        fit.intercept = (sy - fit.slope * sx) / c;
    }
    return fit;
}

double DecayProbe::measuredSlope (const std::vector<float>& bandLevels)
{
    const DecayFit fit = fitDecay (bandLevels);
    return fit.fitEnd - fit.fitStart > 3 ? fit.slope : 0.0;
}

float DecayProbe::correction (double measured, double expected) noexcept
{
    // Written as negated comparisons so that NaN fails them too and yields the neutral factor 1.
    if (! (measured < 0.0) || ! (expected < 0.0) || ! std::isfinite (measured))
        return 1.0f;
    return (float)(measured / expected);
}

double DecayProbe::expectedSlope (const EngineParams& settings, double sampleRate)
{
    const double predicted = modelDecaySeconds (EngineParams::sanitised (settings), sampleRate);
    // Frames last 5 ms, so a predicted 2 s gives -60 / 2 * 0.005 = -0.15 dB per frame. The 0.05 s
    // minimum avoids dividing by zero and limits the slope to -6 dB per frame.
    return -60.0 / std::max (predicted, 0.05) * frameSeconds;
}

} // namespace reverb
