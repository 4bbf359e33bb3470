/*
 * Drives the complete processor the way a host does: it is made by the plugin factory, given its
 * settings, prepared, and fed blocks that are overwritten in place. The order matters, since
 * bypass and channel layout have to be set before prepare for the first block to follow them.
 * Mostly seeded noise goes in, so runs repeat exactly, and the tests compare output, meters, load
 * figures or saved state. Several tests set the mix to 100 % or feed silence, so that whatever is
 * heard can come from the reverb alone.
 */
#include "plugin/ReverbProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace
{
using reverb::ReverbProcessor;
using Set = juce::AudioChannelSet;

// At this rate 10 ms are 480 samples and 20 ms are 960, the numbers the fade tests below count in.
constexpr double rate = 48000.0;

// Goes through the factory that hosts call, so the tests get the object just as it is allocated
// there. The raw pointer is handed over by the factory and owned here.
std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

// A cast to a reference throws std::bad_cast for a different type, so no caller has to check for
// null.
ReverbProcessor& asReverb (juce::AudioProcessor& p) { return dynamic_cast<ReverbProcessor&> (p); }

// As a wrapper does it: the rate and block size first, then prepareToPlay.
void prepare (juce::AudioProcessor& p, double sampleRate, int block)
{
    // JUCE's prepareToPlay does not store these numbers itself. Without this call getSampleRate
    // and getBlockSize would still return the old ones.
    p.setRateAndBufferSizeDetails (sampleRate, block);
    p.prepareToPlay (sampleRate, block);
}

void setReal (juce::AudioProcessor& p, const juce::String& id, float value)
{
    auto* param = asReverb (p).parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void fillNoise (juce::AudioBuffer<float>& b, int seed)
{
    // nextFloat lies in 0..1, so the samples lie between -1 and 1. Equal seeds give equal noise;
    // the loops below pass a new seed for each block so that the signal does not repeat.
    juce::Random random (seed);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

TEST (ReverbProcessor, FactoryAlignsTheInstance)
{
    // One address could be a multiple of 64 by chance, so the factory is asked four times.
    for (int i = 0; i < 4; ++i)
    {
        auto p = makeProcessor();
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (&asReverb (*p)) % 64, 0u);
        EXPECT_EQ (p->getName(), "Reverb");
    }
}

TEST (ReverbProcessor, BusLayouts)
{
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    // Mono and stereo inputs are accepted, but the output has to be stereo. Surround and a
    // disabled input are refused.
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },           { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },          { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false }, { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    auto p = makeProcessor();
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // Asks the processor's own check directly, because JUCE's checkBusesLayoutSupported already
    // refuses a layout with a different number of buses. The processor must cope with an empty
    // input list here.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (asReverb (*p).isBusesLayoutSupported (noInput));

    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
}

TEST (ReverbProcessor, SilencesEveryBlockBeforePrepare)
{
    auto p = makeProcessor();
    juce::AudioBuffer<float> buffer (2, 256);
    // Starts from noise, so a block that is merely left untouched would show up in the magnitude
    // check.
    fillNoise (buffer, 1);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST (ReverbProcessor, EmptyBlocksKeepTheLoadFinite)
{
    auto p = makeProcessor();
    prepare (*p, rate, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < 20; ++i)
    {
        block.clear();
        // An empty block lasts 0 seconds. A load worked out by dividing by that time would be
        // infinite or NaN and would stay in a running mean, so empty and real blocks alternate
        // here.
        p->processBlock (empty, midi);
        p->processBlock (block, midi);
    }
    const auto& load = asReverb (*p).dspLoad;
    EXPECT_TRUE (std::isfinite (load.smoothedTotal.load()));
    EXPECT_TRUE (std::isfinite (load.mean[3].load()));
    EXPECT_GT (load.mean[3].load(), 0.0f);
}

TEST (ReverbProcessor, ExtraOutputChannelsAreSilenced)
{
    auto p = makeProcessor();
    prepare (*p, rate, 256);
    // Two channels more than the stereo output. They arrive full of noise and must be cleared, or
    // the host could play their old content. The check on channel 0 rules out that the whole
    // buffer was cleared.
    juce::AudioBuffer<float> buffer (4, 256);
    fillNoise (buffer, 2);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 256), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
}

TEST (ReverbProcessor, NarrowBuffersOnlyTouchTheirOwnChannels)
{
    // A wrapper that hands fewer channels than the buses declare, or a
    // stereo-in/mono-out call the layout check would have refused.
    auto p = makeProcessor();
    prepare (*p, rate, 128);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        // A single channel where the bus has two, and 300 samples although 128 were announced, so
        // both limits are crossed together.
        juce::AudioBuffer<float> mono (1, 300);
        fillNoise (mono, 3 + i);
        p->processBlock (mono, midi);
        EXPECT_TRUE (std::isfinite (mono.getMagnitude (0, 300)));
    }

    // Asks for two inputs and one output. Whether the processor takes this layout is up to its own
    // check, so the comparison below first looks at the actual number of outputs.
    p->setPlayConfigDetails (2, 1, rate, 128);
    prepare (*p, rate, 128);
    juce::AudioBuffer<float> stereoIn (2, 128);
    fillNoise (stereoIn, 9);
    juce::AudioBuffer<float> original (stereoIn);
    p->processBlock (stereoIn, midi);
    if (p->getTotalNumOutputChannels() == 1)
    {
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (stereoIn.getSample (1, i), original.getSample (1, i)) << "channel 1 is input only";
    }
}

TEST (ReverbProcessor, LongBlocksRunInChunks)
{
    auto p = makeProcessor();
    // The block is far longer than prepared for: 5000 samples are 78 runs of 64 and a last one of
    // 8, so a length that does not divide evenly is covered too.
    prepare (*p, rate, 64);
    juce::AudioBuffer<float> buffer (2, 5000);
    fillNoise (buffer, 4);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 5000)));
    EXPECT_GT (buffer.getMagnitude (1, 4900, 100), 0.0f);
}

TEST (ReverbProcessor, BypassCrossfadeShape)
{
    // Processed = 1, dry = 0: the output is 1 - w along the fade.
    reverb::BypassFade fade { 10, 0 };
    std::vector<float> processed (16, 1.0f), dryZeros (16, 0.0f);
    float* out[] = { processed.data() };
    const float* dry[] = { dryZeros.data() };

    // The fade is 10 samples long and the block 16, so it ends inside the block and the position
    // has to stop at 10.
    ReverbProcessor::crossfadeBypass (fade, out, dry, 1, 16, true);
    EXPECT_EQ (fade.position, 10);
    for (int i = 0; i < 9; ++i)
    {
        // The position advances before the weight is taken, so sample 0 already has d = 0.1. The
        // weight is w = 3d^2 - 2d^3: d = 0.1 gives 0.028 and an output of 0.972, and d = 0.5 gives
        // exactly one half.
        const float d = (float)(i + 1) / 10.0f;
        EXPECT_FLOAT_EQ (processed[(size_t)i], 1.0f - (3.0f - 2.0f * d) * d * d) << i;
    }
    // From the tenth sample on d is 1 and the output must equal the dry signal exactly, hence
    // EXPECT_EQ and not a tolerance.
    for (int i = 9; i < 16; ++i)
        EXPECT_EQ (processed[(size_t)i], 0.0f) << i;

    // Off again, reversed half-way: the fade returns from where it stands.
    std::fill (processed.begin(), processed.end(), 1.0f);
    // The position is the whole memory of the fade between calls. It runs from 10 down to 5, up to
    // 8, then down to 0, with no jump when the direction changes.
    ReverbProcessor::crossfadeBypass (fade, out, dry, 1, 5, false);
    EXPECT_EQ (fade.position, 5);
    ReverbProcessor::crossfadeBypass (fade, out, dry, 1, 3, true);
    EXPECT_EQ (fade.position, 8);
    ReverbProcessor::crossfadeBypass (fade, out, dry, 1, 16, false);
    EXPECT_EQ (fade.position, 0);
    // The last call needs 8 samples to get from 8 to 0, so sample 15 lies after the fade and keeps
    // its processed value.
    EXPECT_EQ (processed[15], 1.0f);
}

TEST (ReverbProcessor, BypassSetBeforePrepareMakesTheFirstBlockDry)
{
    auto p = makeProcessor();
    // Set before prepare, so the fade has to start at its bypassed end. If it started at the
    // processed end, the first 960 samples would be a blend. With the mix at 100 % the processed
    // signal differs clearly from the input.
    asReverb (*p).bypassParameter->setValueNotifyingHost (1.0f);
    setReal (*p, "mix", 100.0f);
    prepare (*p, rate, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 5);
    // A copy, because processBlock writes its result into the same buffer.
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
}

TEST (ReverbProcessor, MetersArePublishedOnceWithoutAnEditor)
{
    auto p = makeProcessor();
    auto& r = asReverb (*p);
    prepare (*p, rate, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 3; ++i)
    {
        fillNoise (buffer, 6 + i);
        p->processBlock (buffer, midi);
    }
    // Three blocks ran but a single frame was published: it waits for a reader, and no later block
    // replaces it meanwhile.
    EXPECT_EQ (r.meters.published.load(), 1);
    EXPECT_EQ (r.meters.frame.sequence, 1u);
    EXPECT_EQ (r.meters.rings[0]->writeCount, 0u) << "no editor, no ring feeding";

    // An open editor makes the next block publish again and feed the rings. They count 256
    // samples, one block, so the 768 samples from before the opening are not made up for.
    r.meters.editorOpened (12);
    fillNoise (buffer, 10);
    p->processBlock (buffer, midi);
    EXPECT_EQ (r.meters.frame.sequence, 2u);
    // Noise between -1 and 1 peaks close to 0 dB, so -20 leaves plenty of room.
    EXPECT_GT (r.meters.frame.dryPeakDb, -20.0f);
    EXPECT_EQ (r.meters.rings[0]->writeCount, 256u);
    EXPECT_EQ (r.meters.rings[1]->writeCount, 256u);
    EXPECT_EQ (r.meters.analyserReset.load(), 0);
    EXPECT_DOUBLE_EQ (r.meters.sampleRate.load(), rate);
    r.meters.editorClosed();
}

TEST (ReverbProcessor, StateRoundTripAndCorruptStates)
{
    auto a = makeProcessor();
    setReal (*a, "mix", 42.0f);
    setReal (*a, "mode", 2.0f);
    // The bypass is not in the parameter tree, so the saved state has to carry it in addition. The
    // comparison below walks the processor's full list, which includes it.
    asReverb (*a).bypassParameter->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    a->getStateInformation (state);

    auto b = makeProcessor();
    b->setStateInformation (state.getData(), (int)state.getSize());
    for (int i = 0; i < a->getParameters().size(); ++i)
        EXPECT_EQ (b->getParameters()[i]->getValue(), a->getParameters()[i]->getValue()) << i;

    auto c = makeProcessor();
    setReal (*c, "mix", 12.0f);
    // Three inputs that cannot be restored: a beginning like that of a state with broken text
    // after it, the first 7 bytes of a real state, and no data at all. After them the mix must
    // still be 12, neither changed nor reset to its default.
    const char garbage[] = "VC2!\x10\0\0\0<nonsense";
    c->setStateInformation (garbage, sizeof (garbage));
    c->setStateInformation (state.getData(), 7);
    c->setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (asReverb (*c).parameters.getRawParameterValue ("mix")->load(), 12.0f);
}

TEST (ReverbProcessor, SharesOneSettingsInstanceWhileAnyLives)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    EXPECT_EQ (asReverb (*a).settings, asReverb (*b).settings);
    // The value passes from one instance to the other in memory, with no save in between.
    asReverb (*a).settings->file().setValue ("mixLockButton", true);
    EXPECT_TRUE (asReverb (*b).settings->file().getBoolValue ("mixLockButton", false));
}
} // namespace

namespace
{
// Reports a position on every call, stopped or playing. The case of a host without a position is
// made by passing no play head at all.
struct SwitchablePlayHead : juce::AudioPlayHead
{
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
};

// Runs noise with the transport stopped, then silence with it playing, and
// returns the first playing blocks.
juce::AudioBuffer<float> restartAfterNoise (bool stoppedFirst, bool resetDuringFade)
{
    auto p = makeProcessor();
    SwitchablePlayHead head;
    // Without a play head the processor sees no stopped state during the noise, so the later start
    // is not a change from stopped to playing.
    p->setPlayHead (stoppedFirst ? &head : nullptr);
    setReal (*p, "mix", 100.0f);
    prepare (*p, rate, 240);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 240);
    // 50 blocks of 240 samples are 0.25 s of noise, enough to build up a tail.
    for (int b = 0; b < 50; ++b)
    {
        fillNoise (block, 100 + b);
        p->processBlock (block, midi);
    }

    head.playing = true;
    p->setPlayHead (&head);
    juce::AudioBuffer<float> out (2, 2400);
    out.clear();
    for (int b = 0; b < 10; ++b)
    {
        // The reset comes after one block of 240 samples, half-way through the 480 samples of the
        // fade.
        if (resetDuringFade && b == 1)
            p->reset();
        block.clear();
        p->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, b * 240, block, ch, 0, 240);
    }
    // The play head was declared after the processor and is destroyed before it, so the pointer is
    // taken back first.
    p->setPlayHead (nullptr);
    return out;
}

TEST (ReverbProcessor, TransportStartFadesTheOldTailOutOverTenMilliseconds)
{
    const auto restarted = restartAfterNoise (true, false);
    EXPECT_GT (restarted.getMagnitude (0, 0, 240), 1.0e-3f) << "the old tail is heard at first";
    EXPECT_EQ (restarted.getMagnitude (0, 480, 1920), 0.0f) << "after 10 ms only the new, empty reverb";
    EXPECT_EQ (restarted.getMagnitude (1, 480, 1920), 0.0f);
    // The last sample of the fade must be quieter than the peak of the first millisecond, which
    // shows a fade and not a cut at 480.
    EXPECT_LT (std::abs (restarted.getSample (0, 479)), std::abs (restarted.getMagnitude (0, 0, 48)));

    const auto firstPlay = restartAfterNoise (false, false);
    EXPECT_GT (firstPlay.getMagnitude (0, 480, 1920), 1.0e-3f) << "no position before: the tail rings on";

    const auto reset = restartAfterNoise (true, true);
    // Checked from sample 240, the first one after the reset, to the end: 2160 samples of exact
    // silence.
    EXPECT_EQ (reset.getMagnitude (0, 240, 2160), 0.0f) << "a reset ends the running fade at once";
}

TEST (ReverbProcessor, BypassReachesTheExactInputAfter960SamplesAndFadesBack)
{
    auto p = makeProcessor();
    setReal (*p, "mix", 50.0f);
    prepare (*p, rate, 300);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 300);
    for (int b = 0; b < 20; ++b)
    {
        fillNoise (block, 200 + b);
        p->processBlock (block, midi);
    }

    asReverb (*p).bypassParameter->setValueNotifyingHost (1.0f);
    for (int b = 0; b < 6; ++b)
    {
        fillNoise (block, 300 + b);
        const juce::AudioBuffer<float> input (block);
        p->processBlock (block, midi);
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
            {
                const int t = b * 300 + i;
                // t counts samples since the bypass was switched on. Sample 960 falls inside the
                // fourth block, at index 60, so the end of the fade is not tied to a block
                // boundary.
                if (t >= 960)
                    ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i)) << t;
                else if (block.getSample (ch, i) != input.getSample (ch, i))
                    ++differing;
            }
        if (b == 0)
        {
            // Single samples may agree by chance, so the test counts the differing ones among the
            // 600 of the first block.
            EXPECT_GT (differing, 100) << "the crossfade starts from the processed signal";
        }
    }

    asReverb (*p).bypassParameter->setValueNotifyingHost (0.0f);
    // Four silent blocks are 1200 samples, so the fade back has ended before the last one starts.
    // With no input left, what sounds there is the reverb's tail.
    block.clear();
    p->processBlock (block, midi);
    p->processBlock (block, midi);
    p->processBlock (block, midi);
    p->processBlock (block, midi);
    EXPECT_GT (block.getMagnitude (0, 300), 1.0e-4f) << "the reverb kept running underneath";
}

TEST (ReverbProcessor, MonoInputFeedsBothOutputs)
{
    auto p = makeProcessor();
    // Done before prepare, which then sets up for one input channel. The buffer still needs two
    // channels, as it also carries the stereo output.
    ASSERT_TRUE (p->setChannelLayoutOfBus (true, 0, Set::mono()));
    setReal (*p, "mix", 100.0f);
    prepare (*p, rate, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);
    float right = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        fillNoise (block, 400 + b);
        // The second channel is output only here. Clearing it makes sure that sound found there
        // comes from the processor and not from the noise just filled in.
        block.clear (1, 0, 512);
        p->processBlock (block, midi);
        // Keeps the peak over 20 blocks, since the default pre-delay of 10 ms alone takes up 480
        // samples of the first block.
        right = std::max (right, block.getMagnitude (1, 0, 512));
    }
    EXPECT_GT (right, 1.0e-3f);
}
} // namespace
