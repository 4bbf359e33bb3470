#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The framework's own Linux message dispatch (its modal loops are compiled out).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
// Runs the message loop of the calling (message) thread for a while: timers
// fire and posted calls run.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs only what is already queued, without waiting for timers.
inline void drainMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}
} // namespace testing_support
