#include "plugin/AnalyserRing.h"

#include <algorithm>
#include <cstring>

namespace reverb
{
void AnalyserRing::empty() noexcept
{
    writeCount = 0;
    soundEnd = 0;
    lastSnapshotCount = 0;
    lastOrder = -1;
}

void AnalyserRing::snapshot (int order, int hop) noexcept
{
    const int o = std::clamp (order, 0, maxOrder);
    const std::uint64_t length = std::uint64_t { 1 } << o;

    if (writeCount < length)
        return;
    if (o == lastOrder && writeCount - lastSnapshotCount < (std::uint64_t)std::max (1, hop))
        return;
    if (ready.load (std::memory_order_acquire) != 0)
        return;

    const auto start = (std::size_t) ((writeCount - length) % capacity);
    const auto first = std::min ((std::size_t)length, (std::size_t)capacity - start);
    std::memcpy (snapshotSamples, samples + start, first * sizeof (float));
    std::memcpy (snapshotSamples + first, samples, ((std::size_t)length - first) * sizeof (float));

    snapshotLength = (std::int32_t)length;
    snapshotSilent = soundEnd + length <= writeCount ? 1 : 0;
    snapshotOrder = o;
    newSamples = (std::int32_t)std::min<std::uint64_t> (writeCount - lastSnapshotCount, capacity);
    lastSnapshotCount = writeCount;
    lastOrder = o;

    ready.store (1, std::memory_order_release);
}

bool AnalyserRing::take (float* destination, Taken& info) noexcept
{
    if (ready.load (std::memory_order_acquire) == 0)
        return false;

    info.length = snapshotLength;
    info.order = snapshotOrder;
    info.newSamples = newSamples;
    std::memcpy (destination, snapshotSamples, (std::size_t)snapshotLength * sizeof (float));

    ready.store (0, std::memory_order_release);
    return true;
}

std::unique_ptr<AnalyserRing> makeAnalyserRing() { return std::make_unique<AnalyserRing>(); }

} // namespace reverb
