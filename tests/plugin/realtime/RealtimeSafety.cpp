/*
 * Runs the whole processor for ten seconds of audio and counts the heap calls made inside
 * processBlock, which must be none. Between the counted calls it changes parameters, resets,
 * toggles the transport and clears the meter flags, so that the rarer paths run as well. The last
 * two tests check the counter itself, since a counter that missed calls would let the others pass
 * for nothing.
 */
#include "plugin/ReverbProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using test_support::AllocationCount;

// A host transport that stops and starts now and then.
struct TogglingPlayHead : juce::AudioPlayHead
{
    // Mutable because getPosition is const yet has to count its calls.
    mutable int calls = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Calls 1 to 49 report a stopped transport, 50 to 99 a playing one, 100 to 149 a stopped
        // one again.
        info.setIsPlaying ((++calls / 50) % 2 == 1);
        return info;
    }
};

// A short stereo test loop at a rate other than the processor's, so that the
// player resamples and wraps.
juce::File writeTestLoop()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("realtime-loop.wav");
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    juce::AudioBuffer<float> data (2, 3000);
    // The fixed seed gives the same loop on every run.
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < data.getNumSamples(); ++i)
            data.setSample (ch, i, random.nextFloat() - 0.5f);
    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    return file;
}

// Heap calls, allocations and releases alike, of ten seconds of block processing.
long heapCallsDuringTenSeconds (int openEditors, int blockSize, bool loopPlaying = false)
{
    constexpr double rate = 48000.0;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& reverb = dynamic_cast<reverb::ReverbProcessor&> (*processor);
    if (loopPlaying)
    {
        const auto loop = writeTestLoop();
        EXPECT_TRUE (reverb.loopPlayer.load (loop));
        // The player holds the samples in memory after loading, so the file can go at once.
        loop.deleteFile();
        reverb.loopPlayer.active = true;
    }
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

    long heapCalls = 0;
    // A rest shorter than a block is dropped: 480000 / 512 gives 937 blocks.
    const int blocks = (int)(10.0 * rate) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        // Parameter edits and requests arrive between blocks, as from other threads.
        if (b % 97 == 0)
            bypass->setValueNotifyingHost (bypass->get() ? 0.0f : 1.0f);
        // 97, 131 and 211 are primes, so the three kinds of edit drift against each other and
        // seldom share a block. All of them fall on block 0.
        if (b % 131 == 0)
            mode->setValueNotifyingHost (random.nextFloat());
        if (b % 211 == 0)
            processor->reset();
        // Stands in for an editor that took the last frame. Left set, the flag would keep later
        // frames from being published and their cost from being counted.
        if (b % 60 == 0)
            reverb.meters.published.store (0);
        for (auto& ring : reverb.meters.rings)
            ring->ready.store (0);

        // Created after all the edits above, whose own allocations are allowed, so only
        // processBlock is measured.
        AllocationCount count;
        processor->processBlock (buffer, midi);
        heapCalls += count.allocations() + count.releases();
    }
    for (int i = 0; i < openEditors; ++i)
        reverb.meters.editorClosed();
    // The play head is destroyed before the processor, which must not keep a pointer to it.
    processor->setPlayHead (nullptr);
    return heapCalls;
}

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    for (int editors : { 0, 1 })
        for (int blockSize : { 32, 512, 2048 })
            EXPECT_EQ (heapCallsDuringTenSeconds (editors, blockSize), 0)
                << editors << " editors, blocks of " << blockSize;
}

TEST (RealtimeSafety, APlayingTestLoopNeverAllocates)
{
    for (int editors : { 0, 1 })
        EXPECT_EQ (heapCallsDuringTenSeconds (editors, 512, true), 0) << editors << " editors";
}

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
    // The volatile pointer keeps the optimiser from removing the new and delete as a pair without
    // effect.
    static int* volatile sink = nullptr;
    AllocationCount count;
    sink = new int (3);
    EXPECT_EQ (count.allocations(), 1);
    delete sink;
    EXPECT_EQ (count.releases(), 1);
}

TEST (RealtimeSafety, TheCounterSeesTheFrameworksHeapBlocks)
{
    AllocationCount count;
    {
        juce::HeapBlock<float> block (256);
        // Growing the block counts as a second allocation but not as a release; the only release
        // comes when the block leaves scope.
        block.realloc (4096);
        block[0] = 1.0f;
    }
    EXPECT_EQ (count.allocations(), 2);
    EXPECT_EQ (count.releases(), 1);
}
} // namespace
