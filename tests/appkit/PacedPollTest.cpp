// A paced look rides on a window's frames while they come, and on a timer
// of its own before and after.

#include "DesktopSupport.h"

#include "appkit/PacedPoll.h"

using namespace quorvane::appkit;
using namespace tarnwick::test;

namespace
{
// A window whose frames the poll is given.
struct FramedWindow : TestWindow
{
    explicit FramedWindow (PacedPoll& poll) : TestWindow (120, 80), frames (this, [&poll] { poll.frame(); }) {}
    juce::VBlankAttachment frames;
};

using PacedPollTest = DesktopTest;
} // namespace

TEST_F (PacedPollTest, LooksAtItsPeriodOnFramesWhileTheyComeAndOnItsTimerOtherwise)
{
    int looks = 0;
    PacedPoll poll (100, [&] { ++looks; });
    std::unique_ptr<FramedWindow> window;

    struct Step
    {
        const char* what;
        bool framed;
        int ms, fewest, most; // looks in that time
        int timedMost;        // of which on the timer
    };
    const Step steps[] = {
        { "no window yet", false, 1000, 8, 11, 11 },
        { "a window's frames", true, 1500, 13, 16, 1 },
        { "its frames went with it", false, 2000, 10, 20, 20 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        if (s.framed)
            window = std::make_unique<FramedWindow> (poll);
        else
            window.reset();
        looks = 0;
        const int timed = poll.timedLooks();
        pumpFor (s.ms);
        EXPECT_GE (looks, s.fewest);
        EXPECT_LE (looks, s.most);
        EXPECT_LE (poll.timedLooks() - timed, s.timedMost);
    }

    // Once the watch has seen the frames stop, the timer keeps the period.
    looks = 0;
    pumpFor (1000);
    EXPECT_GE (looks, 8);
    EXPECT_LE (looks, 11);
}
