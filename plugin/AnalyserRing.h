#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace reverb
{
/** Single-writer sample ring for the spectrum analysers.

    The audio thread pushes samples and now and then copies the newest 2^order
    of them into `snapshotSamples`, then sets `ready`. The reader copies the
    snapshot after seeing `ready` (acquire) and clears it (release); the writer
    never touches the snapshot while `ready` is set. Plain C++, no framework. */
struct alignas (64) AnalyserRing
{
    static constexpr int capacity = 16384;
    static constexpr int maxOrder = 14;

    float samples[capacity] {};
    std::uint64_t writeCount = 0;
    std::uint64_t soundEnd = 0; // writeCount just after the last sample that was not zero
    std::uint64_t lastSnapshotCount = 0;
    std::int32_t lastOrder = -1;

    alignas (64) std::atomic<std::uint8_t> ready { 0 };

    alignas (64) float snapshotSamples[capacity] {};
    std::int32_t snapshotLength = 0;
    std::int32_t snapshotOrder = 0;
    std::int32_t newSamples = 0;
    // Every sample of the snapshot is zero: the reader need not copy it.
    std::int32_t snapshotSilent = 0;

    // Writer side (audio thread).
    void push (float x) noexcept
    {
        samples[writeCount % capacity] = x;
        ++writeCount;
        // By its bits: a flushed denormal or a NaN counts as sound.
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        if ((bits & 0x7fffffffu) != 0)
            soundEnd = writeCount;
    }

    /** Forgets the pushed samples; the stored snapshot and `ready` stay. */
    void empty() noexcept;

    /** Publishes the newest 2^order samples when enough new ones arrived
        since the last snapshot in this order and the reader took the last one. */
    void snapshot (int order, int hop) noexcept;

    // Reader side (message thread).
    struct Taken
    {
        int length = 0;
        int order = 0;
        int newSamples = 0;
    };

    /** Copies a waiting snapshot into destination (room for `capacity` floats)
        and hands the buffer back to the writer; false when none waits. */
    bool take (float* destination, Taken& info) noexcept;
};

/** A zeroed ring in its own 64-byte-aligned allocation. */
std::unique_ptr<AnalyserRing> makeAnalyserRing();

} // namespace reverb
