#pragma once

// The framework's own blocking message loop, as a host built on it runs it.

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editorcpu
{
// Runs the loop for a while: it sleeps until an event, a posted message or
// a timer wakes it. A timer of its own wakes it at the end; the framework's
// timers may fire a little early, so it sets itself again for what is left.
inline void runFrameworkLoopFor (double seconds)
{
    struct EndTimer final : juce::Timer
    {
        explicit EndTimer (double endMs) : end (endMs) { timerCallback(); }
        ~EndTimer() override { stopTimer(); }
        void timerCallback() override
        {
            const double left = end - juce::Time::getMillisecondCounterHiRes();
            if (left > 0.0)
                startTimer ((int)left + 1);
            else
                stopTimer();
        }
        double end;
    };
    const EndTimer waker (juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0);
    while (juce::Time::getMillisecondCounterHiRes() < waker.end)
        juce::dispatchNextMessageOnSystemQueue (false);
}
} // namespace editorcpu
