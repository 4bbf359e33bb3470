#include "analysis/ResponseModels.h"

#include "engine/Biquad.h"
#include "engine/DecayModel.h"
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double lowPassOff = 20000.0;
constexpr double plateTonePole = 0.0005;
constexpr double maxLoopGain = 0.9700000286102295;

// Slope choice: trunc <= 0 is 6, 1 is 12, anything above 24 dB/oct.
// Decoded in double so that any finite choice is safe.
int slopeOf (float choice) noexcept
{
    // Fractions drop towards zero: 0.9 selects 6, 1.9 selects 12 and 2 selects 24.
    const double t = std::trunc ((double)choice);
    return t <= 0.0 ? 6 : (t == 1.0 ? 12 : 24);
}

double evaluationFrequency (double f, double sampleRate) noexcept
{
    return f > 0.4999 * sampleRate ? 0.4999 * sampleRate : std::max (f, 1.0);
}

double onePoleLowPassPower (double pole, double omega) noexcept
{
    // The numerator normalises the gain to 1 at DC, where the denominator is also (1 - pole)
    // squared.
    return (1.0 - pole) * (1.0 - pole) / (1.0 - 2.0 * pole * std::cos (omega) + pole * pole);
}

double power (const Biquad& b, double f, double sampleRate) noexcept
{
    const double m = b.magnitude (2.0 * pi * f / sampleRate);
    return m * m;
}

double lowCutPower (const EngineParams& p, double f, double sampleRate) noexcept
{
    const double corner = p.effectiveLowCut();
    switch (slopeOf (p.cutslope))
    {
        case 6:
        {
            const double c = std::tan (pi * std::min (0.45 * sampleRate, corner) / sampleRate);
            const double j = (1.0 - c) / (1.0 + c);
            // Scales the one-pole high-pass to unity at Nyquist: with cw = -1 the result is 4 k^2
            // / (1 + j)^2 = 1. At DC, cw = 1 makes it 0.
            const double k = (j + 1.0) / 2.0;
            const double cw = std::cos (2.0 * pi * f / sampleRate);
            return (2.0 - 2.0 * cw) * k * k / (1.0 - 2.0 * j * cw + j * j);
        }
        case 12: return secondOrderPower (true, corner, 0.7071, f, sampleRate);
        default:
            return secondOrderPower (true, corner, 1.306563, f, sampleRate) *
                   secondOrderPower (true, corner, 0.5411961, f, sampleRate);
    }
}

double lowPassPower (double corner, int slope, double f, double sampleRate) noexcept
{
    const double fc = std::min (0.45 * sampleRate, corner);
    switch (slope)
    {
        case 6: return power (matchedLowPass1 (fc, sampleRate), f, sampleRate);
        case 12: return power (matchedLowPass2 (fc, sampleRate, 0.7071), f, sampleRate);
        default:
            return power (matchedLowPass2 (fc, sampleRate, 0.5411961), f, sampleRate) *
                   power (matchedLowPass2 (fc, sampleRate, 1.306563), f, sampleRate);
    }
}
} // namespace

//==============================================================================
double secondOrderPower (bool highPass, double cutoff, double q, double frequency, double sampleRate) noexcept
{
    // Keeps the cutoff's tangent positive and finite, as it is a divisor below.
    const double fc = cutoff > 0.49 * sampleRate ? 0.49 * sampleRate : std::max (cutoff, 1.0);
    const double fx = std::min (0.4999 * sampleRate, frequency);
    const double ratio = std::tan (pi * fx / sampleRate) / std::tan (pi * fc / sampleRate);
    const double o = ratio * ratio;
    // At the cutoff o is 1 and either shape returns q * q: 0.7071 gives 0.5, or -3 dB. The pair
    // 1.306563 and 0.5411961 also multiplies to 0.5, so the 12 and 24 dB slopes share the same
    // corner level.
    return (highPass ? o * o : 1.0) / (o / (q * q) + (1.0 - o) * (1.0 - o));
}

double filterResponseDb (const EngineParams& params, double sampleRate, double frequency) noexcept
{
    const EngineParams p = EngineParams::sanitised (params);
    const double f = evaluationFrequency (frequency, sampleRate);
    const double omega = 2.0 * pi * f / sampleRate;

    double g = lowCutPower (p, f, sampleRate);

    const double lowPass = p.effectiveLowPass();
    const bool lowPassActive = lowPass < lowPassOff;

    // The voicing's tone: a shaped tank low-passes its input; the plate's
    // nearly flat damping shows only while the low-pass is off.
    const Voicing voicing = voicingFor (p.tankIndex());
    if (voicing.shaped())
        g *= power (matchedLowPass1 (std::min (0.45 * sampleRate, voicing.bandwidthScale * 17779.99609375), sampleRate),
                    f, sampleRate);
    else if (! lowPassActive)
        g *= onePoleLowPassPower (plateTonePole, omega);

    if (lowPassActive)
        g *= lowPassPower (lowPass, slopeOf (p.lpfslope), f, sampleRate);

    return 10.0 * std::log10 (std::max (g, 1e-30));
}

//==============================================================================
LoopModel loopModel (const EngineParams& params, double sampleRate) noexcept
{
    const EngineParams p = EngineParams::sanitised (params);
    LoopModel model;
    model.sampleRate = sampleRate;

    const int tank = p.tankIndex();
    const Voicing voicing = voicingFor (tank);
    const double dampF = dampingFrequency (tank, p.tone);

    model.loopGain = std::clamp (p.decayGain (tank), 0.0, maxLoopGain);
    model.damping = (dampF >= lowPassOff && ! voicing.shaped())
                        ? plateTonePole
                        : std::exp (-2.0 * pi * voicing.mapTone (dampF) / sampleRate);

    const double b = std::clamp ((double)p.bass, 0.5, 2.0);
    model.shelfOn = b != 1.0;
    // Chosen so that the bass multiplier divides the loss at DC. With L dB per decay gain, four
    // gains and two shelves make 4L + 2L(2/b - 2) = 4L/b. For a gain of 0.5 and b = 2, the shelf
    // is +6 dB and the pass loses 12 dB instead of 24. The clamp limits this for small gains.
    model.shelfDb = std::clamp (20.0 * std::log10 (std::max (model.loopGain, 1e-6)) * (2.0 / b - 2.0), -24.0, 24.0);
    return model;
}

double LoopModel::loopDb (double frequency) const noexcept
{
    const double f = evaluationFrequency (frequency, sampleRate);
    const double damped = onePoleLowPassPower (damping, 2.0 * pi * f / sampleRate);
    // The damping is a power, so two filters take 2 * 10 log10; the gain is an amplitude, so four
    // stages take 4 * 20 log10. A loopGain of 0.5 costs 24.1 dB per pass, and a gain of 0 counts
    // as -720 dB.
    double result = 20.0 * std::log10 (damped) + 80.0 * std::log10 (std::max (loopGain, 1e-9));

    if (shelfOn)
    {
        // Second-order low shelf of gain A^2 at DC, corner 250 Hz, q 1/sqrt 2.
        const double a = std::pow (10.0, shelfDb / 40.0);
        const double a2 = a * a;
        const double ratio = std::tan (pi * f / sampleRate) * std::sqrt (a) /
                             std::tan (pi * std::min (0.49 * sampleRate, 250.0) / sampleRate);
        const double r = ratio * ratio;
        // The quotient is one shelf's power, and the factor 20 counts both shelves. It adds 2 *
        // shelfDb near DC, shelfDb at the corner and nearly nothing far above it.
        result += 20.0 * std::log10 ((2.0 * a2 * r + (a2 - r) * (a2 - r)) / ((1.0 - r) * (1.0 - r) + 2.0 * r));
    }
    return result;
}

} // namespace quorvane::space::engines
