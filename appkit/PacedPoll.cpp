#include "appkit/PacedPoll.h"

namespace quorvane::appkit
{
namespace
{
// Frames come at 60 Hz or more; a look may come this much before its period
// so that one at 100 ms lands on the frame nearest to it, not the next.
constexpr double earlyMs = 6.0;
} // namespace

PacedPoll::PacedPoll (int periodMs, std::function<void()> lookToTake) : period (periodMs), look (std::move (lookToTake))
{
    lastLook = nowMs();
    startTimer (period);
}

PacedPoll::~PacedPoll() { stopTimer(); }

double PacedPoll::nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

void PacedPoll::frame()
{
    const double now = nowMs();
    lastFrame = now;
    if (! watching)
    {
        watching = true;
        startTimer (watchMs);
    }
    if (now - lastLook >= (double)period - earlyMs)
        lookNow();
}

void PacedPoll::timerCallback()
{
    if (watching && nowMs() - lastFrame < 2.0 * (double)period)
        return;
    if (watching)
    {
        watching = false;
        startTimer (period);
    }
    ++timed;
    lookNow();
}

void PacedPoll::lookNow()
{
    lastLook = nowMs();
    look();
}
} // namespace quorvane::appkit
