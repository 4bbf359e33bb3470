#include "engine/Tank.h"

#include "engine/Clamp.h"
#include "engine/Flush.h"
#include "engine/Silence.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace quorvane::space::engines
{
using namespace topology;

namespace
{
constexpr double pi = 3.14159265358979323846;
// One section at `q12` gives the 12 dB slope; the 24 dB slope runs two sections in series at the
// same corner. Their gains at the corner multiply: 0.5412 * 1.3066 = 0.7071, so both slopes meet
// the corner at the same level.
constexpr double q12 = 0.7071;
constexpr double q24a = 0.5411961;
constexpr double q24b = 1.306563;

// Found by trial division upwards from n. At 48000 Hz the 0.7 ms onset line gives 33.6, rounded up
// to 34, and 34, 35 and 36 are rejected before 37 is returned.
int smallestPrimeAtLeast (int n)
{
    auto isPrime = [] (int x) {
        for (int d = 2; d * d <= x; ++d)
            if (x % d == 0)
                return false;
        return true;
    };
    // The test below would accept 1, 0 and negative numbers, because its loop does not run for
    // them, so the search starts at 2 or higher.
    int p = std::max (2, n);
    while (! isPrime (p))
        ++p;
    return p;
}

/** One-pole glide of a modulation depth; values this small become zero. */
void glide (double& current, double target, double coefficient) noexcept
{
    // Moves a fixed share of the remaining way on each call, so the pace depends on the distance.
    // The cut at DBL_MIN keeps a depth fading to zero from lingering in slow subnormal numbers.
    current += (target - current) * coefficient;
    if (std::fabs (current) < DBL_MIN)
        current = 0.0;
}

/** The low-pass sections of the three slopes (6, 12 and the two of 24 dB/oct)
    at one corner. */
void designLowPass (BiquadSection& s6, BiquadSection& s12, BiquadSection& s24a, BiquadSection& s24b, double corner,
                    double sampleRate) noexcept
{
    const double fc = std::min (0.45 * sampleRate, corner);
    s6.setCoefficients (matchedLowPass1 (fc, sampleRate));
    s12.setCoefficients (matchedLowPass2 (fc, sampleRate, q12));
    s24a.setCoefficients (matchedLowPass2 (fc, sampleRate, q24a));
    s24b.setCoefficients (matchedLowPass2 (fc, sampleRate, q24b));
}

// All-pass step with one delay line. With q = 0.5 and an empty line, an input of 1 returns 0.5 at
// once and 0.75 when it comes back from the line. The read must precede the push, and only the
// stored value is flushed, not the one used for the output.
float schroeder (DelayLine& line, int length, float q, float x) noexcept
{
    const float t = line.read (length);
    const float v = x - q * t;
    line.push (flush (v));
    return q * v + t;
}
} // namespace

// Fills `positions` with ascending delays between a and b, and `gains` with signed values whose
// squares sum to 1. The same arguments give the same taps, since all randomness comes from `seed`.
// `plateau` and `fade` are fractions of the span from a to b; `fade` must not be zero.
void makeEarlyTaps (int count, double a, double b, std::uint32_t seed, double plateau, double fade,
                    std::vector<double>& positions, std::vector<double>& gains)
{
    // Both outputs are replaced before the early return, so a count of zero or less leaves them
    // empty instead of keeping old taps.
    positions.assign (static_cast<std::size_t> (std::max (0, count)), 0.0);
    gains.assign (positions.size(), 0.0);
    if (count <= 0)
        return;

    // Starting from alternating signs fixes the balance before the shuffle: five taps always have
    // three positive and two negative gains, whatever the seed.
    std::vector<double> signs (positions.size());
    for (int j = 0; j < count; ++j)
        signs[static_cast<std::size_t> (j)] = (j % 2 == 0) ? 1.0 : -1.0;

    // A xorshift generator that starts at zero stays at zero, so seed 0 is replaced by 1.
    std::uint32_t x = seed != 0 ? seed : 1u;
    // Fisher-Yates shuffle from the last sign down. The jitter below continues the same random
    // sequence, so changing the number of draws here would also move the taps.
    for (int i = count - 1; i >= 1; --i)
    {
        x = xorshift32 (x);
        std::swap (signs[static_cast<std::size_t> (i)], signs[x % static_cast<std::uint32_t> (i + 1)]);
    }

    double energy = 0.0;
    for (int j = 0; j < count; ++j)
    {
        x = xorshift32 (x);
        // Each tap stays in the middle 60 percent of its own slot, which keeps the order and a gap
        // of at least 0.4 slots between neighbours. With ten taps, tap 3 falls between 0.32 and
        // 0.38 of the span.
        const double u = (x * (1.0 / 4294967296.0) * 0.6 + j + 0.2) / count;
        // Level up to the plateau, then an exponential fall: one `fade` beyond it the gain is down
        // to about 0.37.
        const double e = (u <= plateau) ? 1.0 : std::exp (-(u - plateau) / fade);
        positions[static_cast<std::size_t> (j)] = a + (b - a) * u;
        gains[static_cast<std::size_t> (j)] = signs[static_cast<std::size_t> (j)] * e;
        energy += e * e;
    }
    // Dividing by the root of the summed squares makes the total energy independent of the tap
    // count: four taps within the plateau become 0.5 in magnitude each.
    const double norm = std::sqrt (std::max (1e-30, energy));
    for (auto& g : gains)
        g /= norm;
}

int Tank::scaled (double referenceSamples) const noexcept
{
    return std::max (1, static_cast<int> (std::round (referenceSamples * k)));
}

void Tank::build (double newSampleRate, const Voicing& v)
{
    sampleRate = usableSampleRate (newSampleRate);
    voicing = v;
    shaped = v.shaped();
    k = sampleRate / referenceRate * v.size;
    decayDiffusion1 = static_cast<float> (decayDiffusion1PerScale * v.decayDiffusionScale);
    bassGlideFactor = std::pow (2.0, 1.0 / 64.0);
    shelfPrewarp = std::tan (pi * std::min (0.49 * sampleRate, 250.0) / sampleRate);
    shelfDecayGain = -1.0f;
    dampingCorner = -1.0;
    for (auto& g : coefficientGlides)
        g.setTime (sampleRate, coefficientGlideMs);
    gliding = false;

    // Input stage
    predelay.prepare (static_cast<int> (std::ceil (0.1 * sampleRate)) + 10, sampleRate, changeFadeMs);
    for (auto* f : { &cut12, &cut24a, &cut24b })
    {
        f->init (sampleRate, 1);
        f->clear();
    }
    cutCorner = -1.0;
    cutFader.prepare (sampleRate, SlopeFader::indexForSlope (12));

    // Onset chain: prime lengths in milliseconds, not scaled by the size.
    for (int i = 0; i < onsetDiffuserCount; ++i)
    {
        const int n = static_cast<int> (std::ceil (onsetMs[i] * 0.001 * sampleRate));
        onsetLengths[i] = smallestPrimeAtLeast (n);
        onsetLines[i].resize ((v.onset ? onsetLengths[i] : 1) + 8);
    }
    onsetAllpass = static_cast<float> (-std::pow (0.9, 48000.0 / sampleRate));

    // Motion depths and glide speeds
    innerBase = v.motion ? 0.0008 * sampleRate : 0.0;
    outerBase = v.motion ? 0.001 * sampleRate : 0.0;
    room = static_cast<int> (std::ceil (2.0 * innerBase)) + 4;
    fast = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));
    slow = 1.0 - std::exp (-1.0 / (0.5 * sampleRate));
    immediate = true;

    for (int i = 0; i < inputDiffuserCount; ++i)
    {
        diffuserLength[i] = scaled (diffuserLengths[i]);
        diffusers[i].resize (diffuserLength[i] + 8);
    }

    // Loop: decay diffuser 1 carries the modulation swing, the rest the inner one.
    const int swing =
        static_cast<int> (std::ceil (std::max (1.0, std::round (40.0 * k)) * std::max (1.0, v.modulationScale)));
    for (int h = 0; h < 2; ++h)
    {
        auto& half = halves[h];
        for (int s = 0; s < loopStages; ++s)
        {
            half.length[s] = scaled (loopLengths[h][s]);
            half.line[s].resize (half.length[s] + 8 + (s == dd1 ? swing : room));
        }
        half.shelf.init (sampleRate, 1);
        half.shelf.clear();
    }

    // Modulators; seed arithmetic wraps modulo 2^32.
    motion.lfo[lfoA].setup (0x9E3779B9u, sampleRate, 0.5 / v.lfoRate, 1.5 / v.lfoRate);
    motion.lfo[lfoB].setup (0x7F4A7C15u, sampleRate, 0.5 / v.lfoRate, 1.5 / v.lfoRate);
    for (std::uint32_t i = 0; i < firstOuter - firstInner; ++i)
        motion.lfo[firstInner + i].setup (0xC37D6E4Au + i * 0x9E3779B9u, sampleRate, 0.5 / v.lfoRate, 1.5 / v.lfoRate);
    for (std::uint32_t i = 0; i < motionLfos - firstOuter; ++i)
        motion.lfo[firstOuter + i].setup (0x0AC616AEu + i * 0x9E3779B9u, sampleRate, 1.0 / v.lfoRate, 2.0 / v.lfoRate);

    excursionBase = 16.0 * k;
    if (v.modulationScale != 1.0)
        excursionBase *= v.modulationScale;

    for (int i = 0; i < plateTapCount; ++i)
        outputTaps[i] = scaled (plateTaps[i].position);

    // Tap tables; the row seed restarts for each side.
    std::uint32_t sideAcc = 0;
    for (int s = 0; s < 2; ++s)
    {
        taps[s].clear();
        tapLfos[s].clear();
        modulatedRows[s].clear();
        const auto& rows = (s == 0) ? v.tapsLeft : v.tapsRight;
        std::uint32_t rowAcc = 0;
        for (int r = 0; r < std::min (v.tapCount, Voicing::maxTaps); ++r)
        {
            const auto& row = rows[static_cast<std::size_t> (r)];
            Tap tap;
            tap.line = std::clamp (row.line, 0, tapTableLineCount - 1);
            tap.half = tapTableLines[tap.line].half;
            tap.stage = tapTableLines[tap.line].stage;
            tap.position = scaled (row.position);
            tap.gain = static_cast<float> (row.sign * std::pow (10.0, row.gainDb / 20.0));
            tap.modulationSamples = row.modulationMs * 0.001 * sampleRate;
            if (tap.modulationSamples > 0.0)
                modulatedRows[s].push_back (r);
            taps[s].push_back (tap);

            RandomLfo lfo;
            lfo.setup (sideAcc - rowAcc + 0xCA52B626u, sampleRate, 1.0, 2.0);
            tapLfos[s].push_back (lfo);
            rowAcc += 0x61C88647u;

            auto& line = loopLine (tapTableLines[tap.line]);
            const int swingSamples = static_cast<int> (std::ceil (2.0 * tap.modulationSamples));
            if (line.size() < tap.position + 8 + swingSamples + 8)
                line.resize (
                    std::max (loopLineLength (tapTableLines[tap.line]) + room, tap.position + 8 + swingSamples));
            // A block's taps are read once the whole block is written.
            if (line.size() < tap.position + flushInterval + 1)
                line.resize (tap.position + flushInterval + 1);
        }
        sideAcc += 0x632BE5ABu;
    }

    // Shaped voicings low-pass their input.
    inputFilter = BiquadSection();
    if (shaped)
        inputFilter.setCoefficients (
            matchedLowPass1 (std::min (0.45 * sampleRate, v.bandwidthScale * 17779.99609375), sampleRate));

    // Low-pass starts as a pass-through with no design.
    for (auto* s : { &lp6, &lp12, &lp24a, &lp24b })
        *s = BiquadSection();
    for (auto& s : lpIncoming)
        s = BiquadSection();
    lpCorner = lpTarget = lpIncomingCorner = -1.0;
    lpActive = false;
    lpFade.setTime (sampleRate, changeFadeMs);
    lpFader.prepare (sampleRate, 0);

    bassCurrent = bassTarget = 1.0;
    bassGliding = false;
    bassCounter = 0;

    // Early reflections
    earlyBase = 0.0;
    for (auto& side : early)
        side = EarlySide();
    earlyGroup = std::max (1, v.earlyLfoGroup);
    if (v.earlyCount > 0)
    {
        const double m = v.earlyModulationMs * 0.001 * sampleRate;
        earlyBase = m;
        const double a = 2.0 * m + 3.0;
        const double b = v.earlySpanMs * 0.001 * sampleRate + a;
        earlyLine.resize (static_cast<int> (std::ceil (b + 2.0 * m)) + 16);
        const double plateau = v.earlyPlateauMs / v.earlySpanMs;
        const double fade = std::max (0.1, v.earlyFadeMs) / v.earlySpanMs;
        const int lfoCount = (v.earlyCount + earlyGroup - 1) / earlyGroup;
        for (std::uint32_t s = 0; s < 2; ++s)
        {
            auto& side = early[s];
            std::vector<double> gains;
            makeEarlyTaps (v.earlyCount, a, b, v.seed + 0x7000u * (s + 1), plateau, fade, side.positions, gains);
            for (double g : gains)
                side.gains.push_back (static_cast<float> (g * v.earlyGain));
            for (std::uint32_t g = 0; g < static_cast<std::uint32_t> (lfoCount); ++g)
            {
                RandomLfo lfo;
                lfo.setup (v.seed + (g + 1) * 0x3C6EF372u + s * 0x9E37u, sampleRate, v.earlyLfoSeconds,
                           2.0 * v.earlyLfoSeconds);
                side.lfos.push_back (lfo);
            }
            side.values.assign (side.lfos.size(), 0.0);
            for (int j = 0; j < v.earlyCount; ++j)
                side.lfoOfTap.push_back (std::min (j / earlyGroup, lfoCount - 1));
        }
    }
    else
    {
        earlyLine = DelayLine();
    }

    built = true;
    reset();
}

void Tank::apply (const TankSettings& s, double gain)
{
    // Input stage. Corners at or below 0 Hz would make the one-pole unstable.
    predelay.setDelay (
        std::max (1, static_cast<int> (std::round (clampToRange (s.predelayMs, 0.0, 100.0) * 0.001 * sampleRate))),
        immediate);
    const double lowCut = clampToRange (s.lowCutHz, minimumLowCutHz, 0.49 * sampleRate);
    if (lowCut != cutCorner)
    {
        cut12.designButterworth (Svf::Kind::highPass, lowCut, q12);
        cut24a.designButterworth (Svf::Kind::highPass, lowCut, q24a);
        cut24b.designButterworth (Svf::Kind::highPass, lowCut, q24b);
        const double w = std::tan (pi * std::min (0.45 * sampleRate, lowCut) / sampleRate);
        cutC = static_cast<float> ((1.0 - w) / (1.0 + w));
        cutCorner = lowCut;
    }
    cutFader.select ((s.lowCutSlopeDb == 6 || s.lowCutSlopeDb == 24) ? s.lowCutSlopeDb : 12, immediate);

    float dampingTarget = static_cast<float> (coefficientGlides[glidedDamping].target);
    if (s.dampingHz >= 20000.0 && ! shaped)
        dampingTarget = 0.0005f;
    else if (s.dampingHz != dampingCorner)
        dampingTarget = static_cast<float> (std::exp (-2.0 * pi * voicing.mapTone (s.dampingHz) / sampleRate));
    dampingCorner = (s.dampingHz >= 20000.0 && ! shaped) ? -1.0 : s.dampingHz;

    // Low-pass; off at 20 kHz and above, where its fader passes the input.
    lpActive = s.lowPassHz < 20000.0;
    const int slope = (s.lowPassSlopeDb == 12 || s.lowPassSlopeDb == 24) ? s.lowPassSlopeDb : 6;
    if (lpActive)
        retargetLowPass (std::max (s.lowPassHz, minimumLowPassHz));
    lpFader.select (lpActive ? slope : 0, immediate);

    const double d = clampToRange (s.density, 0.0, maxDensity);
    setCoefficientTargets (
        static_cast<float> (clampToRange (gain, 0.0, 0.97)), dampingTarget,
        static_cast<float> (inputDiffusionPerDensity[0] * d * voicing.diffusionScale),
        static_cast<float> (inputDiffusionPerDensity[1] * d * voicing.diffusionScale),
        static_cast<float> (std::min (maxOnsetDiffusion, onsetDiffusionPerDensity * d * voicing.diffusionScale)));

    bassTarget = clampToRange (s.bass, 0.5, 2.0);
    if (immediate)
        bassCurrent = bassTarget;
    if (! shelvesStale) // a sleeping tank designs them when it wakes
        designShelves();
    bassGliding = bassCurrent != bassTarget;

    const double m = clampToRange (s.modulation, 0.0, 2.0);
    excursionTarget = m * excursionBase;
    innerTarget = m * innerBase;
    outerTarget = m * outerBase;
    earlyTarget = m * earlyBase;
    tapDepthTarget = m;
    if (immediate)
        jumpModulationDepths();
    immediate = false;
}

void Tank::retargetLowPass (double corner) noexcept
{
    lpTarget = corner;
    if (immediate || lpCorner < 0.0)
    {
        lpFade.stop();
        lpCorner = corner;
        designLowPass (lp6, lp12, lp24a, lp24b, corner, sampleRate);
        return;
    }
    if (! lpFade.started())
    {
        if (corner == lpCorner)
            lpFade.stop();
        else if (corner != lpIncomingCorner || ! lpFade.running)
            startLowPassFade();
        return;
    }
    if (corner == lpCorner)
    {
        // Back to the design the crossfade came from: it turns round.
        std::swap (lp6, lpIncoming[0]);
        std::swap (lp12, lpIncoming[1]);
        std::swap (lp24a, lpIncoming[2]);
        std::swap (lp24b, lpIncoming[3]);
        std::swap (lpCorner, lpIncomingCorner);
        lpFade.turnRound();
    }
}

void Tank::startLowPassFade() noexcept
{
    // The new sections start from silence: a low-pass that starts on a
    // signal rises smoothly, and its weight is still near zero meanwhile.
    for (auto& section : lpIncoming)
        section.clear();
    designLowPass (lpIncoming[0], lpIncoming[1], lpIncoming[2], lpIncoming[3], lpTarget, sampleRate);
    lpIncomingCorner = lpTarget;
    lpFade.start();
}

void Tank::arriveLowPass() noexcept
{
    lp6 = lpIncoming[0];
    lp12 = lpIncoming[1];
    lp24a = lpIncoming[2];
    lp24b = lpIncoming[3];
    lpCorner = lpIncomingCorner;
    if (lpTarget != lpCorner)
        startLowPassFade();
}

void Tank::idleFades (int n) noexcept
{
    // A sleeping tank's line and sections hold zeros: the crossfades only
    // count their samples, and arrive where a running tank's would.
    predelay.skip (n);
    for (int left = n; left > 0 && lpFade.running;)
    {
        left = lpFade.skip (left);
        if (! lpFade.running)
            arriveLowPass();
    }
}

void Tank::setCoefficientTargets (float gain, float newDamping, float diffusion1, float diffusion2,
                                  float onset) noexcept
{
    // The order must match the glided indexes, because `takeCoefficients` picks the values back
    // out by index.
    const float targets[glidedCount] = { gain, newDamping, diffusion1, diffusion2, onset };
    // Recomputed from scratch. A ramp already under way is left alone and continues to its end
    // point unless `immediate` is set.
    gliding = false;
    for (int i = 0; i < glidedCount; ++i)
    {
        auto& g = coefficientGlides[i];
        g.target = targets[i];
        gliding = gliding || g.current != g.target;
    }
    // A later change starts at the next flush: where in the interval a block
    // begins does not move it.
    if (immediate)
        finishCoefficientGlides();
}

void Tank::stepCoefficientGlides (bool designShelvesNow) noexcept
{
    if (! gliding && ! ramping)
        return;
    const float gainBefore = glidePoint (glidedDecayGain);
    for (int i = 0; i < glidedCount; ++i)
        rampFrom[i] = glidePoint (i);
    if (! gliding)
    {
        // The last ramp has arrived: the coefficients rest on their targets.
        ramping = false;
        takeCoefficients (rampFrom);
        return;
    }

    gliding = false;
    for (int i = 0; i < glidedCount; ++i)
    {
        auto& g = coefficientGlides[i];
        g.advance (flushInterval);
        // The coefficients lie within [0, 1]: what is left of the way this
        // close to the target is 100 dB down, and its last step unheard.
        if (std::fabs (g.current - g.target) < 1e-5)
            g.jumpToTarget();
        gliding = gliding || g.current != g.target;
        rampStep[i] = (glidePoint (i) - rampFrom[i]) / static_cast<float> (flushInterval);
    }
    ramping = true;
    takeCoefficients (rampFrom);

    if (glidePoint (glidedDecayGain) != gainBefore)
    {
        if (designShelvesNow)
            designShelves();
        else
            shelvesStale = true; // asleep: designed when the tank wakes
    }
}

// Counts from the end of the sample: with a start of 0.5 and a step of 0.001, position 0 gives
// 0.501 and position 63 gives 0.564. Positions must stay within 0..63, or the value runs past the
// glide point.
void Tank::rampTo (int position) noexcept
{
    const float at = static_cast<float> (position + 1);
    float values[glidedCount];
    for (int i = 0; i < glidedCount; ++i)
        values[i] = rampFrom[i] + rampStep[i] * at;
    takeCoefficients (values);
}

void Tank::takeCoefficients (const float (&values)[glidedCount]) noexcept
{
    decayGain = values[glidedDecayGain];
    damping = values[glidedDamping];
    inputDiffusion1 = values[glidedDiffusion1];
    inputDiffusion2 = values[glidedDiffusion2];
    onsetDiffusion = values[glidedOnset];
    decayDiffusion2 = voicing.decayDiffusion2 >= 0.0 ? static_cast<float> (voicing.decayDiffusion2)
                                                     : std::clamp (decayGain + autoDecayDiffusion2Offset,
                                                                   autoDecayDiffusion2Min, autoDecayDiffusion2Max);
}

// Ends glides and ramps together and lands all coefficients on their targets. The shelves are not
// redesigned here; `reset` and `apply` do that afterwards.
void Tank::finishCoefficientGlides() noexcept
{
    float values[glidedCount];
    for (int i = 0; i < glidedCount; ++i)
    {
        coefficientGlides[i].jumpToTarget();
        values[i] = glidePoint (i);
    }
    gliding = ramping = false;
    takeCoefficients (values);
}

void Tank::designShelves() noexcept
{
    // A pure function of the decay gain and the bass multiplier: designed
    // again only when one of them moved. While the gain ramps, the shelves
    // follow its points every flush interval.
    const float gain = glidePoint (glidedDecayGain);
    if (! shelvesStale && gain == shelfDecayGain && bassCurrent == shelfBass)
        return;
    // The logarithm depends on the gain alone, so a bass glide reuses the stored level. A gain of
    // 0 is taken as -120 dB instead of minus infinity.
    if (gain != shelfDecayGain || shelfDecayGain < 0.0f)
        shelfLevel = 20.0 * std::log10 (std::max (1e-6, static_cast<double> (gain)));
    shelfDecayGain = gain;
    shelfBass = bassCurrent;
    shelvesStale = false;

    // The signal meets the decay gain twice per half, a loss of 2 * level. Adding level * (2 /
    // bass - 2) leaves 2 * level / bass for the lows, so they decay `bass` times as long. With
    // gain 0.5 and bass 2 the shelf is +6.02 dB; with bass 0.5 it is -12.04 dB; with bass 1 it is
    // flat.
    shelfDb = std::clamp (shelfLevel * (2.0 / bassCurrent - 2.0), -24.0, 24.0);
    // Low shelf from the filter's mix: far above the corner the gain is 1, at 0 Hz it is 1 + (a *
    // a - 1) = a * a. For 12.04 dB, a is 2 and the lows are raised by 4.
    const double a = std::pow (10.0, shelfDb / 40.0);
    const double g = shelfPrewarp / std::sqrt (a);
    const double k2 = 1.4142135623730951;
    for (auto& half : halves)
        half.shelf.setCoefficients (g, k2, 1.0, (a - 1.0) * k2, a * a - 1.0);
}

// One step with an immediate design, for a running tank; `idle` calls `glideBass` alone and marks
// the shelves stale.
void Tank::stepBassGlide() noexcept
{
    glideBass();
    designShelves();
}

// Multiplicative, so the steps are even in octaves. Limiting each step to the target makes the
// last one land exactly, which the comparison below needs in order to end the glide.
void Tank::glideBass() noexcept
{
    if (bassCurrent < bassTarget)
        bassCurrent = std::min (bassTarget, bassCurrent * bassGlideFactor);
    else if (bassCurrent > bassTarget)
        bassCurrent = std::max (bassTarget, bassCurrent / bassGlideFactor);
    bassGliding = bassCurrent != bassTarget;
}

void Tank::designStaleShelves() noexcept
{
    if (shelvesStale)
        designShelves();
}

void Tank::jumpModulationDepths() noexcept
{
    excursionCurrent = excursionTarget;
    innerCurrent = innerTarget;
    outerCurrent = outerTarget;
    earlyCurrent = earlyTarget;
    tapDepthCurrent = tapDepthTarget;
}

// Returns the modulators to their start, so that a tank after `reset` repeats the same motion.
void Tank::restartModulators() noexcept
{
    motion.restart();
    for (auto& side : early)
        for (auto& l : side.lfos)
            l.restart();
    for (auto& side : tapLfos)
        for (auto& l : side)
            l.restart();
    std::fill (std::begin (motionValues), std::end (motionValues), 0.0);
}

void Tank::reset()
{
    predelay.clear();
    for (auto& d : diffusers)
        d.clear();
    for (auto& d : onsetLines)
        d.clear();
    for (auto& half : halves)
    {
        for (auto& line : half.line)
            line.clear();
        half.dampState = 0.0f;
        half.shelf.clear();
    }
    earlyLine.clear();

    for (auto* f : { &cut12, &cut24a, &cut24b })
        f->clear();
    cutPrevious = cut6 = 0.0f;
    for (auto* s : { &lp6, &lp12, &lp24a, &lp24b, &inputFilter })
        s->clear();
    std::fill (std::begin (onsetStates), std::end (onsetStates), 0.0f);
    bandwidthState = 0.0f;

    cutFader.settle();
    lpFader.settle();
    lpFade.stop(); // a crossfade ends at once on the latest corner
    if (lpTarget >= 0.0 && lpTarget != lpCorner)
    {
        designLowPass (lp6, lp12, lp24a, lp24b, lpTarget, sampleRate);
        lpCorner = lpTarget;
    }
    for (auto& s : lpIncoming)
        s.clear();
    if (! lpActive)
    {
        for (auto* s : { &lp6, &lp12, &lp24a, &lp24b })
            *s = BiquadSection();
        lpCorner = lpTarget = -1.0;
    }

    restartModulators();
    jumpModulationDepths();
    finishCoefficientGlides();
    bassCurrent = bassTarget;
    bassGliding = false;
    designShelves(); // only when the decay gain or the bass moved
    bassCounter = 0;
    flushCounter = 0;
}

namespace
{
/** True when every sample, the mirrored guard included, is +0. */
bool isZero (const DelayLine& line) noexcept { return allZero (line.line.data(), line.line.size()); }

bool isZero (const BiquadSection& s) noexcept
{
    const float states[2] = { s.s1, s.s2 };
    return allZero (states, 2);
}

/** n steps of a one-pole glide, ending early once a step changes nothing. */
template <typename Step>
void glideFor (int n, double& current, Step&& step) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // A step depends on the current value and fixed targets alone, so once it changes nothing
        // all later steps would change nothing either.
        const double before = current;
        step();
        if (current == before)
            return;
    }
}
} // namespace

// Tests the mono average that `inputStage` uses, not the channels: 0.5 on the left with -0.5 on
// the right counts as silent. A count of zero is silent as well.
bool Tank::inputIsSilent (const float* inL, const float* inR, int n) noexcept
{
    bool silent = true;
    for (int i = 0; i < n; ++i)
        silent &= belowFlushThreshold ((inL[i] + inR[i]) * 0.5f);
    return silent;
}

bool Tank::isSilent() const noexcept
{
    const float scalars[] = { cutPrevious, cut6, bandwidthState, halves[0].dampState, halves[1].dampState };
    if (! allZero (scalars, std::size (scalars)) || ! allZero (onsetStates, onsetAllpassCount))
        return false;
    for (const Svf* f : { &cut12, &cut24a, &cut24b, &halves[0].shelf, &halves[1].shelf })
        if (! f->isSilent())
            return false;
    for (const BiquadSection* b : { &lp6, &lp12, &lp24a, &lp24b, &inputFilter })
        if (! isZero (*b))
            return false;
    if (lpFade.running)
        for (const auto& b : lpIncoming)
            if (! isZero (b))
                return false;

    if (! isZero (predelay.line) || ! isZero (earlyLine))
        return false;
    for (const auto& line : diffusers)
        if (! isZero (line))
            return false;
    for (const auto& line : onsetLines)
        if (! isZero (line))
            return false;
    for (const auto& half : halves)
        for (const auto& line : half.line)
            if (! isZero (line))
                return false;
    return true;
}

void Tank::idle (int n) noexcept
{
    if (! built || n <= 0)
        return;

    // A line of zeros reads the same from any write position, so the write
    // indexes may rest; everything that moves without a signal moves on.
    for (int left = n; bassGliding && left > 0;)
    {
        const int untilStep = bassStepInterval - bassCounter;
        if (left < untilStep)
        {
            bassCounter += left;
            break;
        }
        left -= untilStep;
        bassCounter = 0;
        // The shelves only shape a signal: designed once the tank wakes.
        glideBass();
        shelvesStale = true;
    }

    idleFades (n);
    const std::array<float, 4> none {};
    for (int i = 0; i < n && ! cutFader.settled; ++i)
        cutFader.mix (none);
    for (int i = 0; i < n && ! lpFader.settled; ++i)
        lpFader.mix (none);

    if (! early[0].positions.empty())
    {
        glideFor (n, earlyCurrent, [this] { glide (earlyCurrent, earlyTarget, slow); });
        for (auto& side : early)
            for (auto& lfo : side.lfos)
                lfo.skip (n);
    }

    if (voicing.motion)
    {
        glideFor (n, excursionCurrent, [this] { glide (excursionCurrent, excursionTarget, fast); });
        glideFor (n, innerCurrent, [this] { glide (innerCurrent, innerTarget, fast); });
        glideFor (n, outerCurrent, [this] { glide (outerCurrent, outerTarget, fast); });
        motion.skip (n);
    }

    if (! taps[0].empty())
    {
        glideFor (n, tapDepthCurrent, [this] { tapDepthCurrent += (tapDepthTarget - tapDepthCurrent) * slow; });
        for (int s = 0; s < 2; ++s)
            for (const int r : modulatedRows[s])
                tapLfos[s][static_cast<std::size_t> (r)].skip (n);
    }

    // Flushing zeros changes nothing: only the count moves on, and the
    // coefficient glides step where the flushes fall.
    const int counted = flushCounter + n;
    for (int i = 0; i < counted / flushInterval && (gliding || ramping); ++i)
        stepCoefficientGlides (false);
    flushCounter = counted % flushInterval;
    if (ramping && flushCounter > 0)
        rampTo (flushCounter - 1); // where a running tank's last sample left them
}

// The per-sample steps below are forced inline into process: as calls they
// spill and reload their state on every sample.
[[gnu::always_inline]] inline void Tank::lowPassTick (float l, float& y6, float& y12, float& y24) noexcept
{
    y6 = lp6.tick (l);
    y12 = lp12.tick (l);
    y24 = lp24b.tick (lp24a.tick (l));
    if (! lpFade.running)
        return;
    const float n6 = lpIncoming[0].tick (l);
    const float n12 = lpIncoming[1].tick (l);
    const float n24 = lpIncoming[3].tick (lpIncoming[2].tick (l));
    const float w = lpFade.next();
    if (lpFade.running)
    {
        y6 += (n6 - y6) * w;
        y12 += (n12 - y12) * w;
        y24 += (n24 - y24) * w;
        return;
    }
    y6 = n6;
    y12 = n12;
    y24 = n24;
    arriveLowPass();
}

[[gnu::always_inline]] inline float Tank::inputStage (float inL, float inR) noexcept
{
    const float p = predelay.process (flush ((inL + inR) * 0.5f));

    // Low cut: every slope runs so that a slope change can crossfade.
    const float x12 = cut12.tick (0, p);
    const float x24 = cut24b.tick (0, cut24a.tick (0, p));
    // One-pole high-pass: a constant input has no difference and dies away, while the factor (1 +
    // c) / 2 gives a gain of 1 at the highest frequency.
    cut6 = flush ((1.0f + cutC) * 0.5f * (p - cutPrevious) + cutC * cut6);
    cutPrevious = p;
    // The entries are ordered like the low-pass mix below: off, 6, 12 and 24 dB. The low cut
    // cannot be switched off, so its first entry repeats the 12 dB signal.
    const float e = cutFader.mix ({ x12, cut6, x12, x24 });

    if (shaped)
        bandwidthState = inputFilter.tick (e);
    else
        bandwidthState = flush ((1.0f - bandwidth) * bandwidthState + bandwidth * e);
    const float f = bandwidthState;

    // Until its first design the low-pass passes its input and its states
    // stay exactly zero, so while its fader rests on the unfiltered signal
    // running it would change nothing.
    if (lpCorner < 0.0 && lpFader.settled && lpFader.index == 0)
        return f;

    float y6, y12, y24;
    lowPassTick (shaped ? f : e, y6, y12, y24);
    return lpFader.mix ({ f, y6, y12, y24 });
}

[[gnu::always_inline]] inline float Tank::diffuse (float x) noexcept
{
    if (voicing.onset)
    {
        for (auto& s : onsetStates)
        {
            const float y = onsetAllpass * x + s;
            s = flush (x - onsetAllpass * y);
            x = y;
        }
        for (int i = 0; i < onsetDiffuserCount; ++i)
            x = schroeder (onsetLines[i], onsetLengths[i], onsetDiffusion, x);
        return x;
    }
    const float coefficient[2] = { inputDiffusion1, inputDiffusion2 };
    for (int i = 0; i < inputDiffuserCount; ++i)
        x = schroeder (diffusers[i], diffuserLength[i], coefficient[diffuserCoefficient[i]], x);
    return x;
}

[[gnu::always_inline]] inline void Tank::earlyReflections (float d, float& earlyL, float& earlyR) noexcept
{
    glide (earlyCurrent, earlyTarget, slow);
    float* out[2] = { &earlyL, &earlyR };
    for (int s = 0; s < 2; ++s)
    {
        auto& side = early[s];
        const int lfoCount = static_cast<int> (side.lfos.size());
        // One modulator value serves its whole group of taps, and it is advanced once per sample
        // whatever the number of taps.
        for (int g = 0; g < lfoCount; ++g)
            side.values[static_cast<std::size_t> (g)] = side.lfos[static_cast<std::size_t> (g)].next() * earlyCurrent;
        float sum = 0.0f;
        const int tapCount = static_cast<int> (side.positions.size());
        constexpr int batch = 16;
        for (int first = 0; first < tapCount; first += batch)
        {
            // Reads are gathered in batches of up to 16 and interpolated together; with 20 taps
            // the second batch holds 4. The floor of 2 leaves the interpolation newer samples to
            // work with.
            const int count = std::min (batch, tapCount - first);
            CubicReads<batch> reads;
            for (int n = 0; n < count; ++n)
            {
                const auto j = static_cast<std::size_t> (first + n);
                const auto g = static_cast<std::size_t> (side.lfoOfTap[j]);
                reads.gather (n, earlyLine, std::max (2.0, side.positions[j] + side.values[g]));
            }
            float value[batch];
            reads.interpolate (value, count);
            for (int n = 0; n < count; ++n)
                sum += side.gains[static_cast<std::size_t> (first + n)] * value[n];
        }
        *out[s] = sum;
    }
    // Written after both sides have read, so left and right see the same line contents.
    earlyLine.push (flush (d));
}

[[gnu::always_inline]] inline void Tank::loopHalf (int h, float x, float b, float s, float p) noexcept
{
    // b, s and p: what decay diffuser 1, delay 1 and decay diffuser 2 hold
    // at their read points, read before this sample's writes.
    auto& half = halves[h];

    // All-pass with the opposite sign to `schroeder`: with an empty line and a coefficient of 0.7,
    // an input of 1 leaves as -0.7. The input is the diffused signal plus the other half's
    // feedback.
    const float v = x + decayDiffusion1 * b;
    half.line[dd1].push (flush (v));
    const float y = b - decayDiffusion1 * v;

    half.line[delay1].push (flush (y));

    // The shelf runs on every sample so that its state is ready when the
    // bass multiplier leaves 1; the damping state stays unshelved.
    half.dampState = flush ((1.0f - damping) * s + damping * half.dampState);
    const float shelved = half.shelf.tick (0, half.dampState);
    // At a multiplier of exactly 1 the shelf output is bypassed, so a neutral bass adds no
    // rounding.
    const float damped = (bassCurrent != 1.0) ? shelved : half.dampState;

    // First decay gain of the half; the second is applied when the other half reads `delay2` as
    // feedback. `designShelves` counts on there being two.
    const float w = decayGain * damped - decayDiffusion2 * p;
    half.line[dd2].push (flush (w));
    half.line[delay2].push (flush (decayDiffusion2 * w + p));
}

[[gnu::always_inline]] inline void Tank::loopPlain (float d) noexcept
{
    // The plain voicings have no motion: every read is exact. No line is
    // written before it is read within a sample, so all eight reads can
    // come first.
    float v[2][loopReadsPerHalf];
    for (int h = 0; h < 2; ++h)
        for (int r = 0; r < loopReadsPerHalf; ++r)
            v[h][r] = loopLine (loopReads[h][r].line).read (loopLineLength (loopReads[h][r].line));
    loopHalves (d, v);
}

[[gnu::always_inline]] inline void Tank::loopHalves (float d, const float (&v)[2][loopReadsPerHalf]) noexcept
{
    const float fb0 = decayGain * v[leftHalf][feedbackRead];
    const float fb1 = decayGain * v[rightHalf][feedbackRead];
    loopHalf (leftHalf, d + fb0, v[leftHalf][dd1Read], v[leftHalf][delay1Read], v[leftHalf][dd2Read]);
    loopHalf (rightHalf, d + fb1, v[rightHalf][dd1Read], v[rightHalf][delay1Read], v[rightHalf][dd2Read]);
}

[[gnu::always_inline]] inline void Tank::loopModulated (float d) noexcept
{
    glide (excursionCurrent, excursionTarget, fast);
    glide (innerCurrent, innerTarget, fast);
    glide (outerCurrent, outerTarget, fast);
    motion.next (motionValues);
    // Raw modulator values become offsets in samples: two for the decay diffusers, then the inner
    // group for the other loop reads, then the outer group for `plateOutputs`.
    motionValues[lfoA] *= excursionCurrent;
    motionValues[lfoB] *= excursionCurrent;
    for (int i = firstInner; i < firstOuter; ++i)
        motionValues[i] *= innerCurrent;
    for (int i = firstOuter; i < motionLfos; ++i)
        motionValues[i] *= outerCurrent;

    // As in loopPlain, all eight reads come first.
    CubicReads<2 * loopReadsPerHalf> reads;
    for (int h = 0; h < 2; ++h)
        for (int r = 0; r < loopReadsPerHalf; ++r)
        {
            const auto& read = loopReads[h][r];
            reads.gather (h * loopReadsPerHalf + r, loopLine (read.line),
                          loopLineLength (read.line) + motionValues[read.modulator]);
        }
    float v[2][loopReadsPerHalf];
    reads.interpolate (&v[0][0]);
    loopHalves (d, v);
}

namespace
{
/** One side's plate output: its taps summed in table order with their
    signs, scaled. */
[[gnu::always_inline]] inline float plateSide (const float (&t)[plateTapCount], int side) noexcept
{
    const int first = side * plateTapsPerSide;
    float sum = t[first];
    for (int i = first + 1; i < first + plateTapsPerSide; ++i)
        sum = plateTaps[i].sign > 0.0f ? sum + t[i] : sum - t[i];
    return outputScale * sum;
}
} // namespace

[[gnu::always_inline]] inline void Tank::plateOutputs (float& outL, float& outR) noexcept
{
    // The tap loops are unrolled, so that each tap's line is a constant
    // (rolled up, they cost the tank some 3 % more).
    float t[plateTapCount];
    if (voicing.motion)
    {
        CubicReads<plateTapCount> reads;
#pragma GCC unroll 16
        for (int i = 0; i < plateTapCount; ++i)
            reads.gather (i, loopLine (plateTaps[i].line),
                          std::max (2.0, outputTaps[i] + 1 + motionValues[firstOuter + i]));
        reads.interpolate (t);
    }
    else
    {
#pragma GCC unroll 16
        for (int i = 0; i < plateTapCount; ++i)
            t[i] = loopLine (plateTaps[i].line).read (outputTaps[i] + 1);
    }
    outL = plateSide (t, 0);
    outR = plateSide (t, 1);
}

[[gnu::always_inline]] inline void Tank::modulatedTaps (int i) noexcept
{
    // Reads the moving taps of both sides for sample i of the block and stores them for `sumTaps`.
    // They must be read now, while their offsets belong to the current write position.
    tapDepthCurrent += (tapDepthTarget - tapDepthCurrent) * slow;
    CubicReads<2 * Voicing::maxTaps> reads;
    int count = 0;
    for (int s = 0; s < 2; ++s)
        for (const int r : modulatedRows[s])
        {
            const auto& tap = taps[s][static_cast<std::size_t> (r)];
            reads.gather (count++, halves[tap.half].line[tap.stage],
                          std::max (2.0, tap.position + 1 +
                                             tapLfos[s][static_cast<std::size_t> (r)].next() * tapDepthCurrent *
                                                 tap.modulationSamples));
        }
    if (count == 0)
        return;
    // Values come back in the order they were gathered, so both loops must walk the sides and rows
    // identically.
    float value[2 * Voicing::maxTaps];
    reads.interpolate (value, count);
    count = 0;
    for (int s = 0; s < 2; ++s)
        for (const int r : modulatedRows[s])
            tapValues[s][r][i] = value[count++];
}

namespace
{
/** sum[i] += gain * (the line `position` samples before the i-th of the
        last `count` writes), for i < count.
    */
void addTap (float* sum, int count, const DelayLine& line, int position, float gain) noexcept
{
    // The masked start wraps a negative index into the ring, and the copy is split where the ring
    // ends. In a line of 1024 with a start of 1000, 32 samples are taken as 24 from the end and 8
    // from the beginning.
    const float* data = line.line.data();
    const int start = (line.write - count - position) & line.mask;
    const int first = std::min (count, line.size() - start);
    for (int i = 0; i < first; ++i)
        sum[i] += gain * data[start + i];
    for (int i = first; i < count; ++i)
        sum[i] += gain * data[i - first];
}
} // namespace

// Runs once the whole block is in the lines. Fixed taps are read there in straight runs; moving
// ones use the values kept by `modulatedTaps`.
void Tank::sumTaps (int count) noexcept
{
    for (int s = 0; s < 2; ++s)
    {
        float* sum = tapSum[s];
        std::fill (sum, sum + count, 0.0f);
        // Row by row, so that every sample adds its taps in table order.
        for (std::size_t r = 0; r < taps[s].size(); ++r)
        {
            const auto& tap = taps[s][r];
            if (tap.modulationSamples > 0.0)
            {
                const float* value = tapValues[s][r];
                for (int i = 0; i < count; ++i)
                    sum[i] += tap.gain * value[i];
            }
            else
            {
                addTap (sum, count, halves[tap.half].line[tap.stage], tap.position, tap.gain);
            }
        }
    }
}

// Runs every 64 samples. States are flushed before the coefficient step, which may give the
// shelves a new design for the next interval.
void Tank::endFlushInterval() noexcept
{
    cut12.flush();
    cut24a.flush();
    cut24b.flush();
    halves[0].shelf.flush();
    halves[1].shelf.flush();
    stepCoefficientGlides (true);
}

void Tank::process (const float* inL, const float* inR, float* outL, float* outR, int n)
{
    if (! built)
    {
        std::fill (outL, outL + std::max (0, n), 0.0f);
        std::fill (outR, outR + std::max (0, n), 0.0f);
        return;
    }
    designStaleShelves();
    for (int offset = 0; offset < n; offset += flushInterval)
        processBlock (inL + offset, inR + offset, outL + offset, outR + offset, std::min (flushInterval, n - offset));
}

namespace
{
/** Early reflections and cross feed on top of the loop's outputs. */
inline void finishOutputs (float l, float r, bool hasEarly, float earlyL, float earlyR, float crossFeed, float& outL,
                           float& outR) noexcept
{
    if (hasEarly)
    {
        l += earlyL;
        r += earlyR;
    }
    if (crossFeed != 0.0f)
    {
        // The left value is kept so that both feeds use the unmixed signals. With l = 1, r = 0.5
        // and a feed of 0.2 the results are 1.1 and 0.7; using the new left would give 0.72.
        const float l0 = l;
        l = l0 + crossFeed * r;
        r = r + crossFeed * l0;
    }
    outL = l;
    outR = r;
}
} // namespace

void Tank::processBlock (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    const bool hasTaps = ! taps[0].empty();
    const bool hasEarly = ! early[0].positions.empty();
    const float crossFeed = static_cast<float> (voicing.crossFeed);
    for (int i = 0; i < count; ++i)
    {
        if (ramping)
            rampTo (flushCounter);
        countBassSample();
        const float g = inputStage (inL[i], inR[i]);
        const float d = diffuse (g);

        float earlyL = 0.0f, earlyR = 0.0f;
        if (hasEarly)
            earlyReflections (d, earlyL, earlyR);

        if (voicing.motion)
            loopModulated (d);
        else
            loopPlain (d);

        if (hasTaps)
        {
            modulatedTaps (i);
            earlyBlock[0][i] = earlyL;
            earlyBlock[1][i] = earlyR;
        }
        else
        {
            float l, r;
            plateOutputs (l, r);
            finishOutputs (l, r, hasEarly, earlyL, earlyR, crossFeed, outL[i], outR[i]);
        }

        if (++flushCounter >= flushInterval)
        {
            flushCounter = 0;
            endFlushInterval();
        }
    }

    if (hasTaps)
    {
        sumTaps (count);
        for (int i = 0; i < count; ++i)
            finishOutputs (outputScale * tapSum[0][i], outputScale * tapSum[1][i], hasEarly, earlyBlock[0][i],
                           earlyBlock[1][i], crossFeed, outL[i], outR[i]);
    }
}

void Tank::inputStageRun (const float* inL, const float* inR, float* out, int count) noexcept
{
    // No coefficient of the input stage ramps: the caller's ramps stand.
    for (int i = 0; i < count; ++i)
        out[i] = inputStage (inL[i], inR[i]);
}

void Tank::predelayRun (const float* flushedInput, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = predelay.process (flushedInput[i]);
}

void Tank::startMotionSegments() noexcept { motion.startSegments(); }

void Tank::startLfoSegment (RandomLfo& lfo) noexcept { lfo.startSegment(); }

} // namespace quorvane::space::engines
