#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace reverb
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float silentPower = 1e-20f; // -200 dB: a level at or below it is silence

float levelDb (float power) noexcept
{
    return power > silentPower ? (float)(10.0 * std::log10 ((double)power)) : SpectrumAnalyser::silenceDb;
}

// The held peak as a power: what the level in dB would be, floored at silence.
float heldPower (float power) noexcept { return power > silentPower ? power : 0.0f; }

// NaN-safe: a transform of huge finite samples can overflow to inf - inf.
float clampPower (double p) noexcept
{
    // NaN fails every comparison, so the negated test sends it to 0 along with negative values.
    // Positive infinity passes and is cut to 1e12, which is 120 dB.
    if (! (p > 0.0))
        return 0.0f;
    return (float)std::min (p, 1e12);
}

// Repeated halving would otherwise end in slow denormal floats. 1e-30 lies far below the 1e-20
// that levelDb() already shows as silence, so no displayed level changes.
float flushTiny (float p) noexcept { return std::fabs (p) < 1e-30f ? 0.0f : p; }

bool isFinite (double x) noexcept { return std::isfinite (x); }
} // namespace

SpectrumAnalyser::SpectrumAnalyser() = default;

float SpectrumAnalyser::averageDb (int bin) const noexcept { return levelDb (average[bin]); }

float SpectrumAnalyser::peakDb (int bin) const noexcept { return levelDb (peak[bin]); }

std::unique_ptr<SpectrumAnalyser> makeSpectrumAnalyser()
{
    auto analyser = std::make_unique<SpectrumAnalyser>();
    const int orders[] = { 14, 12, 10 };
    analyser->configure (orders, 3);
    return analyser;
}

//==============================================================================
int SpectrumAnalyser::configure (const int* orders, int count)
{
    bool wanted[maxOrder + 1] = {};
    bool any = false;
    for (int i = 0; orders != nullptr && i < count; ++i)
    {
        wanted[std::clamp (orders[i], minOrder, maxOrder)] = true;
        any = true;
    }
    if (! any)
        wanted[maxOrder] = true;

    engineCount = 0;
    for (int o = maxOrder; o >= minOrder && engineCount < maxSlots; --o)
    {
        if (! wanted[o])
            continue;
        fillSlot (slots[engineCount], o, engineCount > 0 ? &slots[engineCount - 1] : nullptr);
        // A failed plan (only possible when memory runs out) leaves the slot
        // counted; it then analyses silence.
        fft[engineCount].prepare (slots[engineCount].size);
        ++engineCount;
    }
    for (int k = engineCount; k < maxSlots; ++k)
    {
        slots[k] = FftSlot {};
        fft[k].prepare (0);
    }

    idleCount = 0;
    for (int k = 0; k < engineCount; ++k)
        clearSlot (slots[k]);
    silent = true;
    ++changes;
    ++layout;
    return engineCount;
}

// Packs the slot's ranges directly behind those of the previous one. For orders 14, 12 and 10 the
// second slot starts at bin 8193, window 16384 and prefix 8194; a prefix range is one longer than
// its bins because it begins with a zero.
void SpectrumAnalyser::fillSlot (FftSlot& slot, int order, const FftSlot* previous)
{
    slot = FftSlot {};
    slot.order = order;
    slot.size = 1 << order;
    slot.bins = slot.size / 2 + 1;
    if (previous != nullptr)
    {
        slot.binOffset = previous->binOffset + previous->bins;
        slot.windowOffset = previous->windowOffset + previous->size;
        slot.prefixOffset = previous->prefixOffset + previous->bins + 1;
    }

    // Symmetric Hann window: both ends at zero.
    const int n = slot.size;
    double sumSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / (n - 1));
        windows[slot.windowOffset + i] = (float)w;
        sumSquares += w * w;
    }
    // By Parseval, the windowed full-scale sine puts about n * sumSquares / 4 into the bins of one
    // side of an unscaled transform, so this factor makes their sum 1. A single bin reads less,
    // since the window spreads the sine over its neighbours.
    slot.powerScale = 4.0 / ((double)n * sumSquares);
}

void SpectrumAnalyser::clearSlot (FftSlot& slot) noexcept
{
    std::fill_n (average + slot.binOffset, slot.bins, 0.0f);
    std::fill_n (peak + slot.binOffset, slot.bins, 0.0f);
    slot.hasData = false;
    slot.frames = 0;
    const auto k = &slot - slots;
    keptBins[k] = freshFrom[k] = slot.bins;
    invalidatePrefix (slot);
}

//==============================================================================
int SpectrumAnalyser::readableBins (int k) const noexcept
{
    const FftSlot& slot = slots[k];
    if (k + 1 >= engineCount)
        return slot.bins;
    // Slot k serves bands below minBandFrequency (k + 1) and fades out over
    // the crossfade above it; in slot k's bins that is the same at every
    // sample rate. Three bins spare cover the rounding of any rate.
    const double q = halfBandRatio();
    const double fade = crossfadeOctaves > 0.0 ? std::pow (2.0, crossfadeOctaves) : 1.0;
    const double takeover = std::max (minBandBins, 0.001) * ((double)slot.size / slots[k + 1].size) / (q - 1.0 / q);
    const double top = takeover * fade * q + 0.5;
    return top < slot.bins - 3 ? (int)top + 3 : slot.bins;
}

void SpectrumAnalyser::followReadableBins() noexcept
{
    for (int k = 0; k < engineCount; ++k)
    {
        const FftSlot& slot = slots[k];
        const int wanted = readableOnly ? readableBins (k) : slot.bins;
        if (wanted > keptBins[k])
        {
            // Levels not kept until now are unknown: they start from silence
            // and take the next snapshot as their first.
            std::fill (average + slot.binOffset + keptBins[k], average + slot.binOffset + wanted, 0.0f);
            std::fill (peak + slot.binOffset + keptBins[k], peak + slot.binOffset + wanted, 0.0f);
            freshFrom[k] = std::min (freshFrom[k], keptBins[k]);
            invalidatePrefix (slot);
        }
        keptBins[k] = wanted;
    }
}

//==============================================================================
int SpectrumAnalyser::takeSnapshot (const float* data, int length) noexcept
{
    copied = data == nullptr ? 0 : std::clamp (length, 0, capacity);
    zerosNotCopied = false;
    if (copied > 0)
        std::memcpy (samples, data, sizeof (float) * (std::size_t)copied);
    return copied;
}

int SpectrumAnalyser::takeSilence (int length) noexcept
{
    copied = std::clamp (length, 0, capacity);
    zerosNotCopied = true;
    return copied;
}

bool SpectrumAnalyser::pull (const float* data, int length, int order, int fresh) noexcept
{
    takeSnapshot (data, length);
    return analyseSnapshot (order, fresh);
}

// At least one frame is taken even when nothing is new. For n = 4096, 9000 new samples and a
// snapshot of 16384, 4904 samples lie beyond the first frame, which takes 3 more hops of 2048: 4
// frames wanted, 7 available, 4 returned.
int SpectrumAnalyser::framesFor (int n, int fresh, int snapshotLength) noexcept
{
    if (n <= 1 || snapshotLength < n)
        return 0;
    const int hop = n / 2;
    const int beyondFirst = std::max (0, std::clamp (fresh, 0, capacity) - n);
    const int wanted = (beyondFirst + hop - 1) / hop + 1;
    const int available = (snapshotLength - n) / hop + 1;
    return std::min (wanted, available);
}

bool SpectrumAnalyser::analyseSnapshot (int order, int fresh) noexcept
{
    if (order != snapshotOrder())
        return false;

    newSamples = fresh;
    idleCount = 0;
    followReadableBins();

    // Analyse no more than the copy holds, whatever the snapshot claims.
    const int length = std::min (1 << std::clamp (order, 0, maxOrder), copied);

    // Silence over silence leaves every level where it is: nothing to analyse.
    bool settled = silent;
    for (int k = 0; k < engineCount && settled; ++k)
        settled = slots[k].hasData || framesFor (slots[k].size, newSamples, length) <= 0;
    if (settled && (zerosNotCopied || copiedIsSilent (length)))
    {
        for (int k = 0; k < engineCount; ++k)
            if (const int frames = framesFor (slots[k].size, newSamples, length); frames > 0)
                slots[k].frames = frames;
        return true;
    }

    if (zerosNotCopied)
    {
        std::fill (samples, samples + copied, 0.0f);
        zerosNotCopied = false;
    }

    bool anyAnalysed = false;
    for (int k = 0; k < engineCount; ++k)
    {
        FftSlot& slot = slots[k];
        const int frames = framesFor (slot.size, newSamples, length);
        if (frames <= 0)
            continue;
        accumulate (slot, length, frames);
        slot.hasData = true;
        anyAnalysed = true;
    }
    if (anyAnalysed)
    {
        silent = levelsAreSilent();
        ++changes;
    }
    return true;
}

bool SpectrumAnalyser::levelsAreSilent() const noexcept
{
    for (int k = 0; k < engineCount; ++k)
    {
        const float* avg = average + slots[k].binOffset;
        const float* held = peak + slots[k].binOffset;
        for (int j = 0; j < keptBins[k]; ++j)
            if (avg[j] != 0.0f || held[j] != 0.0f)
                return false;
    }
    return true;
}

void SpectrumAnalyser::restart() noexcept
{
    for (int k = 0; k < engineCount; ++k)
        slots[k].hasData = false;
}

bool SpectrumAnalyser::copiedIsSilent (int length) const noexcept
{
    // Non-finite samples are analysed as zero: a sample counts when its
    // magnitude's bits are those of a finite number above zero. In blocks
    // of a fixed size, which the compiler turns into vector code: it runs
    // over every analyser's whole snapshot at every refresh at silence.
    const auto counts = [] (float sample) noexcept {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        return (std::uint32_t)((bits & 0x7fffffffu) - 1u < 0x7f7fffffu);
    };
    constexpr int block = 16;
    std::uint32_t loud = 0;
    int i = 0;
    for (; i + block <= length; i += block)
    {
        for (int k = 0; k < block; ++k)
            loud |= counts (samples[i + k]);
        if (loud != 0)
            return false;
    }
    for (; i < length; ++i)
        loud |= counts (samples[i]);
    return loud == 0;
}

void SpectrumAnalyser::accumulate (FftSlot& slot, int end, int frames) noexcept
{
    const int n = slot.size;
    const int k = (int)(&slot - slots);
    const int bins = keptBins[k];
    const float* window = windows + slot.windowOffset;
    std::fill_n (accumulator, bins, 0.0);

    // Frames run backwards from the newest sample with 50 % overlap.
    float* in = fft[k].size() == n ? fft[k].inputBuffer() : nullptr;
    for (int f = 0; f < frames && in != nullptr; ++f, end -= n / 2)
    {
        // A window value is at most 1, so the product is finite exactly when
        // the sample is (an infinite one at a zero end gives NaN): one test
        // the compiler can make on several samples at once.
        const float* x = samples + (end - n);
        for (int i = 0; i < n; ++i)
        {
            const float v = x[i] * window[i];
            in[i] = std::fabs (v) <= std::numeric_limits<float>::max() ? v : 0.0f;
        }

        // Bin j at [2j, 2j + 1]; DC and Nyquist are real.
        const float* bin = fft[k].transform();
        accumulator[0] += (double)bin[0] * bin[0];
        const int below = std::min (bins, n / 2);
        for (int j = 1; j < below; ++j)
        {
            const double re = bin[2 * j];
            const double im = bin[2 * j + 1];
            accumulator[j] += re * re + im * im;
        }
        if (bins > n / 2)
            accumulator[n / 2] += (double)bin[n] * bin[n];
    }
    storeLevels (slot, frames, ! slot.hasData);
    slot.frames = frames;
}

void SpectrumAnalyser::storeLevels (const FftSlot& slot, int frames, bool first) noexcept
{
    const auto k = &slot - slots;
    const double scale = slot.powerScale / frames;
    float* avg = average + slot.binOffset;
    float* held = peak + slot.binOffset;
    // Falling by peakFallDb in dB is falling by this factor in power.
    const float fall = (float)std::pow (10.0, -peakFallDb / 10.0);
    const int bins = keptBins[k];
    const int smoothed = first ? 0 : std::min (freshFrom[k], bins);
    for (int j = 0; j < smoothed; ++j)
    {
        float p = clampPower (scale * accumulator[j]);
        p = avg[j] + (p - avg[j]) * smoothing;
        p = flushTiny (p);
        avg[j] = p;
        held[j] = heldPower (std::max (heldPower (p), held[j] * fall));
    }
    for (int j = smoothed; j < bins; ++j)
    {
        const float p = flushTiny (clampPower (scale * accumulator[j]));
        avg[j] = p;
        held[j] = heldPower (p);
    }
    freshFrom[k] = slot.bins;
    invalidatePrefix (slot);
}

void SpectrumAnalyser::idle() noexcept
{
    idleCount = std::min (idleCount + 1, 16);
    followReadableBins();
    if (silent)
        return; // nothing left to fall
    const bool averageFalls = idleCount > 15;
    const float fall = (float)std::pow (10.0, -peakFallDb / 10.0);
    bool quiet = true;
    for (int k = 0; k < engineCount; ++k)
    {
        const FftSlot& slot = slots[k];
        float* avg = average + slot.binOffset;
        float* held = peak + slot.binOffset;
        for (int j = 0; j < keptBins[k]; ++j)
        {
            if (averageFalls)
                avg[j] = flushTiny (avg[j] * 0.5f);
            held[j] = heldPower (held[j] * fall);
            quiet &= avg[j] == 0.0f && held[j] == 0.0f;
        }
        invalidatePrefix (slot);
    }
    silent = quiet;
    ++changes;
}

void SpectrumAnalyser::invalidatePrefix (const FftSlot& slot) noexcept { prefixBins[&slot - slots] = 0; }

void SpectrumAnalyser::extendPrefix (const FftSlot& slot, int bins) const noexcept
{
    auto& done = prefixBins[&slot - slots];
    const int upTo = std::min (bins, slot.bins);
    if (done >= upTo)
        return;
    double* avgSum = averagePrefix + slot.prefixOffset;
    double* peakSum = peakPrefix + slot.prefixOffset;
    const float* avg = average + slot.binOffset;
    const float* held = peak + slot.binOffset;
    if (done == 0)
        avgSum[0] = peakSum[0] = 0.0;
    for (int j = done; j < upTo; ++j)
    {
        avgSum[j + 1] = avgSum[j] + std::max ((double)avg[j], 0.0);
        peakSum[j + 1] = peakSum[j] + (double)held[j];
    }
    done = upTo;
}

//==============================================================================
double SpectrumAnalyser::halfBandRatio() const noexcept
{
    // The cached pair is written even from const queries, so these too belong on one thread.
    if (bandOctaves != ratioOctaves)
    {
        ratioOctaves = bandOctaves;
        // The band reaches from f / ratio to f * ratio, about 1.0145 for 1/24 octave. The lower
        // limit keeps the ratio above 1, since minBandFrequency() divides by a difference that is
        // zero at 1.
        ratio = std::pow (2.0, std::max (bandOctaves, 1e-4) / 2.0);
    }
    return ratio;
}

double SpectrumAnalyser::minBandFrequency (int slot, double sampleRate) const noexcept
{
    if (slot <= 0 || slot >= engineCount)
        return 0.0;
    const double q = halfBandRatio();
    // The band is f * (q - 1 / q) wide, so this is the frequency where it spans minBandBins bins.
    // At 48 kHz with the default settings that is about 811 Hz for size 4096 and 3246 Hz for size
    // 1024.
    return std::max (minBandBins, 0.001) * (sampleRate / slots[slot].size) / (q - 1.0 / q);
}

const SpectrumAnalyser::Takeovers& SpectrumAnalyser::takeoversAt (double sampleRate) const noexcept
{
    Takeovers& t = takeovers;
    if (t.rate == sampleRate && t.layout == layout && t.octaves == bandOctaves && t.minBins == minBandBins &&
        t.crossfade == crossfadeOctaves)
        return t;
    for (int k = 0; k < engineCount; ++k)
        t.from[k] = minBandFrequency (k, sampleRate);
    for (int k = 0; k < engineCount; ++k)
    {
        // The blend ends where the next transform takes over, if sooner.
        t.width[k] = crossfadeOctaves;
        if (k + 1 < engineCount && t.from[k] > 0.0)
            t.width[k] = std::min (t.width[k], std::log2 (t.from[k + 1] / t.from[k]));
    }
    t.rate = sampleRate;
    t.layout = layout;
    t.octaves = bandOctaves;
    t.minBins = minBandBins;
    t.crossfade = crossfadeOctaves;
    return t;
}

double SpectrumAnalyser::bandPower (const double* prefix, double f, double sampleRate) const noexcept
{
    const BandChoice choice = choose (f, sampleRate);
    if (choice.served < 0)
        return 0.0;
    const bool sums = prefix == averagePrefix || prefix == peakPrefix;
    const auto power = [&] (int k) {
        const BandTap tap = tapFor (slots[k], f, sampleRate);
        if (sums && tap.slot >= 0)
            extendPrefix (slots[k], tap.hi + 1);
        return tapPower (prefix, tap);
    };
    double v = power (choice.served);
    if (choice.faded >= 0)
        v = power (choice.faded) * (1.0 - choice.weight) + v * choice.weight;
    return v;
}

BandReading SpectrumAnalyser::readingFor (double f, double sampleRate) const noexcept
{
    BandReading reading;
    const BandChoice choice = choose (f, sampleRate);
    if (choice.served < 0)
        return reading;
    reading.served = tapFor (slots[choice.served], f, sampleRate);
    if (choice.faded >= 0)
    {
        reading.faded = tapFor (slots[choice.faded], f, sampleRate);
        reading.weight = choice.weight;
        reading.blended = true;
    }
    return reading;
}

SpectrumAnalyser::BandChoice SpectrumAnalyser::choose (double f, double sampleRate) const noexcept
{
    BandChoice choice;
    if (engineCount == 0 || ! isFinite (f) || ! isFinite (sampleRate) || f <= 0.0 || sampleRate <= 0.0 ||
        f > sampleRate / 2.0)
        return choice;

    bool anyData = false;
    for (int k = 0; k < engineCount; ++k)
        anyData = anyData || slots[k].hasData;

    // Largest transform first; a shorter one takes over once the band spans
    // enough of its bins.
    const Takeovers& at = takeoversAt (sampleRate);
    int chosen = 0;
    bool first = true;
    for (int k = 0; k < engineCount; ++k)
    {
        if (anyData && ! slots[k].hasData)
            continue;
        if (! first && f < at.from[k])
            break;
        chosen = k;
        first = false;
    }
    choice.served = chosen;

    if (chosen > 0 && crossfadeOctaves > 0.0 && slots[chosen - 1].hasData)
    {
        const double from = at.from[chosen];
        const double width = at.width[chosen];
        if (width > 0.0)
        {
            const double t = std::log2 (f / from) / width;
            if (t < 1.0)
            {
                choice.faded = chosen - 1;
                choice.weight = t;
            }
        }
    }
    return choice;
}

double SpectrumAnalyser::readingPower (const double* prefix, const BandReading& reading) const noexcept
{
    double v = tapPower (prefix, reading.served);
    if (reading.blended)
        v = tapPower (prefix, reading.faded) * (1.0 - reading.weight) + v * reading.weight;
    return v;
}

double SpectrumAnalyser::slotBandPower (const FftSlot& slot, const double* prefix, double f,
                                        double sampleRate) const noexcept
{
    const BandTap tap = tapFor (slot, f, sampleRate);
    if (tap.slot >= 0 && (prefix == averagePrefix || prefix == peakPrefix))
        extendPrefix (slot, tap.hi + 1);
    return tapPower (prefix, tap);
}

BandTap SpectrumAnalyser::tapFor (const FftSlot& slot, double f, double sampleRate) const noexcept
{
    BandTap tap;
    const int k = (int)(&slot - slots);
    if (k < 0 || k >= maxSlots || slot.size <= 0 || ! isFinite (f) || ! isFinite (sampleRate) || f <= 0.0 ||
        sampleRate <= 0.0 || f > sampleRate / 2.0)
        return tap;

    const double binHz = sampleRate / slot.size;
    const double q = halfBandRatio();
    const double top = slot.bins - 0.5;
    const double lo = std::clamp (f / q / binHz + 0.5, 0.5, top);
    const double hi = std::clamp (f * q / binHz + 0.5, 0.5, top);
    const double span = hi - lo;
    if (! (span > 0.0))
        return tap;

    // Positions count bin edges: position x covers the bins below x. Both
    // edges lie inside the slot, half a bin from its ends.
    tap.slot = k;
    tap.lo = (int)std::floor (lo);
    tap.hi = (int)std::floor (hi);
    tap.loFraction = lo - tap.lo;
    tap.hiFraction = hi - tap.hi;
    tap.span = span;
    tap.narrow = span < 1.0;
    if (tap.narrow)
    {
        const int nearest = (int)(f / binHz + 0.5);
        tap.halfBin = nearest == 0 || nearest == slot.bins - 1;
    }
    return tap;
}

double SpectrumAnalyser::tapPower (const double* prefix, const BandTap& tap) const noexcept
{
    if (prefix == nullptr || tap.slot < 0)
        return 0.0;
    const double* sums = prefix + slots[tap.slot].prefixOffset;
    const double upper = sums[tap.hi] + (sums[tap.hi + 1] - sums[tap.hi]) * tap.hiFraction;
    const double lower = sums[tap.lo] + (sums[tap.lo + 1] - sums[tap.lo]) * tap.loFraction;
    double s = upper - lower;
    if (tap.narrow)
    {
        // Narrower than a bin: the bin's own power, of which the edge bins
        // hold only half a bin's width.
        s /= tap.span;
        if (tap.halfBin)
            s *= 0.5;
    }
    return std::max (s, 0.0);
}

//==============================================================================
unsigned SpectrumAnalyser::dataMask() const noexcept
{
    unsigned mask = 0;
    for (int k = 0; k < engineCount; ++k)
        mask |= slots[k].hasData ? 1u << k : 0u;
    return mask;
}

bool SpectrumAnalyser::planHolds (const double* frequencies, int count, double sampleRate) const noexcept
{
    return count == plannedCount && sampleRate == plannedRate && layout == plannedLayout &&
           dataMask() == plannedData && bandOctaves == plannedOctaves && crossfadeOctaves == plannedCrossfade &&
           minBandBins == plannedMinBins &&
           (count == 0 || std::memcmp (frequencies, plannedFrequencies, sizeof (double) * (std::size_t)count) == 0);
}

void SpectrumAnalyser::plan (const double* frequencies, int count, double sampleRate) const noexcept
{
    std::fill_n (plannedReach, maxSlots, 0);
    for (int i = 0; i < count; ++i)
    {
        planned[i] = readingFor (frequencies[i], sampleRate);
        for (const BandTap* tap : { &planned[i].served, &planned[i].faded })
            if (tap->slot >= 0)
                plannedReach[tap->slot] = std::max (plannedReach[tap->slot], tap->hi + 1);
    }
    std::copy_n (frequencies, count, plannedFrequencies);
    plannedCount = count;
    plannedRate = sampleRate;
    plannedLayout = layout;
    plannedData = dataMask();
    plannedOctaves = bandOctaves;
    plannedCrossfade = crossfadeOctaves;
    plannedMinBins = minBandBins;
}

void SpectrumAnalyser::bandPowers (const double* prefix, const double* frequencies, int count, double sampleRate,
                                   double* out) const noexcept
{
    if (frequencies == nullptr || out == nullptr || count <= 0)
        return;
    readableOnly = true;
    const int planable = std::min (count, maxBandPoints);
    if (! planHolds (frequencies, planable, sampleRate))
        plan (frequencies, planable, sampleRate);
    if (prefix == averagePrefix || prefix == peakPrefix)
        for (int k = 0; k < engineCount; ++k)
            if (plannedReach[k] > 0)
                extendPrefix (slots[k], plannedReach[k]);
    for (int i = 0; i < planable; ++i)
        out[i] = readingPower (prefix, planned[i]);
    for (int i = planable; i < count; ++i)
        out[i] = bandPower (prefix, frequencies[i], sampleRate);
}

void SpectrumAnalyser::bandPowerPair (const double* frequencies, int count, double sampleRate, double* averages,
                                      double* peaks) const noexcept
{
    if (frequencies == nullptr || averages == nullptr || peaks == nullptr || count <= 0)
        return;
    readableOnly = true;
    const int planable = std::min (count, maxBandPoints);
    if (! planHolds (frequencies, planable, sampleRate))
        plan (frequencies, planable, sampleRate);
    for (int k = 0; k < engineCount; ++k)
        if (plannedReach[k] > 0)
            extendPrefix (slots[k], plannedReach[k]);
    for (int i = 0; i < planable; ++i)
    {
        averages[i] = readingPower (averagePrefix, planned[i]);
        peaks[i] = readingPower (peakPrefix, planned[i]);
    }
    for (int i = planable; i < count; ++i)
    {
        averages[i] = bandPower (averagePrefix, frequencies[i], sampleRate);
        peaks[i] = bandPower (peakPrefix, frequencies[i], sampleRate);
    }
}

} // namespace reverb
