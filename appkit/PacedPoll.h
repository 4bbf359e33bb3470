#pragma once

// A look at something at a steady rate (a period), taken at the frames of a
// window while it has them and on a timer of its own otherwise. A window's
// frame timer wakes the message thread sixty times a second or more anyway;
// a timer of its own would wake an idle program that many times more. While
// frames come, the timer only watches, once a second, that they still do;
// when they stop it takes over at the period again.
//
// Message thread only.

#include <juce_events/juce_events.h>

#include <functional>

namespace quorvane::appkit
{
class PacedPoll : private juce::Timer
{
public:
    PacedPoll (int periodMs, std::function<void()> look);
    ~PacedPoll() override;

    // At each frame of a window that shows the result: looks when a period
    // has passed since the last look.
    void frame();

    // Looks taken on the timer (rather than at a frame), for tests.
    int timedLooks() const noexcept { return timed; }

    static constexpr int watchMs = 1000;

private:
    void timerCallback() override;
    void lookNow();
    static double nowMs();

    const int period;
    std::function<void()> look;
    double lastLook = 0.0, lastFrame = -1.0e9;
    bool watching = false;
    int timed = 0;
};
} // namespace quorvane::appkit
