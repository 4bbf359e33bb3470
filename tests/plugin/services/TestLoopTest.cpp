/*
 * Plays a known loop through a processor and compares the output sample for sample with what the
 * loop or the live input should give. With bypass on, the output is the dry input, so a replaced
 * input shows up unchanged; one test turns to the effect instead and feeds the same loop as live
 * input to a second processor. The fixture loads the loop and sets it active before a test starts.
 * Tests that render call prepare first, so that playing begins at the loop's first sample.
 */
#include "ServicesFixture.h"

namespace services
{
namespace
{
constexpr int loopLength = 700; // not a multiple of the block size: blocks wrap mid-way
constexpr int blocks = 6;

class TestLoop : public ::testing::Test
{
protected:
    // A processor playing a stereo loop whose channels differ.
    void SetUp() override
    {
        processor = makeProcessor();
        const auto file = writeLoop (folder.root.getChildFile ("loop.wav"), 2, loopLength);
        ASSERT_TRUE (processor->loopPlayer.load (file));
        // Set directly and not through start(), which would also ask the host to process.
        processor->loopPlayer.active = true;
    }

    reverb::ReverbProcessor& p() { return *processor; }

    // Declared before the processor so that it is destroyed after it.
    TempFolder folder;
    std::unique_ptr<reverb::ReverbProcessor> processor;
};

// What a loop played from its start gives on an input channel.
std::vector<float> loopFrom (int loopChannel, int start, int n)
{
    std::vector<float> v;
    // t counts from the loop's first sample and wraps at its length: start 690 and n 20 give
    // samples 690 to 699 and then 0 to 9.
    for (int t = start; t < start + n; ++t)
        v.push_back (loopSample (loopChannel, t % loopLength));
    return v;
}

std::vector<float> liveFrom (int channel, int start, int n)
{
    std::vector<float> v;
    for (int t = start; t < start + n; ++t)
        v.push_back (liveInput (channel, t));
    return v;
}

std::vector<float> slice (const std::vector<float>& v, int start, int n)
{
    return { v.begin() + start, v.begin() + start + n };
}

TEST_F (TestLoop, ReplacesTheInputOfEveryBlockWhileBypassed)
{
    setBypass (p(), true);
    prepare (p());
    const auto out = run (p(), blocks);

    const int n = blocks * blockSize;
    EXPECT_EQ (out[0], loopFrom (0, 0, n));
    EXPECT_EQ (out[1], loopFrom (1, 0, n));
    EXPECT_GT (p().dspLoad.get (p().dspLoad.worst[(size_t)reverb::DspStage::Loop]), 0.0f)
        << "the render counts as the Loop stage";
}

TEST_F (TestLoop, TheEffectHearsTheLoopInPlaceOfTheInput)
{
    prepare (p());
    const auto withLoop = run (p(), blocks);

    // A second processor gets the loop as its live input.
    auto reference = makeProcessor();
    prepare (*reference);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // processBlock works in place, so the buffer holds the last output and has to be
            // refilled with the loop before the next block.
            const auto in = loopFrom (ch, b * blockSize, blockSize);
            buffer.copyFrom (ch, 0, in.data(), blockSize);
        }
        reference->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::vector<float> (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize),
                       slice (withLoop[(size_t)ch], b * blockSize, blockSize))
                << "block " << b << ", channel " << ch;
    }
}

TEST_F (TestLoop, AMonoInputTakesOnlyTheLoopsFirstChannel)
{
    // The wrapper may hand a buffer with the output's two channels or with
    // only the one input channel.
    for (int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        // A fresh processor for each channel count, so the layout, bypass and loop position of the
        // pass before do not carry over.
        SetUp();
        auto layout = p().getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        ASSERT_TRUE (p().setBusesLayout (layout));
        ASSERT_EQ (p().getTotalNumInputChannels(), 1);

        setBypass (p(), true);
        prepare (p());
        const auto out = run (p(), blocks, channels);
        const int n = blocks * blockSize;
        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ (out[(size_t)ch], loopFrom (0, 0, n)) << "output " << ch << " carries the dry mono input";
    }
}

TEST_F (TestLoop, ABusyLockKeepsTheLiveInputForThatBlock)
{
    setBypass (p(), true);
    prepare (p());

    // Held over block 1 and let go for block 2. The render of block 1 would hang if it waited for
    // this lock, so it has to go on without the loop.
    std::unique_ptr<juce::SpinLock::ScopedLockType> editorHolds;
    const auto out = run (p(), 3, 2, [&] (int block) {
        if (block == 1)
            editorHolds = std::make_unique<juce::SpinLock::ScopedLockType> (p().loopPlayer.lock);
        else
            editorHolds.reset();
    });

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        EXPECT_EQ (slice (out[(size_t)ch], 0, blockSize), loopFrom (ch, 0, blockSize));
        EXPECT_EQ (slice (out[(size_t)ch], blockSize, blockSize), liveFrom (ch, blockSize, blockSize));
        // Block 1 did not move the loop's position, so block 2 starts at blockSize and not at 2 *
        // blockSize, while the live input went on counting.
        EXPECT_EQ (slice (out[(size_t)ch], 2 * blockSize, blockSize), loopFrom (ch, blockSize, blockSize))
            << "the loop goes on where it stopped";
    }
}

TEST_F (TestLoop, AStoppedLoopLeavesTheInputLive)
{
    setBypass (p(), true);
    prepare (p());
    p().loopPlayer.stop();
    const auto out = run (p(), 2);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (out[(size_t)ch], liveFrom (ch, 0, 2 * blockSize));
}

TEST_F (TestLoop, StartingTheLoopAsksTheHostToProcessAndNothingElseDoes)
{
    int requests = 0;
    p().setWakeRequest ([&requests] { ++requests; });
    p().loopPlayer.stop();
    EXPECT_EQ (requests, 0);

    ASSERT_TRUE (p().loopPlayer.start());
    EXPECT_EQ (requests, 1) << "a host asleep on silence would never play the loop";
    EXPECT_TRUE (p().loopPlayer.active.load());

    reverb::LoopPlayer empty;
    empty.onStart = [&requests] { ++requests; };
    EXPECT_FALSE (empty.start()) << "nothing loaded: nothing to play";
    EXPECT_FALSE (empty.active.load());
    EXPECT_EQ (requests, 1);
}

TEST_F (TestLoop, PrepareRewindsTheLoopAndTakesTheHostRate)
{
    struct Case
    {
        double hostRate;
        double outputRate;
    };
    // Zero and negative rates cannot be played at: the player falls back to 48000.
    const Case cases[] = { { 44100.0, 44100.0 }, { 96000.0, 96000.0 }, { 0.0, 48000.0 }, { -1.0, 48000.0 } };

    setBypass (p(), true);
    prepare (p());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        // Moves the position off zero, so that the zero found below is the work of prepareToPlay.
        run (p(), 2);
        ASSERT_NE (p().loopPlayer.position, 0.0);

        p().prepareToPlay (c.hostRate, blockSize);
        EXPECT_EQ (p().loopPlayer.position, 0.0);
        EXPECT_EQ (p().loopPlayer.outputRate, c.outputRate);
    }

    // A 48 kHz loop at 96 kHz: every second sample lies half-way.
    prepare (p(), 96000.0);
    // The position goes 0, 0.5, 1: the first and third outputs are loop samples 0 and 1 exactly,
    // the second is their mean.
    const auto out = run (p(), 1);
    EXPECT_EQ (out[0][0], loopSample (0, 0));
    EXPECT_FLOAT_EQ (out[0][1], 0.5f * (loopSample (0, 0) + loopSample (0, 1)));
    EXPECT_EQ (out[0][2], loopSample (0, 1));
}
} // namespace
} // namespace services
