// A state handed in on a host thread, as a validator or a host that restores a
// session and bounces at once does it: its values are in force when the call
// returns, and what the message thread does later changes no value.

#include "plugin/ReverbProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using reverb::ReverbProcessor;
using testing_support::drainMessages;

std::unique_ptr<ReverbProcessor> makeProcessor()
{
    return std::unique_ptr<ReverbProcessor> (dynamic_cast<ReverbProcessor*> (createPluginFilter()));
}

juce::MemoryBlock stateOf (ReverbProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

void restore (ReverbProcessor& p, const juce::MemoryBlock& b) { p.setStateInformation (b.getData(), (int)b.getSize()); }

void onHostThread (const std::function<void()>& call) { std::thread (call).join(); }

// Every parameter (bypass included) as a host reads it, and the two switches.
std::vector<float> valuesOf (ReverbProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    values.push_back (p.workspace.mixLock.load() ? 1.0f : 0.0f);
    values.push_back (p.workspace.wetOnly.load() ? 1.0f : 0.0f);
    return values;
}

// Any normalised value, as a host may set one, also between the steps of a
// switch or choice; the bypass switch as a host's button sets it.
void randomise (ReverbProcessor& p, juce::Random& random)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (random.nextFloat());
    p.bypassParameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
    p.workspace.setMixLock (random.nextBool());
    p.workspace.setWetOnly (random.nextBool());
}

// Random values in the live state and in two registers.
std::unique_ptr<ReverbProcessor> randomProcessor (juce::Random& random)
{
    auto p = makeProcessor();
    randomise (*p, random);
    p->workspace.history.selectRegister (1 + random.nextInt (3));
    randomise (*p, random);
    return p;
}

// The same settings handed over parameter by parameter, as a host sets them.
void copySettings (ReverbProcessor& from, ReverbProcessor& to)
{
    for (int i = 0; i < from.getParameters().size(); ++i)
        to.getParameters()[i]->setValueNotifyingHost (from.getParameters()[i]->getValue());
    to.workspace.setMixLock (from.workspace.mixLock.load());
    to.workspace.setWetOnly (from.workspace.wetOnly.load());
}

// The first blocks rendered, long enough for the longest pre-delay.
std::vector<float> firstBlocks (ReverbProcessor& p)
{
    juce::Random noise (99);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int block = 0; block < 16; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise.nextFloat() - 0.5f);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    }
    return out;
}

void prepare (ReverbProcessor& p)
{
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
}

// Parameter changes made on the message thread: a VST3 host takes each for an
// edit of the plug-in's own.
struct MessageThreadEdits : juce::AudioProcessorListener
{
    int onMessageThread = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++onMessageThread;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Wet only works only while its button is shown.
struct WetOnlyShown
{
    WetOnlyShown() { reverb::Settings::shared()->file().setValue ("wetOnlyButton", true); }
    ~WetOnlyShown() { reverb::Settings::shared()->file().setValue ("wetOnlyButton", false); }
};
} // namespace

TEST (HostThreadRestore, ValuesAreInForceWhenTheCallReturns)
{
    const WetOnlyShown shown;
    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        auto p = randomProcessor (random);
        const auto saved = stateOf (*p);
        randomise (*p, random);

        // What a restore on the message thread gives.
        auto q = randomProcessor (random);
        restore (*q, saved);
        const auto expected = valuesOf (*q);

        std::vector<float> seen;
        juce::MemoryBlock savedAgain;
        onHostThread ([&] {
            restore (*p, saved);
            seen = valuesOf (*p);
            p->getStateInformation (savedAgain);
        });
        EXPECT_EQ (seen, expected);
        EXPECT_EQ (savedAgain, saved) << "saved before the message thread ran";
        EXPECT_TRUE (p->workspace.wetOnlyEffective.load() == (expected.back() > 0.5f));

        // What the message thread still does ends where a restore on the
        // message thread ends, and changes no value.
        drainMessages();
        EXPECT_EQ (valuesOf (*p), expected);
        EXPECT_EQ (stateOf (*p), stateOf (*q));
        EXPECT_EQ (stateOf (*p), saved);
        EXPECT_EQ (p->workspace.history.activeRegister(), q->workspace.history.activeRegister());
        EXPECT_FALSE (p->workspace.history.canUndo());
    }
}

TEST (HostThreadRestore, HostEditsAfterTheRestoreAreKept)
{
    juce::Random random (5);
    auto a = randomProcessor (random);
    const auto saved = stateOf (*a);
    const int activeRegister = a->workspace.history.activeRegister();

    auto p = makeProcessor();
    auto* mix = p->parameters.getParameter ("mix");
    juce::MemoryBlock savedAfterEdit;
    onHostThread ([&] {
        restore (*p, saved);
        mix->setValueNotifyingHost (0.25f);
        p->bypassParameter->setValueNotifyingHost (p->bypassParameter->get() ? 0.0f : 1.0f);
        p->getStateInformation (savedAfterEdit);
    });
    const auto expected = valuesOf (*p);

    drainMessages();
    EXPECT_EQ (valuesOf (*p), expected) << "the posted part kept the host's edits";
    EXPECT_EQ (p->workspace.history.activeRegister(), activeRegister);
    EXPECT_EQ (stateOf (*p), savedAfterEdit) << "saving before it ran gave the state it ended in";
}

TEST (HostThreadRestore, FirstBlockRendersTheRestoredSettings)
{
    const WetOnlyShown shown;
    for (int seed = 1; seed <= 5; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed * 7);
        auto source = randomProcessor (random);
        const auto saved = stateOf (*source);

        // A host restores a session and renders at once.
        auto restored = makeProcessor();
        prepare (*restored);
        randomise (*restored, random);
        onHostThread ([&] { restore (*restored, saved); });

        auto fresh = makeProcessor();
        prepare (*fresh);
        copySettings (*source, *fresh);

        auto stale = makeProcessor();
        prepare (*stale);
        randomise (*stale, random);

        const auto expected = firstBlocks (*fresh);
        EXPECT_EQ (firstBlocks (*restored), expected);
        EXPECT_NE (firstBlocks (*stale), expected) << "the settings make a difference";
        drainMessages();
    }
}

// A change the message thread makes reaches a VST3 host as an edit of the
// plug-in's own, which the host may hand back later over newer values.
TEST (HostThreadRestore, TheMessageThreadsPartChangesNoValue)
{
    juce::Random random (8);
    auto source = randomProcessor (random);
    const auto saved = stateOf (*source);
    auto p = randomProcessor (random);

    MessageThreadEdits edits;
    p->addListener (&edits);

    onHostThread ([&] {
        restore (*p, saved);
        // The host moves a switch between its steps and a value afterwards.
        auto* monoOn = p->parameters.getParameter ("monoon");
        monoOn->setValueNotifyingHost (monoOn->getValue() >= 0.5f ? 0.7f : 0.3f);
        p->parameters.getParameter ("width")->setValueNotifyingHost (0.25f);
    });
    const auto expected = valuesOf (*p);
    drainMessages();

    EXPECT_EQ (edits.onMessageThread, 0);
    EXPECT_EQ (valuesOf (*p), expected);
    p->removeListener (&edits);
}

// The same while the host keeps moving values as the message thread takes each
// block in, and another host thread saves: the message thread still changes
// no value, so none of the host's is undone.
TEST (HostThreadRestore, HostEditsWhileTheMessageThreadTakesTheBlockInAreKept)
{
    juce::Random random (9);
    auto source = randomProcessor (random);
    const auto saved = stateOf (*source);
    auto p = makeProcessor();
    MessageThreadEdits edits;
    p->addListener (&edits);

    std::atomic<bool> done { false };
    std::vector<float> last;
    std::thread host ([&] {
        juce::Random hostRandom (10);
        for (int round = 0; round < 200; ++round)
        {
            restore (*p, saved);
            for (int moves = 0; moves < 5; ++moves)
                for (auto* param : p->getParameters())
                    param->setValueNotifyingHost (hostRandom.nextFloat());
        }
        last = valuesOf (*p);
        done = true;
    });
    std::thread saver ([&] {
        while (! done.load())
            stateOf (*p);
    });
    while (! done.load())
        drainMessages();
    host.join();
    saver.join();
    drainMessages();

    EXPECT_EQ (edits.onMessageThread, 0);
    EXPECT_EQ (valuesOf (*p), last);
    p->removeListener (&edits);
}
