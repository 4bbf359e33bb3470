#include "plugin/ReverbProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of the program passes here; while `counting` is set on
// the calling thread, it is counted.
namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        allocations.fetch_add (1);
    void* p = nullptr;
    if (alignment > alignof (std::max_align_t))
        p = std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
    else
        p = std::malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, (std::size_t) a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
// A host transport that stops and starts now and then.
struct TogglingPlayHead : juce::AudioPlayHead
{
    mutable int calls = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying ((++calls / 50) % 2 == 1);
        return info;
    }
};

long allocationsDuringTenSeconds (int openEditors, int blockSize)
{
    constexpr double rate = 48000.0;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& reverb = dynamic_cast<reverb::ReverbProcessor&> (*processor);
    TogglingPlayHead head;
    processor->setPlayHead (&head);
    for (int i = 0; i < openEditors; ++i)
        reverb.meters.editorOpened (14);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    auto* bypass = reverb.bypassParameter;
    auto* mode = reverb.parameters.getParameter ("mode");

    allocations = 0;
    const int blocks = (int) (10.0 * rate) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        // Parameter edits and requests arrive between blocks, as from other threads.
        if (b % 97 == 0) bypass->setValueNotifyingHost (bypass->get() ? 0.0f : 1.0f);
        if (b % 131 == 0) mode->setValueNotifyingHost (random.nextFloat());
        if (b % 211 == 0) processor->reset();
        if (b % 60 == 0) reverb.meters.published.store (0);
        for (auto& ring : reverb.meters.rings)
            ring->ready.store (0);

        counting = true;
        processor->processBlock (buffer, midi);
        counting = false;
    }
    for (int i = 0; i < openEditors; ++i)
        reverb.meters.editorClosed();
    processor->setPlayHead (nullptr);
    return allocations.load();
}

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    for (int editors : { 0, 1 })
        for (int blockSize : { 32, 512, 2048 })
            EXPECT_EQ (allocationsDuringTenSeconds (editors, blockSize), 0)
                << editors << " editors, blocks of " << blockSize;
}

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
    static int* volatile sink = nullptr;
    allocations = 0;
    counting = true;
    sink = new int (3);
    counting = false;
    delete sink;
    EXPECT_EQ (allocations.load(), 1);
}
} // namespace
