#include "plugin/ReverbProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using reverb::ReverbProcessor;

std::unique_ptr<ReverbProcessor> makeProcessor()
{
    return std::unique_ptr<ReverbProcessor> (dynamic_cast<ReverbProcessor*> (createPluginFilter()));
}

juce::MemoryBlock stateWithMix (float mix)
{
    auto p = makeProcessor();
    auto* param = p->parameters.getParameter ("mix");
    param->setValueNotifyingHost (param->convertTo0to1 (mix));
    juce::MemoryBlock b;
    p->getStateInformation (b);
    return b;
}
} // namespace

// Hosts save and load from their own threads while the message thread runs the
// workspace's timer and applies what was handed in.
TEST (WorkspaceThreads, SaveAndRestoreFromHostThreadsWhileTheMessageThreadTicks)
{
    const juce::MemoryBlock states[] = { stateWithMix (10.0f), stateWithMix (20.0f) };
    auto p = makeProcessor();

    // Something that saves while the parameter tree is being replaced (its
    // lock held): saving must never wait for our lock inside theirs while a
    // host thread waits the other way round.
    struct SaveOnReplace : juce::ValueTree::Listener
    {
        juce::AudioProcessor& processor;
        explicit SaveOnReplace (juce::AudioProcessor& a) : processor (a) {}
        void valueTreeRedirected (juce::ValueTree&) override
        {
            juce::MemoryBlock b;
            processor.getStateInformation (b);
        }
    } saveOnReplace (*p);
    p->parameters.state.addListener (&saveOnReplace);

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, restores { 0 };

    std::thread saver ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock b;
            p->getStateInformation (b);
            EXPECT_GT (b.getSize(), 9u);
            ++saves;
        }
    });
    std::thread loader ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto& s = states[i % 2];
            p->setStateInformation (s.getData(), (int)s.getSize());
            ++restores;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 10; ++round)
    {
        testing_support::pumpMessages (100);
        p->workspace.history.beginGesture ("Mix");
        auto* param = p->parameters.getParameter ("mix");
        param->setValueNotifyingHost (param->convertTo0to1 (50.0f + (float)round));
        p->workspace.history.endGesture();
        juce::MemoryBlock b;
        p->getStateInformation (b);
    }

    stop = true;
    saver.join();
    loader.join();
    p->parameters.state.removeListener (&saveOnReplace);
    EXPECT_GT (saves.load(), 10);
    EXPECT_GT (restores.load(), 10);

    // The last block handed in is what the processor ends up with. The loop
    // above may have applied the loader's last block before its final edit,
    // so one more block comes from a host thread after everything else.
    const auto& last = states[restores.load() % 2];
    std::thread ([&] { p->setStateInformation (last.getData(), (int)last.getSize()); }).join();
    testing_support::pumpMessages (200);
    juce::MemoryBlock now;
    p->getStateInformation (now);
    EXPECT_EQ (now, last);
}

// A validator's loop on a host thread while the message thread applies what
// was handed in before: every block's values are in force when its restore
// returns, whatever the message thread is doing with an older one.
TEST (WorkspaceThreads, HostThreadRestoresAreInForceWhileOlderOnesAreApplied)
{
    auto source = makeProcessor();
    juce::Random random (3);
    for (auto* param : source->getParameters())
        param->setValueNotifyingHost (random.nextFloat());
    juce::MemoryBlock saved;
    source->getStateInformation (saved);

    auto p = makeProcessor();
    p->setStateInformation (saved.getData(), (int)saved.getSize());
    std::vector<float> expected;
    for (auto* param : p->getParameters())
        expected.push_back (param->getValue());

    std::atomic<bool> done { false };
    std::atomic<int> wrong { 0 };
    std::thread host ([&] {
        juce::Random hostRandom (4);
        const auto& params = p->getParameters();
        for (int round = 0; round < 300; ++round)
        {
            // Every parameter but the bypass, which comes last and keeps a host's value.
            params[round % (params.size() - 1)]->setValueNotifyingHost (hostRandom.nextFloat());
            p->setStateInformation (saved.getData(), (int)saved.getSize());
            for (int i = 0; i < params.size(); ++i)
                if (params[i]->getValue() != expected[(size_t)i])
                    ++wrong;
            juce::MemoryBlock b;
            p->getStateInformation (b);
        }
        done = true;
    });

    while (! done.load())
        testing_support::pumpMessages (5);
    host.join();
    testing_support::pumpMessages (100);

    EXPECT_EQ (wrong.load(), 0);
    juce::MemoryBlock now;
    p->getStateInformation (now);
    EXPECT_EQ (now, saved);
}
