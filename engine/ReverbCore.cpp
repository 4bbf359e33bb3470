#include "engine/ReverbCore.h"

#include "engine/DecayModel.h"
#include "engine/Flush.h"
#include "engine/Silence.h"
#include "engine/TankQuad.h"
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvane::space::engines
{
namespace
{
constexpr float ambienceCorrelation = 0.27f;

// Level trims that even out the four tanks, in dB.
constexpr std::array<double, ReverbCore::numTanks> tankTrimDb { 0.28, -0.8, -2.48, -2.5 };

/** The wet level at full mix (-10 dB) times each tank's trim. */
std::array<double, ReverbCore::numTanks> fullWetGains() noexcept
{
    // Tank 0 gets 0.3162 * 10^(0.28 / 20) = 0.3162 * 1.0328, about 0.327; tank 2 gets 0.3162 *
    // 0.7516, about 0.238.
    std::array<double, ReverbCore::numTanks> g {};
    for (size_t t = 0; t < g.size(); ++t)
        g[t] = std::pow (10.0, -0.5) * std::pow (10.0, tankTrimDb[t] / 20.0);
    return g;
}

// A NaN or infinity that enters recursive state tends to stay there, so a bad input sample counts
// as zero.
float cleaned (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** One step of a mix gain toward its target. A float glide toward a
        non-zero target stalls a few ulps short of it, so it snaps there. */
float glideGain (float g, float target, float coefficient) noexcept
{
    const float next = g + (target - g) * coefficient;
    // A glide to zero shrinks by a constant factor and would crawl through denormals, so anything
    // below 1e-7 becomes exactly 0.
    if (target == 0.0f)
        return std::abs (next) < 1e-7f ? 0.0f : next;
    // The first test catches a step too small to change the float. Landing exactly on the target
    // is what lets gainsAt compare with ==.
    if (next == g || std::abs (target - next) < 1e-6f)
        return target;
    return next;
}

/** True when every sample is finite; branch-free so that it vectorises. */
bool allFinite (const float* x, int n) noexcept
{
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        // Only an exponent of all ones carries into the top bit: infinity gives 0x7f800000 +
        // 0x00800000 = 0x80000000, while 1.0 gives 0x3f800000 + 0x00800000 = 0x40000000 and leaves
        // it clear.
        bad |= ((bits & 0x7f800000u) + 0x00800000u) & 0x80000000u;
    }
    return bad == 0;
}

bool sameAsCache (const float* values, const float* cache, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! (values[i] == cache[i])) // a NaN never matches
            return false;
    return true;
}
} // namespace

ReverbCore::ReverbCore()
{
    tankCache.fill (-1.0f);
    deEssCache.fill (-1.0f);
}

void ReverbCore::prepare (double newSampleRate, const EngineParams& newParams)
{
    sampleRate = usableSampleRate (newSampleRate);
    fullWet = fullWetGains();
    const char* forced = std::getenv ("TARNWICK_REFERENCE_PATH");
    const bool referenceForced = forced != nullptr && std::strcmp (forced, "1") == 0;
    // Decided once here and kept until the next prepare. singleTank rules the lanes out because
    // quad.process runs all four tanks together.
    vectorPath = ! singleTank && ! referencePath && ! referenceForced && TankQuad::available();
    for (int t = 0; t < numTanks; ++t)
        tanks[(size_t)t].build (sampleRate, voicingFor (t));

    cleanL.fill (0.0f);
    cleanR.fill (0.0f);
    mono.fill (0.0f);
    for (int t = 0; t < numTanks; ++t)
    {
        tankL[(size_t)t].fill (0.0f);
        tankR[(size_t)t].fill (0.0f);
        // False means that both buffers hold zeros from end to end, which silenceTankBuffers
        // relies on to skip its fills.
        tankBufferLive[(size_t)t] = false;
    }

    bassMono.prepare (sampleRate);
    widthStage.prepare (sampleRate);
    deEsser.prepare (sampleRate, 1);

    // One-pole glide with a time constant of 8 ms: at 48000 Hz this is 1 - exp(-1 / 384), so each
    // sample covers about 0.0026 of the remaining distance.
    gainCoefficient = (float)(1.0 - std::exp (-1.0 / (0.008 * sampleRate)));
    prepared = true;
    // Comes last, because it applies settings to the tanks built above and takes the mix gains
    // from fullWet.
    resetWith (EngineParams::sanitised (newParams));
}

void ReverbCore::reset (const EngineParams& newParams)
{
    if (prepared)
        resetWith (EngineParams::sanitised (newParams));
}

// Each stage gets its new settings before its own reset, so that the reset starts from them and no
// glide from the old values is left over.
void ReverbCore::resetWith (const EngineParams& p)
{
    params = p;

    if (std::isfinite (p.monobass))
        bassMono.setCorner (p.monobass);
    bassMono.setTarget (isOn (p.monoon) ? 0.0f : 1.0f);
    bassMono.reset();

    widthStage.reset (p.width / 100.0f);

    // configureDeEsser has no force flag, so its cache is spoiled first: the leading entry is only
    // ever 0 or 1 and cannot equal -1, which makes sure that configure runs.
    deEssCache.fill (-1.0f);
    configureDeEsser (p);
    deEsser.reset();
    // configureDeEsser can only raise this flag. A reset also drops it at once, as there is no cut
    // left to release.
    deEssActive = isOn (p.deesson);

    tankCache.fill (-1.0f);
    updateTanks (p, true);
    for (auto& tank : tanks)
        tank.reset();
    asleep.fill (false);
    quietSamples.fill (0);

    gains = mixLaw (p, fullWet);
    flushCounter = 0;
}

void ReverbCore::updateTanks (const EngineParams& p, bool force)
{
    const double lowCut = p.effectiveLowCut();
    const double lowPass = p.effectiveLowPass();
    // The filters enter with their effective corners, so a parameter change that leaves those and
    // the other eight values alone does not touch the tanks.
    const std::array<float, 10> values { p.decay,       p.predelay,     p.tone,     p.density,  p.mod,
                                         (float)lowCut, (float)lowPass, p.lpfslope, p.cutslope, p.bass };
    if (! force && sameAsCache (values.data(), tankCache.data(), (int)values.size()))
        return;
    tankCache = values;

    TankSettings s;
    s.predelayMs = p.predelay;
    s.lowCutHz = lowCut;
    s.density = p.density / 100.0;
    s.modulation = p.mod / 100.0;
    s.lowCutSlopeDb = EngineParams::slopeDb (p.cutslope);
    s.lowPassHz = lowPass >= 20000.0 ? 20000.0 : lowPass;
    s.lowPassSlopeDb = EngineParams::slopeDb (p.lpfslope);
    s.bass = p.bass;

    // The decay model is a pure function of decay and tone: worked out again
    // only when one of them moved (a bass or filter automation leaves it).
    if (force || ! (p.decay == decayToneCache[0] && p.tone == decayToneCache[1]))
    {
        decayToneCache = { p.decay, p.tone };
        for (int t = 0; t < numTanks; ++t)
        {
            // The order counts: tone gives the damping frequency, and toneFloor needs that
            // frequency before decayModel can be called.
            tankDamping[(size_t)t] = dampingFrequency (t, p.tone);
            tankDecayGain[(size_t)t] = decayModel (t, clampDecay (t, p.decay), toneFloor (t, tankDamping[(size_t)t]));
        }
    }
    for (int t = 0; t < numTanks; ++t)
    {
        // Damping and decay gain are all that differs between the tanks; the rest of s is shared.
        s.dampingHz = tankDamping[(size_t)t];
        tanks[(size_t)t].apply (s, tankDecayGain[(size_t)t]);
    }
}

void ReverbCore::configureDeEsser (const EngineParams& p)
{
    const bool on = isOn (p.deesson);
    // Coming from fully off, the de-esser starts with fresh state. Switched on again while its cut
    // is still releasing, it finds deEssActive still true and carries on without a jump.
    if (on && ! deEssActive)
    {
        deEsser.reset();
        deEssActive = true;
    }

    // The switch is part of the key because it also decides rangeDb, so flipping it alone has to
    // reach configure.
    const std::array<float, 5> values { on ? 1.0f : 0.0f, p.deesslo, p.deesshi, p.deessthr, p.deessrange };
    if (sameAsCache (values.data(), deEssCache.data(), (int)values.size()))
        return;
    deEssCache = values;

    DeEssConfig c;
    p.deessBand (c.centreHz, c.q);
    c.thresholdDb = std::clamp ((double)p.deessthr, -60.0, 0.0);
    c.ratio = 4.0;
    c.kneeDb = 6.0;
    // Off is expressed as a range of 0 dB: the cut can then release smoothly while deEssActive
    // keeps the stage running.
    c.rangeDb = on ? std::clamp ((double)p.deessrange, 0.0, 24.0) : 0.0;
    c.attackMs = 1.0;
    c.releaseMs = 80.0;
    deEsser.configure (c);
}

// Works the trims out afresh, so it needs no prepared object; process passes the stored fullWet
// instead and saves the pow calls.
ReverbCore::MixGains ReverbCore::mixGains (const EngineParams& p) noexcept { return mixLaw (p, fullWetGains()); }

ReverbCore::MixGains ReverbCore::mixLaw (const EngineParams& p, const std::array<double, numTanks>& fullWet) noexcept
{
    // One side stays at full gain while the other fades: mix 25 gives dry 1 and wet 0.25 / 0.75 =
    // 0.333, mix 50 gives 1 and 1, mix 75 gives dry 0.333 and wet 1. The branches also keep both
    // divisors at 0.5 or more.
    const double m = std::clamp (p.mix / 100.0, 0.0, 1.0);
    const double dry = m <= 0.5 ? 1.0 : (1.0 - m) / m;
    const double wet = m <= 0.5 ? m / (1.0 - m) : 1.0;

    MixGains g;
    g.dry = (float)dry;
    const auto t = (size_t)p.tankIndex();
    // The other tanks keep the zero that MixGains starts with, so after a mode change the old tank
    // glides out while the new one glides in.
    g.tank[t] = (float)(wet * fullWet[t]);
    return g;
}

void ReverbCore::process (float* left, float* rightOut, const float* rightIn, int n, const EngineParams& newParams,
                          BlockMeters& meters, float* midTap, float* sideTap)
{
    const EngineParams p = EngineParams::sanitised (newParams);
    // Kept for the per-chunk steps, which read the selected tank and the de-esser switch from
    // here.
    params = p;
    meters = BlockMeters {};
    meters.activeTank = p.tankIndex();

    if (! prepared)
    {
        // Nothing is built yet: silence, and never a read of an empty line.
        if (n > 0)
            silence (left, rightOut, n, midTap, sideTap);
        return;
    }

    updateTanks (p, false);
    const MixGains targets = mixLaw (p, fullWet);
    const float widthTarget = std::clamp (p.width / 100.0f, 0.0f, 1.0f);

    if (std::isfinite (p.monobass))
        bassMono.setCorner (p.monobass);
    bassMono.setTarget (isOn (p.monoon) ? 0.0f : 1.0f);
    configureDeEsser (p);

    // An empty block still delivers its settings and targets; only the audio work is skipped.
    if (n < 1)
        return;
    if (rightIn == nullptr) // a mono caller that named only one buffer
        rightIn = left;

    // The scratch arrays hold 256 samples, so n = 600 runs as chunks of 256, 256 and 88.
    for (int offset = 0; offset < n; offset += chunkSize)
        processChunk (left, rightOut, rightIn, offset, std::min (chunkSize, n - offset), targets, widthTarget, meters,
                      midTap, sideTap);
}

void ReverbCore::processChunk (float* left, float* rightOut, const float* rightIn, int offset, int count,
                               const MixGains& targets, float widthTarget, BlockMeters& meters, float* midTap,
                               float* sideTap)
{
    // Both inputs are copied before any output is written, so the caller
    // may pass one buffer as left, rightIn and rightOut.
    for (int j = 0; j < count; ++j)
    {
        cleanL[(size_t)j] = cleaned (left[offset + j]);
        cleanR[(size_t)j] = cleaned (rightIn[offset + j]);
    }

    const Outputs out { left + offset, rightOut != nullptr ? rightOut + offset : nullptr,
                        midTap != nullptr ? midTap + offset : nullptr,
                        sideTap != nullptr ? sideTap + offset : nullptr };

    // Full width with bass mono settled off: nothing to filter all chunk long.
    const bool stereoStagesIdle = widthStage.width() == 1.0f && widthTarget == 1.0f && bassMono.isSettledOff() &&
                                  bassMono.lowGainTarget() >= 1.0f;

    // Silence into sleeping tanks and stages that hold only zeros: the
    // output is silence, and only the glides and counters have to move on.
    if (isAsleep() && allZero (cleanL.data(), (size_t)count) && allZero (cleanR.data(), (size_t)count) &&
        (! deEssActive || deEsser.isQuiet()) && (stereoStagesIdle || (bassMono.isQuiet() && widthStage.isQuiet())))
    {
        rest (count, targets, widthTarget, stereoStagesIdle, out);
        return;
    }

    // Latched before deEssChunk, which may clear deEssActive at its end: the tanks must still read
    // the mono buffer it has just filled for this chunk.
    const bool deEssed = deEssActive;
    if (deEssed)
        deEssChunk (count, meters);
    runTanks (count, params.tankIndex(), deEssed);

    if (stereoStagesIdle)
        mixPlain (count, targets, out, meters);
    else
        mixWithStereoStages (count, targets, widthTarget, out, meters);
}

void ReverbCore::rest (int count, const MixGains& targets, float widthTarget, bool stereoStagesIdle,
                       const Outputs& out) noexcept
{
    if (deEssActive)
    {
        deEsser.rest (count);
        // The same release test as in deEssChunk, which does not run while the engine rests.
        if (! isOn (params.deesson) && deEsser.gainDb > -0.01f)
            deEssActive = false;
    }
    for (int t = 0; t < numTanks; ++t)
        if (! singleTank || t == params.tankIndex())
            tanks[(size_t)t].idle (count);

    // A glide at its target stays there, so these may stop early.
    for (int j = 0; j < count && ! gainsAt (targets); ++j)
        glideGains (targets);
    if (! stereoStagesIdle)
        for (int j = 0; j < count && widthStage.width() != widthTarget; ++j)
            widthStage.glide (widthTarget, gainCoefficient);
    bassMono.process (nullptr, 0, count); // holding zeros, it only moves its ramps and glides on
    // With 40 left over, a chunk of 256 brings the counter to 296: four flushes, 40 left again. It
    // has to end below 64, because mixWithStereoStages tests for equality after each increment.
    flushCounter += count;
    while (flushCounter >= flushInterval)
    {
        flushCounter -= flushInterval;
        widthStage.flush();
    }

    for (float* o : { out.left, out.right, out.mid, out.side })
        if (o != nullptr)
            std::fill (o, o + count, 0.0f);
}

void ReverbCore::mixPlain (int count, const MixGains& targets, const Outputs& out, BlockMeters& meters)
{
    // Gains that begin at their targets stay there for the chunk, so one test can spare the glide
    // on every sample.
    const bool gliding = ! gainsAt (targets);
    for (int j = 0; j < count; ++j)
    {
        if (gliding)
            glideGains (targets);

        const float dryL = gains.dry * cleanL[(size_t)j];
        const float dryR = gains.dry * cleanR[(size_t)j];
        float wetL = 0.0f, wetR = 0.0f;
        // All four are summed, since more than one tank has a gain above zero while a mode change
        // glides.
        for (int t = 0; t < numTanks; ++t)
        {
            wetL += gains.tank[(size_t)t] * tankL[(size_t)t][(size_t)j];
            wetR += gains.tank[(size_t)t] * tankR[(size_t)t][(size_t)j];
        }
        emit (out, j, dryL, dryR, dryL + wetL, dryR + wetR, meters);
    }

    bassMono.process (nullptr, 0, count); // settled off: only its ramps and glides move on
    flushCounter += count;
    while (flushCounter >= flushInterval)
    {
        flushCounter -= flushInterval;
        widthStage.flush();
    }
}

void ReverbCore::mixWithStereoStages (int count, const MixGains& targets, float widthTarget, const Outputs& out,
                                      BlockMeters& meters)
{
    for (int j = 0; j < count; ++j)
    {
        glideGains (targets);
        widthStage.glide (widthTarget, gainCoefficient);

        const float dryL = gains.dry * cleanL[(size_t)j];
        const float dryR = gains.dry * cleanR[(size_t)j];

        float wetL = 0.0f, wetR = 0.0f, totalGain = 0.0f;
        for (int t = 0; t < numTanks; ++t)
        {
            const float g = gains.tank[(size_t)t];
            wetL += g * tankL[(size_t)t][(size_t)j];
            wetR += g * tankR[(size_t)t][(size_t)j];
            totalGain += g;
        }

        float zeros[2] = { 0.0f, 0.0f };
        float* zeroPair[2] = { &zeros[0], &zeros[1] };
        // Once settled off, bass mono is fed zeros instead of the wet signal: its ramps and glides
        // keep moving while the wet passes it by. The zero pair is set afresh for each sample, so
        // nothing written into it carries over.
        const bool settledOff = bassMono.lowGainTarget() >= 1.0f && bassMono.bypass() >= 1.0f;
        // The width has just glided, so this branch can take over in the middle of a chunk, at the
        // sample where it reaches 1.
        if (widthStage.width() == 1.0f && settledOff)
        {
            bassMono.process (zeroPair, 2, 1);
        }
        else
        {
            float* wetPair[2] = { &wetL, &wetR };
            bassMono.process (settledOff ? zeroPair : wetPair, 2, 1);

            // Both are pinned to 1 when settled off, whatever lowGain reads at that moment.
            const float u = settledOff ? 1.0f : bassMono.lowGain();
            const float bypass = settledOff ? 1.0f : bassMono.bypass();
            widthStage.process (wetL, wetR, totalGain, ambienceCorrelation * gains.tank[ambienceTank], u, bypass,
                                bassMono.glidedCorner());
        }

        emit (out, j, dryL, dryR, dryL + wetL, dryR + wetR, meters);

        if (++flushCounter == flushInterval)
        {
            flushCounter = 0;
            widthStage.flush();
        }
    }
}

void ReverbCore::emit (const Outputs& out, int j, float dryL, float dryR, float outL, float outR,
                       BlockMeters& meters) noexcept
{
    out.left[j] = outL;
    if (out.right != nullptr)
        out.right[j] = outR;

    // The wet part is taken back out of the finished output, so meters and taps show what was
    // really written, rounding included.
    const double wl = (double)outL - (double)dryL;
    const double wr = (double)outR - (double)dryR;
    meters.dryPeak = std::max (meters.dryPeak, (double)std::max (std::abs (dryL), std::abs (dryR)));
    meters.wetPeak = std::max (meters.wetPeak, std::max (std::abs (wl), std::abs (wr)));
    meters.drySumSquares += (double)dryL * dryL + (double)dryR * dryR;
    meters.wetSumSquares += wl * wl + wr * wr;

    // Wet samples of 0.5 left and 0.1 right give mid 0.3 and side 0.2; mid plus side returns the
    // left, mid minus side the right.
    if (out.mid != nullptr)
        out.mid[j] = ((outL - dryL) + (outR - dryR)) / 2.0f;
    if (out.side != nullptr)
        out.side[j] = ((outL - dryL) - (outR - dryR)) / 2.0f;
}

void ReverbCore::deEssChunk (int count, BlockMeters& meters)
{
    for (int j = 0; j < count; ++j)
    {
        const float sum = (cleanL[(size_t)j] + cleanR[(size_t)j]) * 0.5f;
        // Two finite inputs near the float limit can add up to infinity, which must not enter the
        // de-esser's state.
        float sample = std::isfinite (sum) ? sum : 0.0f;
        float* channel = &sample;
        // One sample per call, so that the meters catch the highest level and the deepest cut
        // inside the chunk and not just the values at its end.
        deEsser.process (&channel, 1, 1);
        mono[(size_t)j] = sample;
        meters.deessLevelDb = std::max (meters.deessLevelDb, deEsser.levelDb);
        meters.deessGainDb = std::min (meters.deessGainDb, deEsser.gainDb);
    }

    // Switched off, the de-esser keeps working until its cut has released.
    if (! isOn (params.deesson) && deEsser.gainDb > -0.01f)
        deEssActive = false;
}

void ReverbCore::runTanks (int count, int selected, bool deEssed)
{
    const float* inL = deEssed ? mono.data() : cleanL.data();
    const float* inR = deEssed ? mono.data() : cleanR.data();
    // With sleepAllowed cleared this is false, which wakes each tank that runs below and holds its
    // quiet count at 0.
    const bool silentInput = sleepAllowed && Tank::inputIsSilent (inL, inR, count);

    if (vectorPath)
    {
        // The lanes run together: they rest only when all four sleep.
        if (silentInput && isAsleep())
        {
            for (int t = 0; t < numTanks; ++t)
            {
                tanks[(size_t)t].idle (count);
                silenceTankBuffers (t);
            }
            return;
        }
        // A sleeping tank in a lane keeps its zeros on silent input.
        float* outL[numTanks];
        float* outR[numTanks];
        for (int t = 0; t < numTanks; ++t)
        {
            outL[t] = tankL[(size_t)t].data();
            outR[t] = tankR[(size_t)t].data();
            asleep[(size_t)t] = asleep[(size_t)t] && silentInput;
            tankBufferLive[(size_t)t] = true;
        }
        quad.process (tanks, inL, inR, outL, outR, count);
    }

    // On the vector path the outputs are already in place, and the loop goes on to check them and
    // update the sleep state.
    for (int t = 0; t < numTanks; ++t)
    {
        auto& outL = tankL[(size_t)t];
        auto& outR = tankR[(size_t)t];
        if (singleTank && t != selected)
        {
            silenceTankBuffers (t);
            continue;
        }

        Tank& tank = tanks[(size_t)t];
        if (! vectorPath)
        {
            if (asleep[(size_t)t] && silentInput)
            {
                tank.idle (count);
                silenceTankBuffers (t);
                continue;
            }
            asleep[(size_t)t] = false;
            static_cast<Engine&> (tank).process (inL, inR, outL.data(), outR.data(), count);
            tankBufferLive[(size_t)t] = true;
        }

        // A tank that blew up is silenced and restarted; the others go on.
        if (! allFinite (outL.data(), count) || ! allFinite (outR.data(), count))
        {
            tank.reset();
            // Only this chunk's samples are cleared, but tankBufferLive stays true, so a later
            // silenceTankBuffers still wipes the rest.
            std::fill (outL.begin(), outL.begin() + count, 0.0f);
            std::fill (outR.begin(), outR.begin() + count, 0.0f);
        }
        updateSleep (t, silentInput, count);
    }
}

void ReverbCore::silenceTankBuffers (int t) noexcept
{
    if (! tankBufferLive[(size_t)t])
        return;
    // The whole buffer is cleared and not just the current count: a later chunk may be longer, and
    // the mix reads it without another fill.
    tankL[(size_t)t].fill (0.0f);
    tankR[(size_t)t].fill (0.0f);
    tankBufferLive[(size_t)t] = false;
}

void ReverbCore::updateSleep (int t, bool silentInput, int count) noexcept
{
    auto& quiet = quietSamples[(size_t)t];
    if (asleep[(size_t)t])
        return;
    if (! silentInput || ! allZero (tankL[(size_t)t].data(), (size_t)count) ||
        ! allZero (tankR[(size_t)t].data(), (size_t)count))
    {
        quiet = 0;
        return;
    }
    // The limit of 4096 is reached after 16 full chunks in a row; sound in or out sets the count
    // back to 0.
    quiet += count;
    if (quiet < sleepCheckSamples)
        return;
    // The output has been silent a while: a look at the whole state decides.
    quiet = 0;
    // Silent output alone is no proof, as sound may still be travelling through the predelay. A
    // "no" costs another 4096 quiet samples before the next look, which keeps this scan rare.
    if (tanks[(size_t)t].isSilent())
    {
        asleep[(size_t)t] = true;
        silenceTankBuffers (t);
    }
}

bool ReverbCore::isAsleep() const noexcept
{
    // In single-tank mode the tanks that do not run are left out, or they would hold the engine
    // back from resting.
    for (int t = 0; t < numTanks; ++t)
        if (! asleep[(size_t)t] && ! (singleTank && t != params.tankIndex()))
            return false;
    return true;
}

bool ReverbCore::gainsAt (const MixGains& targets) const noexcept
{
    return gains.dry == targets.dry && gains.tank == targets.tank;
}

void ReverbCore::glideGains (const MixGains& targets) noexcept
{
    gains.dry = glideGain (gains.dry, targets.dry, gainCoefficient);
    for (int t = 0; t < numTanks; ++t)
        gains.tank[(size_t)t] = glideGain (gains.tank[(size_t)t], targets.tank[(size_t)t], gainCoefficient);
}

void ReverbCore::silence (float* left, float* rightOut, int n, float* midTap, float* sideTap)
{
    std::fill (left, left + n, 0.0f);
    if (rightOut != nullptr)
        std::fill (rightOut, rightOut + n, 0.0f);
    if (midTap != nullptr)
        std::fill (midTap, midTap + n, 0.0f);
    if (sideTap != nullptr)
        std::fill (sideTap, sideTap + n, 0.0f);
}

} // namespace quorvane::space::engines
