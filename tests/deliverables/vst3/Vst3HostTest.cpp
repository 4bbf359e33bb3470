#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// At this rate a block of 480 samples lasts 10 ms, which the block counts in the tests below rely
// on: 100 blocks make one second.
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// The module's binary sits in <bundle>/Contents/x86_64-linux.
const juce::File bundle = juce::File (TARNWICK_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();

// Scans the bundle afresh on each call and copies the description out, since the array that owns
// it goes away on return. Gives null unless there is exactly one type, so an empty or ambiguous
// bundle fails the caller's assertion.
std::unique_ptr<juce::PluginDescription> describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*types[0]);
}

// Creates a new instance on each call, already prepared at the shared rate and block size. Null
// means that the scan or the creation failed; callers assert on it before use.
std::unique_ptr<juce::AudioPluginInstance> load()
{
    auto description = describe();
    if (description == nullptr)
        return nullptr;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, rate, blockSize, error);
    if (instance != nullptr)
        instance->prepareToPlay (rate, blockSize);
    return instance;
}

// Compares the name the host sees, asked for with up to 100 characters, and returns the first
// match. The pointer belongs to the instance and must not outlive it; an unknown name gives null.
juce::AudioProcessorParameter* find (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;
    return nullptr;
}

// Runs one block in place with no MIDI: the input in the buffer is overwritten by the output.
void process (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Random values for every parameter but the bypass, as the field's validator sets them.
void randomise (juce::AudioPluginInstance& p, juce::Random& random)
{
    // One random number is drawn per parameter set, so a second call with the same generator
    // continues the sequence and gives different values.
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter())
            param->setValue (random.nextFloat());
}

// Normalised values in the plug-in's parameter order, bypass included, so two results can be
// compared index by index.
std::vector<float> valuesOf (juce::AudioPluginInstance& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

// Sixteen blocks of noise, long enough for the longest pre-delay.
std::vector<float> render (juce::AudioPluginInstance& p)
{
    // The seed is fixed, so every call feeds identical noise and two renders differ only through
    // the instances' settings and inner state.
    juce::Random noise (99);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> out;
    for (int b = 0; b < 16; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, noise.nextFloat() - 0.5f);
        process (p, buffer);
        // Each block is stored as all of channel 0, then all of channel 1. Sixteen blocks give 16
        // * 2 * 480 = 15360 values.
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return out;
}

TEST (Vst3Host, BundleHoldsOneDescription)
{
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Tarnwick Reverb.so").existsAsFile())
        << bundle.getFullPathName();
    const auto description = describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Reverb");
    EXPECT_EQ (description->manufacturerName, "Tarnwick");
    EXPECT_EQ (description->version, TARNWICK_PROJECT_VERSION);
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_TRUE (description->category.contains ("Reverb")) << description->category;
    EXPECT_FALSE (description->isInstrument);
}

TEST (Vst3Host, ParametersInLayoutOrderWithDefaultTexts)
{
    struct Expected
    {
        const char* name;
        const char* text;
    };
    // The order is part of the check: entry i is compared with parameter i, so a new parameter
    // needs its row at the same position and both counts of 28 raised.
    const Expected list[] = {
        { "Mode", "Plate" },
        { "Plate decay", "2.0 s" },
        { "Hall decay", "3.5 s" },
        { "Ambience decay", "0.8 s" },
        { "Room decay", "1.3 s" },
        { "Pre-delay", "10 ms" },
        { "Plate tone", "5.0 kHz" },
        { "Hall tone", "5.0 kHz" },
        { "Ambience tone", "5.0 kHz" },
        { "Room tone", "5.0 kHz" },
        { "Density", "100 %" },
        { "Mod", "100 %" },
        { "Low cut", "150 Hz" },
        { "Mix", "30 %" },
        { "Low cut on", "On" },
        { "Low-pass on", "Off" },
        { "Low-pass", "8.00 kHz" },
        { "Low-pass slope", "6 dB/oct" },
        { "Low cut slope", "12 dB/oct" },
        { "Bass decay", "x1.0" },
        { "Width", "100 %" },
        { "Bass mono", "Off" },
        { "Bass mono below", "120 Hz" },
        { "De-ess", "Off" },
        { "De-ess low", "5.00 kHz" },
        { "De-ess high", "9.00 kHz" },
        { "De-ess threshold", "-45.0 dB" },
        { "Bypass", "Off" },
    };
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto& params = p->getParameters();
    // This has to stop the test on a mismatch, because the loop below indexes both lists up to 27.
    ASSERT_EQ (params.size(), 28);
    for (int i = 0; i < 28; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), list[i].name) << i;
        EXPECT_EQ (params[i]->getCurrentValueAsText(), list[i].text) << list[i].name;
    }
    EXPECT_EQ (p->getBypassParameter(), params[27]);
}

TEST (Vst3Host, BusLayoutsTailAndLatency)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::stereo(), false },
    };
    auto p = load();
    ASSERT_NE (p, nullptr);
    // Only an inactive instance asks the plug-in itself.
    p->releaseResources();
    for (const auto& c : cases)
    {
        // Each case is a layout with exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_NEAR (p->getTailLengthSeconds(), 5.5, 1e-3);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST (Vst3Host, AnImpulseGivesAReverbTail)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // A single full-scale sample in both channels; after this block the input is silence, so later
    // output comes from the plug-in alone.
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    process (*p, buffer);

    float tail = 0.0f;
    for (int b = 0; b < 100; ++b)
    {
        buffer.clear();
        process (*p, buffer);
        // The impulse went into the block before this loop, so pass 20 starts 21 blocks, or 0.21
        // s, after it. Earlier output is left out of the peak.
        if (b >= 20)
            tail = std::max (tail, buffer.getMagnitude (0, blockSize));
        // std::max keeps the old peak when the new magnitude is NaN, so without this check such a
        // value would go unnoticed.
        ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, blockSize)));
    }
    EXPECT_GT (tail, 1.0e-4f) << "still ringing 0.2 s to 1 s after the impulse";
}

TEST (Vst3Host, BypassPassesTheInputExactlyAfterTheCrossfade)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto fill = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    };

    // 100 ms of noise first, so that the bypass is switched while the plug-in is busy.
    for (int b = 0; b < 10; ++b)
    {
        fill();
        process (*p, buffer);
    }

    p->getBypassParameter()->setValueNotifyingHost (1.0f);
    for (int b = 0; b < 6; ++b)
    {
        fill();
        // Processing overwrites the buffer, so the input is copied for the comparison.
        const juce::AudioBuffer<float> input (buffer);
        process (*p, buffer);
        // Skips the first 960 samples (20 ms) after the switch. The start index is 960 for block 0
        // and 480 for block 1, so neither is compared; from block 2 on it is 0 and every sample
        // must match exactly.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = std::max (0, 960 - b * blockSize); i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "sample " << b * blockSize + i;
    }
}

TEST (Vst3Host, StateRestoresIntoAFreshInstanceAndCorruptStatesChangeNothing)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    auto* mix = find (*a, "Mix");
    auto* mode = find (*a, "Mode");
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (mode, nullptr);
    mix->setValueNotifyingHost (0.42f);
    mode->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    a->getStateInformation (state);

    auto b = load();
    ASSERT_NE (b, nullptr);
    // The wait below polls Mix alone, for up to about 3 s. If it runs out, the comparison of all
    // parameters reports the difference.
    b->setStateInformation (state.getData(), (int)state.getSize());
    // The host calls from its own thread, so the plug-in applies the state on
    // its message thread shortly after.
    for (int waited = 0; waited < 3000 && find (*b, "Mix")->getValue() != mix->getValue(); waited += 10)
        juce::Thread::sleep (10);
    for (int i = 0; i < a->getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (b->getParameters()[i]->getValue(), a->getParameters()[i]->getValue())
            << a->getParameters()[i]->getName (100);

    auto c = load();
    ASSERT_NE (c, nullptr);
    // Neither the default of 30 % nor the 0.42 in the saved state, so both a reset and a partial
    // restore would show.
    find (*c, "Mix")->setValueNotifyingHost (0.12f);
    juce::MemoryBlock garbage;
    for (int i = 0; i < 300; ++i)
        garbage.append ("\x7f"
                        "garbage",
                        8);
    c->setStateInformation (garbage.getData(), (int)garbage.getSize());
    // A valid beginning cut off after nine bytes, as opposed to the 2400 bytes of garbage before
    // it.
    c->setStateInformation (state.getData(), 9);
    EXPECT_FLOAT_EQ (find (*c, "Mix")->getValue(), 0.12f);
    EXPECT_EQ (find (*c, "Mode")->getCurrentValueAsText(), "Plate");
}
// What the field's validator does. The host's thread is not the plug-in's
// message thread here: the module runs its own until an editor attaches.
TEST (Vst3Host, RestoredValuesAreInForceWhenTheCallReturns)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // One instance serves all seeds, so each round restores over what the previous one left.
    for (int seed = 1; seed <= 10; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        randomise (*p, random);
        const auto saved = stateOf (*p);

        // What the plug-in holds for that state.
        p->setStateInformation (saved.getData(), (int)saved.getSize());
        const auto expected = valuesOf (*p);

        // Moves the values away again; otherwise a restore that did nothing would pass. The checks
        // then read at once, with no waiting in between.
        randomise (*p, random);
        p->setStateInformation (saved.getData(), (int)saved.getSize());
        EXPECT_EQ (valuesOf (*p), expected);
        EXPECT_EQ (stateOf (*p), saved) << "the state handed back is the one handed in";
    }
}

// A host that moves values right after a restore, while the plug-in's own
// message thread still takes the block in, as a validator's loop does: no value
// of the host's is undone behind its back, no edit of the plug-in's own reaches
// it (the host would hand such an edit back on its next save or restore, over
// newer values), and a save right after the next restore is the block handed in.
TEST (Vst3Host, HostEditsRightAfterARestoreAreNeverUndone)
{
    // Edits that reach the host from the plug-in come on the plug-in's thread.
    struct PluginEdits : juce::AudioProcessorParameter::Listener
    {
        const std::thread::id host = std::this_thread::get_id();
        std::atomic<int> count { 0 };
        void parameterValueChanged (int, float) override
        {
            if (std::this_thread::get_id() != host)
                ++count;
        }
        void parameterGestureChanged (int, bool) override {}
    } edits;

    auto p = load();
    ASSERT_NE (p, nullptr);
    juce::Random random (31);
    randomise (*p, random);
    const auto saved = stateOf (*p);
    for (auto* param : p->getParameters())
        param->addListener (&edits);

    int wrongSaves = 0;
    for (int round = 0; round < 100; ++round)
    {
        p->setStateInformation (saved.getData(), (int)saved.getSize());
        for (int moves = 0; moves < 5; ++moves)
            randomise (*p, random);
        p->setStateInformation (saved.getData(), (int)saved.getSize());
        if (stateOf (*p) != saved)
            ++wrongSaves;
    }
    for (auto* param : p->getParameters())
        param->removeListener (&edits);
    EXPECT_EQ (edits.count.load(), 0);
    EXPECT_EQ (wrongSaves, 0) << "of 100 saves right after a restore";
}

// What the field's validator checks after a test of random values: after a
// restore the host reads what it had set before the save, also where it had
// set a switch or choice between two steps (continuous values come back on
// their parameter's grid). Mode, the first parameter, gets values between its
// steps of its own: a small seed's first random value is close to 0. The
// host's message loop runs between the steps, as in a host: this host calls
// from its message thread while the plug-in's edits reach it from the
// plug-in's own, and the host settles what it reads on its loop.
TEST (Vst3Host, AfterARestoreTheHostReadsWhatItSetBeforeTheSave)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    auto* mode = p->getParameters()[0];
    ASSERT_EQ (mode->getName (100), "Mode");
    const float modeBetweenSteps[] = { 0.843f, 0.170f, 0.566f, 0.45f, 0.9f };
    for (int seed = 1; seed <= 10; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        randomise (*p, random);
        mode->setValue (modeBetweenSteps[seed % 5]);
        testing_support::pumpMessages (100);
        const auto before = valuesOf (*p);
        const auto saved = stateOf (*p);

        randomise (*p, random);
        mode->setValue (1.0f - modeBetweenSteps[seed % 5]);
        p->setStateInformation (saved.getData(), (int)saved.getSize());
        testing_support::pumpMessages (100);
        const auto after = valuesOf (*p);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 0.002f) << p->getParameters()[(int)i]->getName (100);
    }
}

TEST (Vst3Host, FirstBlockAfterARestoreRendersTheRestoredSettings)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    juce::Random random (21);
    randomise (*source, random);
    const auto saved = stateOf (*source);
    // Restoring its own state brings the source to the values the plug-in holds for it, which the
    // reference instance is given below.
    source->setStateInformation (saved.getData(), (int)saved.getSize());
    const auto settings = valuesOf (*source);

    // A host restores a session and renders at once.
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    randomise (*restored, random);
    restored->setStateInformation (saved.getData(), (int)saved.getSize());

    // The reference: it gets the settings parameter by parameter and never sees a saved state.
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    for (int i = 0; i < fresh->getParameters().size(); ++i)
        fresh->getParameters()[i]->setValue (settings[(size_t)i]);

    // The control: other random values must render differently, or the equality above it would
    // prove nothing.
    auto stale = load();
    ASSERT_NE (stale, nullptr);
    randomise (*stale, random);

    const auto expected = render (*fresh);
    EXPECT_EQ (render (*restored), expected);
    EXPECT_NE (render (*stale), expected) << "the settings make a difference";
}
// The framework's VST3 wrapper ends the plug-in's state with a private-data
// trailer and trusts its size field: a field that lies hands the plug-in a
// size 16 MiB beyond the data. The plug-in takes its own block and reads and
// keeps nothing beyond it.
TEST (Vst3Host, ATrailerThatLiesAboutItsSizeRestoresTheBlockAlone)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    find (*source, "Mix")->setValue (0.42f);
    const auto saved = stateOf (*source);

    // The host's own state holds the plug-in's bytes in base64.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (bytes.fromBase64Encoding (component->getAllSubText()));
    const juce::String marker ("JUCEPrivateData");
    // The trailer ends with an 8-byte size followed by the 15-character marker, so the size starts
    // 23 bytes before the end. The next assertion confirms the marker's place before anything is
    // overwritten.
    const auto sizeField = bytes.getSize() - (size_t)marker.length() - 8;
    ASSERT_EQ (juce::String ((const char*)bytes.getData() + sizeField + 8, (size_t)marker.length()), marker);
    // Negative 16777216: subtracting it from a length makes the length larger.
    const int64_t lie = -(int64_t)(16 << 20);
    bytes.copyFrom (&lie, sizeField, 8);
    // The old text must go first, or the new base64 would be added after it.
    component->deleteAllTextElements();
    component->addTextElement (bytes.toBase64Encoding());
    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*xml, crafted);

    auto p = load();
    ASSERT_NE (p, nullptr);
    p->setStateInformation (crafted.getData(), (int)crafted.getSize());
    EXPECT_FLOAT_EQ (find (*p, "Mix")->getValue(), find (*source, "Mix")->getValue());
    // Compares the whole host state, so extra bytes kept from the restore would show here even
    // though Mix is right.
    EXPECT_EQ (stateOf (*p), saved);
}
} // namespace
