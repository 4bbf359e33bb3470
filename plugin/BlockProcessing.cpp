/*
 * Runs the reverb over host blocks of any length and keeps its meters, analysers and load figures
 * up to date. prepareToPlay sizes the buffers and fades that processBlock relies on. Each block
 * may first be replaced by the test loop, then takes a parameter snapshot, handles reset requests
 * and transport changes, and goes through the core in chunks. Two short fades hide jumps: one
 * carries the old reverb tail over a transport restart, the other blends dry and processed sound
 * when bypass changes.
 */
#include "plugin/ReverbProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace reverb
{
namespace
{
using Clock = std::chrono::steady_clock;
using quorvane::space::engines::BlockMeters;
using quorvane::space::engines::EngineParams;

double secondsBetween (Clock::time_point from, Clock::time_point to) noexcept
{
    return std::chrono::duration<double> (to - from).count();
}

BlockMeters initialMeters() noexcept
{
    BlockMeters m;
    m.dryPeak = m.wetPeak = 0.0;
    m.drySumSquares = m.wetSumSquares = 0.0;
    m.duckGainDb = 0.0f;
    m.detectorDb = -120.0f;
    m.deessGainDb = 0.0f;
    m.deessLevelDb = -120.0f;
    m.activeTank = 0;
    return m;
}

std::int32_t samplesFor (double sampleRate, double seconds) noexcept
{
    // The minimum of 1 matters because fade lengths are used as divisors. At 48000 Hz, 0.02 s
    // gives 960 samples.
    return std::max<std::int32_t> (1, (std::int32_t)std::round (sampleRate * seconds));
}

float smoothStep (float x) noexcept { return (3.0f - 2.0f * x) * x * x; }
} // namespace

void ReverbProcessor::prepareToPlay (double sampleRate, int maxBlock)
{
    auto params = params::snapshot (pointers);
    if (workspace.wetOnlyEffective.load())
        params.mix = 100.0f;
    core.prepare (sampleRate, params);

    // This size is also the longest chunk processChunks passes to the core. With maxBlock 512 it
    // is 768, so a block of 2000 samples runs as 768, 768 and 464.
    const auto chunk = (size_t)std::max (maxBlock, 1) + 256;
    for (auto* scratch : { &midTap, &sideTap, &dryLeft, &dryRight })
        scratch->resize (chunk, 0.0f);

    bypassFade.length = samplesFor (sampleRate, 0.02);
    // Starting at the end that matches the parameter avoids a fade when playback begins.
    bypassFade.position = bypassParameter->get() ? bypassFade.length : 0;

    meters.sampleRate.exchange (sampleRate);
    meters.emptyRings();
    loopPlayer.prepare (sampleRate);

    tailLength = samplesFor (sampleRate, 0.01);
    for (auto* tail : { &tailLeft, &tailRight, &silence })
        tail->resize ((size_t)tailLength, 0.0f);

    transportState = TransportState::None;
    // A position equal to tailLength means that no tail is waiting to be faded out.
    tailFadePosition = tailLength;
    resetRequested.store (false);
    prepared = true;
}

TransportState ReverbProcessor::hostTransport() const
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return TransportState::None;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return TransportState::None;
    return position->getIsPlaying() ? TransportState::Playing : TransportState::Stopped;
}

void ReverbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // A wrapper may hand over fewer channels than the buses declare.
    const int channels = buffer.getNumChannels();
    const int ins = std::min (getTotalNumInputChannels(), channels);
    const int outs = std::min (getTotalNumOutputChannels(), channels);

    if (! prepared || ins < 1 || outs < 1)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        return;
    }

    const auto t0 = Clock::now();
    StageTimes times;
    renderLoop (buffer, ins, n);
    times.loop = secondsBetween (t0, Clock::now());

    auto params = params::snapshot (pointers);
    if (workspace.wetOnlyEffective.load())
        params.mix = 100.0f;

    // exchange consumes the request, so it acts once. Setting the state to None also keeps the
    // transport test below from calling restartTail in this block, and the full position drops a
    // tail still fading.
    if (resetRequested.exchange (false))
    {
        core.reset (params);
        tailFadePosition = tailLength;
        transportState = TransportState::None;
    }

    const auto transport = hostTransport();
    // Only a step from Stopped to Playing restarts the tail; going from None to Playing, as in the
    // first block after preparing, does not.
    if (transportState == TransportState::Stopped && transport == TransportState::Playing)
        restartTail (params);
    transportState = transport;

    const bool bypass = bypassParameter->get();

    const bool editorsOpen = meters.openEditors.load() > 0;
    // The reset flag is read only while an editor is open, so a request made earlier stays pending
    // until then.
    if (editorsOpen && meters.analyserReset.exchange (0) != 0)
        meters.emptyRings();

    processChunks (buffer, ins, outs, params, bypass, editorsOpen, times);

    if (meters.published.load (std::memory_order_acquire) == 0)
        meters.publish();

    if (editorsOpen)
        snapshotRings (times);

    // Only the first two outputs carry the effect; a wider buffer gets silence beyond them.
    for (int ch = 2; ch < channels; ++ch)
        buffer.clear (ch, 0, n);

    // An empty block has no duration to measure its load against.
    if (n == 0)
        return;

    times.total = secondsBetween (t0, Clock::now());
    dspLoad.update (times, n, getSampleRate());
}

// A playing test loop replaces the input before anything reads it, bypass or not.
void ReverbProcessor::renderLoop (juce::AudioBuffer<float>& buffer, int ins, int n) noexcept
{
    if (! loopPlayer.active.load())
        return;

    float* inputs[] = { buffer.getWritePointer (0), ins > 1 ? buffer.getWritePointer (1) : nullptr };
    loopPlayer.render (inputs, std::min (ins, 2), n);
}

void ReverbProcessor::processChunks (juce::AudioBuffer<float>& buffer, int ins, int outs, const EngineParams& params,
                                     bool bypass, bool editorsOpen, StageTimes& times) noexcept
{
    const int n = buffer.getNumSamples();
    const int chunk = (int)midTap.size();
    auto& inputRing = *meters.rings[MeterFeed::inputRing];

    for (int offset = 0; offset < n; offset += chunk)
    {
        const int len = std::min (n - offset, chunk);
        float* left = buffer.getWritePointer (0, offset);
        float* rightOut = outs > 1 ? buffer.getWritePointer (1, offset) : nullptr;
        // With mono input the left channel also serves as the right input.
        const float* rightIn = buffer.getReadPointer (ins > 1 ? 1 : 0, offset);

        const auto tChunk = Clock::now();
        // The ring has to be fed before core.process overwrites the left channel with its output.
        if (editorsOpen)
            for (int i = 0; i < len; ++i)
                inputRing.push ((rightIn[i] + left[i]) * 0.5f);

        auto blockMeters = initialMeters();
        // The core works in place, so the dry signal must be saved first. A non-zero position
        // means a fade out of bypass still needs it after the parameter has switched off.
        const bool copied = bypass || bypassFade.position != 0;
        if (copied)
        {
            std::copy (left, left + len, dryLeft.data());
            std::copy (rightIn, rightIn + len, dryRight.data());
        }

        const auto tBefore = Clock::now();
        // The core runs during bypass too, so its state keeps following the input and is current
        // when bypass ends.
        core.process (left, rightOut, rightIn, len, params, blockMeters, editorsOpen ? midTap.data() : nullptr,
                      editorsOpen ? sideTap.data() : nullptr);

        // The tail is added before the bypass blend, so full bypass replaces it with the dry
        // signal as well.
        if (tailFadePosition < tailLength)
            addTailFade (left, rightOut, len);

        if (copied)
        {
            float* out[] = { left, rightOut };
            const float* dry[] = { dryLeft.data(), dryRight.data() };
            crossfadeBypass (bypassFade, out, dry, rightOut != nullptr ? 2 : 1, len, bypass);
        }
        const auto tAfter = Clock::now();

        // Resetting before accumulating makes this chunk the first one counted in the new totals.
        if (meters.meterReset.exchange (0) != 0)
            meters.resetAccumulators();
        meters.accumulate (blockMeters, len);

        if (editorsOpen)
            meters.pushMidSide (midTap.data(), sideTap.data(), len);

        times.reverb += secondsBetween (tBefore, tAfter);
        // Analyser time is the sum of the work before and after the reverb section; the time for
        // saving the dry signal falls into it too.
        times.analysers += secondsBetween (tAfter, Clock::now()) + secondsBetween (tChunk, tBefore);
    }
}

void ReverbProcessor::snapshotRings (StageTimes& times) noexcept
{
    const auto tS = Clock::now();
    const int order = std::clamp ((int)meters.snapshotOrder.load(), 10, 14);
    // Asks for about 30 snapshots per second: at 48000 Hz a ring needs 1600 new samples before its
    // next one.
    const int hop = std::max (1, (int)std::round (getSampleRate() / 30.0));
    for (auto& ring : meters.rings)
        ring->snapshot (order, hop);
    times.analysers += secondsBetween (tS, Clock::now());
}

void ReverbProcessor::restartTail (const EngineParams& params) noexcept
{
    // tailLeft is both input and output of the core call, so it must be zero for the core to
    // render nothing but its remaining decay.
    std::fill (tailLeft.begin(), tailLeft.end(), 0.0f);
    std::fill (tailRight.begin(), tailRight.end(), 0.0f);

    auto discarded = initialMeters();
    core.process (tailLeft.data(), tailRight.data(), silence.data(), tailLength, params, discarded, nullptr, nullptr);
    // The reset must follow the rendering, or there would be no old tail left to capture. The
    // stored tail then fades out over the freshly started reverb.
    core.reset (params);
    tailFadePosition = 0;
}

void ReverbProcessor::addTailFade (float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n && tailFadePosition < tailLength; ++i)
    {
        // x falls from 1 at the first sample towards 0. With tailLength 480, position 240 gives x
        // = 0.5 and a weight of 0.5. The position persists, so a fade can span several blocks.
        const double x = (double)(tailLength - tailFadePosition) / tailLength;
        const double w = (3.0 - 2.0 * x) * x * x;
        left[i] = (float)(left[i] + w * tailLeft[(size_t)tailFadePosition]);
        if (right != nullptr)
            right[i] = (float)(right[i] + w * tailRight[(size_t)tailFadePosition]);
        ++tailFadePosition;
    }
}

void ReverbProcessor::crossfadeBypass (BypassFade& fade, float* const* out, const float* const* dry, int channels,
                                       int n, bool bypass) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Once the fade has reached full bypass, the rest of the chunk is a plain copy of the dry
        // signal.
        if (bypass && fade.position == fade.length)
        {
            for (int ch = 0; ch < channels; ++ch)
                std::copy (dry[ch] + i, dry[ch] + n, out[ch] + i);
            return;
        }
        if (! bypass && fade.position == 0)
            return;

        // The two checks above keep the position within 0 to length. Reversing bypass in mid-fade
        // turns back from the current position, so the blend does not jump.
        fade.position += bypass ? 1 : -1;

        // At 0 the output already holds the processed sample and stays as it is.
        if (fade.position == 0)
            continue;
        if (fade.position == fade.length)
        {
            for (int ch = 0; ch < channels; ++ch)
                out[ch][i] = dry[ch][i];
            continue;
        }

        // With length 960, position 240 gives 0.25 and a dry weight of (3 - 0.5) x 0.0625, about
        // 0.156.
        const float w = smoothStep ((float)fade.position / (float)fade.length);
        for (int ch = 0; ch < channels; ++ch)
            out[ch][i] = w * dry[ch][i] + (1.0f - w) * out[ch][i];
    }
}

} // namespace reverb
