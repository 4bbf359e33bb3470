/*
 * Renders a tank's impulse response block by block and reduces it to levels per frame plus a decay
 * time. Each sample feeds two running sums: the broadband energy of both channels, and the left
 * channel's energy after the band filter. The filtered squares are also kept one by one, because
 * the decay time comes from integrating them backwards once the render has ended. Filter state and
 * partial frame sums carry over from block to block, so blocks must run in order.
 */
#include "analysis/DecayProbe.h"

#include "engine/BlockMeters.h"
#include "engine/ReverbCore.h"
#include "engine/Svf.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace reverb
{
namespace eng = quorvane::space::engines;

namespace
{
constexpr int chunk = 256;

bool isPositiveFinite (double x) noexcept { return std::isfinite (x) && x > 0.0; }

// The probe's band: 500 Hz to 2 kHz with fourth-order Butterworth edges.
struct BandFilter
{
    eng::Svf sections[4];

    explicit BandFilter (double sampleRate)
    {
        // These two q values together form a fourth-order Butterworth response: at the corner the
        // sections' gains multiply to 0.5412 * 1.3066 = 0.707, which is -3 dB.
        const struct
        {
            int shape;
            double hz;
            double q;
        } designs[] = {
            { eng::Svf::highPass, 500.0, 0.5411961 },
            { eng::Svf::highPass, 500.0, 1.306563 },
            { eng::Svf::lowPass, 2000.0, 0.5411961 },
            { eng::Svf::lowPass, 2000.0, 1.306563 },
        };
        for (int i = 0; i < 4; ++i)
        {
            sections[i].init (sampleRate, 1);
            sections[i].design (designs[i].shape, designs[i].hz, designs[i].q, 0.0);
        }
    }

    float tick (float x) noexcept
    {
        for (auto& s : sections)
            x = s.tick (0, x);
        return x;
    }
};

// The first index i at which the energy left from i to the end has
// fallen to ratio of the total; the energy left only falls with i.
std::size_t firstIndexBelow (const std::vector<float>& squares, double total, double ratio)
{
    const double target = total * ratio;
    std::size_t found = squares.size();
    double left = 0.0;
    // Summing from the end gives the energy left at every index in one pass, and adds the quiet
    // tail first, before large values could swallow it.
    for (std::size_t i = squares.size(); i-- > 0;)
    {
        left += squares[i];
        if (left > target)
            break;
        found = i;
    }
    return found;
}

float dryGain (const eng::EngineParams& p) noexcept
{
    const double m = std::clamp (p.mix / 100.0, 0.0, 1.0);
    // Up to a mix of 50 the dry signal keeps full gain, above it falls: 75 gives 0.25 / 0.75 =
    // 0.33, and 100 gives 0. The first branch also keeps m = 0 out of the division.
    return (float)(m <= 0.5 ? 1.0 : (1.0 - m) / m);
}
} // namespace

bool DecayProbe::renderImpulse (const EngineParams& settings, double sampleRate, DecayCurve& out)
{
    out = DecayCurve {};
    if (! isPositiveFinite (sampleRate))
        return false;
    const EngineParams p = EngineParams::sanitised (settings);

    // A private core with only the settings' tank running; it is large, so
    // it lives on the heap rather than on the worker's stack.
    auto core = std::make_unique<eng::ReverbCore>();
    core->singleTank = true;
    core->prepare (sampleRate, p);

    const double predelay = std::clamp ((double)p.predelay, 0.0, 100.0);
    // Leaves room beyond the nominal decay, more when the bass lasts longer. An effective decay of
    // 2 s with bass 1 and no pre-delay renders 2 * 1.6 + 0.4 = 3.6 s.
    const double seconds =
        std::min (maxRenderSeconds, p.effectiveDecay() * std::max ((double)p.bass, 1.0) * 1.6 + 0.4 + predelay * 0.001);
    const std::int64_t total = std::max<std::int64_t> (0, (std::int64_t) (seconds * sampleRate));
    const int frameLength = std::max (1, (int)std::round (sampleRate * frameSeconds));

    BandFilter band (sampleRate);
    std::vector<float> broadFrames, bandFrames, squares;
    broadFrames.reserve ((std::size_t) (total / frameLength + 2));
    bandFrames.reserve ((std::size_t) (total / frameLength + 2));
    squares.reserve ((std::size_t)total);

    float left[chunk], right[chunk], rightIn[chunk];
    eng::BlockMeters meters;
    double broadSum = 0.0, bandSum = 0.0;
    int inFrame = 0;
    for (std::int64_t offset = 0; offset < total; offset += chunk)
    {
        const int n = (int)std::min<std::int64_t> (chunk, total - offset);
        // Both inputs are cleared for every block, since left also receives the output; the
        // impulse is one sample at the very start.
        std::fill_n (left, n, 0.0f);
        std::fill_n (rightIn, n, 0.0f);
        if (offset == 0)
            left[0] = rightIn[0] = 1.0f;
        core->process (left, right, rightIn, n, p, meters, nullptr, nullptr);

        for (int i = 0; i < n; ++i)
        {
            broadSum += ((double)left[i] * left[i] + (double)right[i] * right[i]) / 2.0;
            const float y = band.tick (left[i]);
            const float y2 = y * y;
            bandSum += y2;
            squares.push_back (y2);
            // Frames don't line up with blocks (240 samples against 256 at 48 kHz), so the count
            // runs on across blocks. A last incomplete frame is dropped from the levels, though
            // its squares still count towards the decay time.
            if (++inFrame == frameLength)
            {
                broadFrames.push_back ((float)(broadSum / frameLength));
                bandFrames.push_back ((float)(bandSum / frameLength));
                broadSum = bandSum = 0.0;
                inFrame = 0;
            }
        }
    }

    for (const float e : broadFrames)
        out.levels.push_back ((float)(10.0 * std::log10 (std::max ((double)e, 1e-14))));
    // The minimum keeps log10 away from zero; silent frames read -160 dB here and -140 dB in the
    // broadband levels.
    for (const float e : bandFrames)
        out.bandLevels.push_back ((float)(10.0 * std::log10 (std::max ((double)e, 1e-16))));

    const double g = dryGain (p);
    // The dry impulse's energy g * g, averaged over one frame: at full gain and 240 samples that
    // is about -23.8 dB.
    out.floorDb = (float)(10.0 * std::log10 (std::max (g * g / frameLength, 1e-14)));
    // The true length after rounding to whole samples: 44.1 kHz gives 221 samples, or 5.011 ms.
    out.frameSeconds = frameLength / sampleRate;

    double energy = 0.0;
    for (const float s : squares)
        energy += s;
    if (energy > 0.0)
    {
        // These ratios are -5 dB and -35 dB in energy. Crossings at 0.1 s and 1.1 s give 2 * 1.0 =
        // 2 s; a silent render skips this and keeps rt60 at 0.
        const double t5 = (double)firstIndexBelow (squares, energy, std::pow (10.0, -0.5)) / sampleRate;
        const double t35 = (double)firstIndexBelow (squares, energy, std::pow (10.0, -3.5)) / sampleRate;
        out.rt60 = 2.0 * (t35 - t5);
    }
    out.predelayMs = p.predelay;
    out.mode = (std::int32_t)p.mode;
    out.valid = true;
    return true;
}

} // namespace reverb
