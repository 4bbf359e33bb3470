#pragma once

#include "analysis/FftEngine.h"

#include <cstdint>
#include <memory>

namespace reverb
{
/** One transform size of a SpectrumAnalyser and where its data lies in the
    analyser's shared per-bin arrays. */
struct FftSlot
{
    std::int32_t order = 0;        // 8 to 14
    std::int32_t size = 0;         // N = 2^order
    std::int32_t bins = 0;         // N/2 + 1
    std::int32_t binOffset = 0;    // first index in average, averageDb, peakDb
    std::int32_t windowOffset = 0; // first index in windows
    std::int32_t prefixOffset = 0; // first index in averagePrefix, peakPrefix
    double powerScale = 0.0;       // 4 / (N * sum of w^2): a full-scale sine reads 1
    bool hasData = false;          // false until the first accumulation
    std::int32_t frames = 0;       // frames taken by the last accumulation
};

/** Where a band's power lies in one slot's prefix sums: its two edges as a
    whole position and a fraction of the next bin. */
struct BandTap
{
    std::int32_t slot = -1; // -1: the band reads 0
    std::int32_t lo = 0, hi = 0;
    double loFraction = 0.0, hiFraction = 0.0;
    double span = 0.0;       // hi - lo in bins
    bool narrow = false;     // narrower than a bin: the bin's own power
    bool halfBin = false;    // ... of bin 0 or the last bin, half a bin wide
};

/** How one band is read: from the slot that serves it and, inside a
    blend, from the larger slot it fades out of. */
struct BandReading
{
    BandTap served, faded;
    double weight = 1.0; // of served against faded
    bool blended = false;
};

/** Live spectrum of one analyser ring, at up to four transform sizes.

    Runs on the message thread: one pull per editor refresh. Every buffer is
    a fixed-size member, so an analyser is one allocation; the transforms
    are planned in configure() and nothing allocates afterwards.

    The analyser does not know the ring's type. The refresh reads the ring's
    ready flag (acquire), hands the snapshot in with takeSnapshot(), clears
    the flag (release) and then calls analyseSnapshot(); without a snapshot
    it calls idle(). pull() does the two snapshot steps in one call. A ring
    that knows its snapshot is silent hands it in with takeSilence().
*/
class SpectrumAnalyser
{
public:
    static constexpr int maxSlots = 4;
    static constexpr int minOrder = 8;
    static constexpr int maxOrder = 14;
    static constexpr int capacity = 1 << maxOrder; // samples of one snapshot
    static constexpr int binCapacity = 16388;      // bins of orders 14, 13, 12, 11
    static constexpr int windowCapacity = 32768;
    static constexpr int prefixCapacity = binCapacity + maxSlots;
    static constexpr float silenceDb = -200.0f;
    static constexpr int maxBandPoints = 1024; // bands that bandPowers plans

    SpectrumAnalyser();

    /** Sets up one slot per distinct order (clamped to 8..14), at most the
        four largest, in decreasing size. Returns the number of slots. */
    int configure (const int* orders, int count);

    /** Copies a ready ring snapshot (at most 16384 floats) and returns how
        many floats were copied. */
    int takeSnapshot (const float* data, int length) noexcept;

    /** Takes a snapshot of `length` zeros (at most 16384) without copying
        one: a silent analyser has nothing to do with its samples. */
    int takeSilence (int length) noexcept;

    /** Analyses the copied snapshot. Returns false when it was dropped
        because its order differs from the first slot's order. */
    bool analyseSnapshot (int order, int newSamples) noexcept;

    /** takeSnapshot, then analyseSnapshot. */
    bool pull (const float* data, int length, int order, int newSamples) noexcept;

    /** The step of a refresh that found no snapshot: held peaks fall at once,
        the average from the 16th idle refresh on. */
    void idle() noexcept;

    /** The next accumulation of every slot is taken as its first: no
        smoothing with what the analyser held, no peaks held from it. */
    void restart() noexcept;

    /** Changes whenever the spectra change. A silent snapshot or an idle step
        that leaves a silent analyser silent changes nothing and is not analysed. */
    std::uint64_t revision() const noexcept { return changes; }

    /** The snapshot order this analyser consumes: its first slot's order,
        14 without slots. The editor asks the processor for it. */
    int snapshotOrder() const noexcept { return engineCount > 0 ? slots[0].order : maxOrder; }

    /** Linear power of the band of bandOctaves around frequency, from the
        transform that best serves it. prefix is averagePrefix or peakPrefix.
        0 when there is nothing to report. The prefix sums are made as far up
        a slot as the queries since its last update reach. */
    double bandPower (const double* prefix, double frequency, double sampleRate) const noexcept;

    /** bandPower at each of count frequencies, into out: the same values,
        read from a plan kept while the frequencies, the sample rate, the
        band settings and which slots hold data stay as they were. For the
        points a display draws at every refresh; beyond maxBandPoints the
        bands are read one by one.

        From the first call on the analyser keeps per-bin levels only for
        the bins that a band query can read: those that bandPower takes from
        each slot. Beyond them the per-bin arrays, and slotBandPower asked
        where bandPower would not use that slot, hold stale values. Bins
        that a change of the band settings makes readable start afresh with
        the next snapshot. */
    void bandPowers (const double* prefix, const double* frequencies, int count, double sampleRate,
                     double* out) const noexcept;

    /** bandPowers of the averages and of the held peaks at once, into
        averages and peaks: the same values, in one pass over the plan. */
    void bandPowerPair (const double* frequencies, int count, double sampleRate, double* averages,
                        double* peaks) const noexcept;

    double slotBandPower (const FftSlot& slot, const double* prefix, double frequency,
                          double sampleRate) const noexcept;
    double minBandFrequency (int slot, double sampleRate) const noexcept;
    double halfBandRatio() const noexcept;

    /** Frames a slot of size n takes from a snapshot of snapshotLength
        samples of which newSamples are new: enough to cover the new
        samples with 50 % overlap, at most what the snapshot holds. */
    static int framesFor (int n, int newSamples, int snapshotLength) noexcept;

    // Settings.
    float peakFallDb = 0.8f;
    float smoothing = 0.25f;
    double bandOctaves = 1.0 / 24.0;
    double crossfadeOctaves = 1.0 / 3.0;
    double minBandBins = 2.0;

    // State, readable by the graph.
    std::int32_t newSamples = 0;
    FftSlot slots[maxSlots];
    std::int32_t engineCount = 0;
    FftEngine fft[maxSlots];
    float samples[capacity] = {};
    bool zerosNotCopied = false; // the snapshot is takeSilence's: samples hold something else
    double accumulator[capacity / 2 + 1] = {};
    float windows[windowCapacity] = {};
    float average[binCapacity] = {};
    // The held peak per bin as a power: it falls by peakFallDb per update as
    // a factor, so that neither holding nor summing it needs a logarithm.
    float peak[binCapacity] = {};
    mutable double averagePrefix[prefixCapacity] = {};
    mutable double peakPrefix[prefixCapacity] = {};
    std::int32_t idleCount = 0;

    /** The levels of a bin (an index into the per-bin arrays) in dB, -200 for silence. */
    float averageDb (int bin) const noexcept;
    float peakDb (int bin) const noexcept;

private:
    void fillSlot (FftSlot& slot, int order, const FftSlot* previous);
    void clearSlot (FftSlot& slot) noexcept;
    void accumulate (FftSlot& slot, int end, int frames) noexcept;
    void storeLevels (const FftSlot& slot, int frames, bool first) noexcept;
    // The slot's levels changed: its prefix sums are made again on demand.
    void invalidatePrefix (const FftSlot& slot) noexcept;

    // Makes a slot's prefix sums reach position `bins` (entries 0 to bins).
    void extendPrefix (const FftSlot& slot, int bins) const noexcept;
    bool copiedIsSilent (int length) const noexcept;
    bool levelsAreSilent() const noexcept;

    // The bins of slot k that a band query can read, and keeping levels for
    // those only once bandPowers asked.
    int readableBins (int k) const noexcept;
    void followReadableBins() noexcept;

    BandTap tapFor (const FftSlot& slot, double frequency, double sampleRate) const noexcept;
    double tapPower (const double* prefix, const BandTap& tap) const noexcept;
    // The slot that serves a band and the one it fades out of (-1: none).
    struct BandChoice
    {
        int served = -1, faded = -1;
        double weight = 1.0;
    };
    BandChoice choose (double frequency, double sampleRate) const noexcept;
    BandReading readingFor (double frequency, double sampleRate) const noexcept;
    double readingPower (const double* prefix, const BandReading& reading) const noexcept;
    bool planHolds (const double* frequencies, int count, double sampleRate) const noexcept;
    void plan (const double* frequencies, int count, double sampleRate) const noexcept;
    unsigned dataMask() const noexcept;

    int copied = 0; // floats of samples holding the last snapshot
    // Per slot, how many bins the prefix sums cover since its last update.
    mutable std::int32_t prefixBins[maxSlots] = {};
    // Every average and peak is zero: a silent snapshot leaves them so.
    bool silent = true;
    std::uint64_t changes = 0;
    // halfBandRatio for the width it was last asked with: every band query
    // asks for it several times.
    mutable double ratioOctaves = -1.0, ratio = 1.0;

    // Per slot: levels are kept for bins below keptBins; bins from freshFrom
    // up are taken as a first accumulation by the next snapshot.
    std::int32_t keptBins[maxSlots] = {};
    std::int32_t freshFrom[maxSlots] = {};
    mutable bool readableOnly = false;
    std::uint64_t layout = 0; // counts configure() calls

    // Per slot, minBandFrequency and the width of the blend into it, for the
    // rate and settings they were made for.
    struct Takeovers
    {
        double from[maxSlots] = {}, width[maxSlots] = {};
        double rate = -1.0, octaves = 0.0, minBins = 0.0, crossfade = 0.0;
        std::uint64_t layout = 0;
    };
    mutable Takeovers takeovers;
    const Takeovers& takeoversAt (double sampleRate) const noexcept;

    // The plan of bandPowers and what it was made for.
    mutable BandReading planned[maxBandPoints];
    mutable double plannedFrequencies[maxBandPoints] = {};
    mutable std::int32_t plannedCount = -1;
    mutable std::int32_t plannedReach[maxSlots] = {}; // prefix positions the plan reads, per slot
    mutable double plannedRate = 0.0, plannedOctaves = 0.0, plannedCrossfade = 0.0, plannedMinBins = 0.0;
    mutable unsigned plannedData = 0;
    mutable std::uint64_t plannedLayout = 0;
};

/** A new analyser configured for the orders 14, 12 and 10. */
std::unique_ptr<SpectrumAnalyser> makeSpectrumAnalyser();

} // namespace reverb
