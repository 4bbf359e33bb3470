#include "ServicesFixture.h"
#include "support/MessagePump.h"

#include <atomic>
#include <thread>

namespace services
{
namespace
{
// The audio thread plays a test loop under wet only while the message thread
// loads, starts and stops loops, reads the loop's name and switches wet only,
// and the workspace's timer runs.
TEST (ServicesThreads, TheAudioThreadPlaysLoopsWhileTheMessageThreadChangesThem)
{
    TempFolder folder;
    const juce::File loops[] = {
        writeLoop (folder.root.getChildFile ("short.wav"), 1, 300),
        writeLoop (folder.root.getChildFile ("long.wav"), 2, 5000, 44100.0),
    };
    auto p = makeProcessor();
    p->settings->file().setValue ("wetOnlyButton", true);
    prepare (*p);
    ASSERT_TRUE (p->loopPlayer.load (loops[0]));
    p->loopPlayer.active = true;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.clear();
            p->processBlock (buffer, midi);
            ++blocks;
        }
    });

    juce::String lastName;
    for (int round = 0; round < 40; ++round)
    {
        EXPECT_TRUE (p->loopPlayer.load (loops[round % 2]));
        lastName = p->loopPlayer.loadedName();
        p->workspace.setWetOnly (round % 3 == 0);
        if (round % 5 == 0)
            p->loopPlayer.stop();
        else
            p->loopPlayer.active = true;
        testing_support::pumpMessages (5);

        // Every change meets at least one block, however slow the build.
        const int seen = blocks.load();
        for (int waited = 0; waited < 2000 && blocks.load() == seen; ++waited)
            juce::Thread::sleep (1);
    }

    stop = true;
    audio.join();
    p->settings->file().setValue ("wetOnlyButton", false);
    EXPECT_EQ (lastName, "long");
    EXPECT_GE (blocks.load(), 40);
}
} // namespace
} // namespace services
