/*
 * Checks that timer callbacks stay away from an object while another thread builds or destroys it.
 * The test thread pumps the message queue as the message thread, and a second thread acts as the
 * host that creates and deletes the objects. SlowTimerOwner stretches both phases with sleeps and
 * counts the callbacks that arrive while it is incomplete.
 */
#include "plugin/LifetimeLock.h"
#include "plugin/ReverbProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace juce
{
// The framework's Linux message pump, one message at a time.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A timer owner that is built and torn down slowly, as a host thread would.
struct SlowTimerOwner : private reverb::LifetimeLock, private juce::Timer
{
    std::atomic<bool> complete { false };
    std::atomic<int>& callsOnPartialObject;
    std::atomic<int>& calls;

    SlowTimerOwner (std::atomic<int>& partial, std::atomic<int>& all) : callsOnPartialObject (partial), calls (all)
    {
        // A 1 ms timer comes due long before the 60 ms sleep ends, so without the lock callbacks
        // would land in the unfinished constructor.
        startTimer (1);
        juce::Thread::sleep (60);
        complete = true;
        // Released only after complete is set; the other way round, a callback could slip in
        // between and be counted as partial.
        releaseLifetimeLock();
    }

    ~SlowTimerOwner() override
    {
        // Taken before complete is cleared, for the same reason, and before stopTimer, as the
        // timer is still running.
        holdLifetimeLock();
        complete = false;
        juce::Thread::sleep (60);
        stopTimer();
    }

    void timerCallback() override
    {
        ++calls;
        if (! complete)
            ++callsOnPartialObject;
    }
};

// Timer callbacks are delivered through the message queue, so the calling thread has to keep
// dispatching while the work runs elsewhere.
template <typename Work>
void runOnHostThread (Work work)
{
    std::atomic<bool> done { false };
    std::thread host ([&] {
        work();
        done = true;
    });
    // Returns at once when the queue is empty; the short sleep then keeps the loop from spinning.
    while (! done)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    host.join();
}

TEST (LifetimeLock, NoTimerCallbackOnAHalfBuiltOrDestroyedObject)
{
    std::atomic<int> partial { 0 }, calls { 0 };
    runOnHostThread ([&] {
        for (int round = 0; round < 3; ++round)
        {
            auto owner = std::make_unique<SlowTimerOwner> (partial, calls);
            // Leaves time for callbacks on the finished object, which the count of calls needs to
            // be above zero.
            juce::Thread::sleep (40);
            owner.reset();
        }
    });
    EXPECT_EQ (partial.load(), 0);
    EXPECT_GT (calls.load(), 0) << "the timer did run while the object was complete";
}

TEST (LifetimeLock, ProcessorsComeAndGoOnHostThreads)
{
    runOnHostThread ([] {
        for (int round = 0; round < 20; ++round)
        {
            // Each processor is created, used and destroyed on the host thread while messages are
            // dispatched on the other; the test passes if all 20 rounds finish without a crash or
            // deadlock.
            std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
            p->prepareToPlay (44100.0, 256);
            juce::MemoryBlock state;
            p->getStateInformation (state);
            p->setStateInformation (state.getData(), (int)state.getSize());
            juce::Thread::sleep (5);
        }
    });
    SUCCEED();
}
} // namespace
