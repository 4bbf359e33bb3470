// The editor's refresh while its window is out of view: another client of
// the display hides the window as a window manager does when it is
// minimised, or lays a window of its own over it.

#include "EditorRig.h"
#include "support/XInput.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
// Another client of the display.
class Onlooker
{
public:
    Onlooker() : display (XOpenDisplay (nullptr)) {}
    ~Onlooker()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Onlooker (const Onlooker&) = delete;

    bool isOpen() const { return display != nullptr; }

    void unmap (unsigned long window) { sync (XUnmapWindow (display, window)); }
    void map (unsigned long window) { sync (XMapWindow (display, window)); }

    void cover (const juce::Rectangle<int>& area)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        covering = XCreateWindow (display, DefaultRootWindow (display), area.getX() - 10, area.getY() - 10,
                                  (unsigned)area.getWidth() + 20, (unsigned)area.getHeight() + 20, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        sync (XMapRaised (display, covering));
    }

    // Covers only part of it: the window can still be seen.
    void coverPart (const juce::Rectangle<int>& area) { cover (area.withWidth (area.getWidth() / 2)); }

    void uncover()
    {
        if (covering != 0)
            sync (XDestroyWindow (display, covering));
        covering = 0;
    }

private:
    void sync (int) { XSync (display, False); }

    Display* display = nullptr;
    Window covering = 0;
};

// Whether a refresh takes the meters' next frame within the time given.
bool refreshRuns (reverb::ReverbProcessor& processor, int milliseconds)
{
    processor.meters.published.store (1);
    return rig::pumpUntil ([&] { return processor.meters.published.load() == 0; }, milliseconds);
}
} // namespace

TEST (EditorVisibility, TheRefreshStopsWhileTheWindowIsOutOfViewAndResumesAtOnceWhenItShows)
{
    rig::Editor e;
    Onlooker onlooker;
    ASSERT_TRUE (onlooker.isOpen());
    ASSERT_TRUE (refreshRuns (e.processor(), 2000)) << "the window shows: the refresh runs";
    const auto window = (unsigned long)(juce::pointer_sized_uint)e.window.getWindowHandle();
    const auto area = e.window.getScreenBounds();

    struct Case
    {
        const char* what;
        std::function<void()> hide, show;
        bool stops;
    };
    const Case cases[] = {
        { "unmapped (minimised)", [&] { onlooker.unmap (window); }, [&] { onlooker.map (window); }, true },
        { "covered by another window", [&] { onlooker.cover (area); }, [&] { onlooker.uncover(); }, true },
        { "half covered", [&] { onlooker.coverPart (area); }, [&] { onlooker.uncover(); }, false },
    };
    for (const auto& c : cases)
    {
        c.hide();
        testing_support::pumpMessages (300); // the display server's events arrive
        EXPECT_EQ (refreshRuns (e.processor(), 400), ! c.stops) << c.what;
        c.show();
        EXPECT_TRUE (refreshRuns (e.processor(), 150)) << c.what << ": shown again, the refresh picks up at once";
    }
}

// The refresh rides on the window's frames, every second one at 60 Hz:
// still about thirty refreshes a second, each taking the meters' frame.
TEST (EditorVisibility, TheRefreshRunsAboutThirtyTimesASecond)
{
    rig::Editor e;
    ASSERT_TRUE (refreshRuns (e.processor(), 2000));
    int refreshes = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end && refreshRuns (e.processor(), 500))
        ++refreshes;
    EXPECT_GE (refreshes, 40);
    EXPECT_LE (refreshes, 70);
}

// The workspace's ten looks a second at the parameters ride on the window's
// frames, which come in view and out of it alike, rather than on a timer
// that would wake the message thread ten times more; a host's move still
// settles into a step. Once the editor closes, its own timer takes over.
TEST (EditorVisibility, TheWorkspaceLooksAtTheWindowsFramesInViewAndOutOfIt)
{
    rig::Editor e;
    Onlooker onlooker;
    ASSERT_TRUE (onlooker.isOpen());
    ASSERT_TRUE (refreshRuns (e.processor(), 2000));
    auto& workspace = e.processor().workspace;
    const auto window = (unsigned long)(juce::pointer_sized_uint)e.window.getWindowHandle();
    auto* predelay = e.processor().parameters.getParameter ("predelay");

    struct Case
    {
        const char* what;
        std::function<void()> hide, show;
    };
    const Case cases[] = {
        { "in view", [] {}, [] {} },
        { "unmapped (minimised)", [&] { onlooker.unmap (window); }, [&] { onlooker.map (window); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.hide();
        testing_support::pumpMessages (300);
        const int timed = workspace.timedTicks();
        const auto steps = workspace.history.activeHistory().undo.size();
        predelay->setValueNotifyingHost (predelay->getValue() < 0.5f ? 0.8f : 0.2f);
        EXPECT_TRUE (rig::pumpUntil ([&] { return workspace.history.activeHistory().undo.size() > steps; }, 1500))
            << "the move settled into a step";
        testing_support::pumpMessages (500);
        EXPECT_EQ (workspace.timedTicks(), timed) << "the workspace's own timer looked";
        c.show();
    }

    e.window.removeChildComponent (e.editor.get());
    e.editor.reset();
    const int timed = workspace.timedTicks();
    testing_support::pumpMessages (1500);
    EXPECT_GE (workspace.timedTicks() - timed, 3) << "nothing looks once the editor is closed";
}

// Out of view no tip can be seen: the tooltip window, which asks the display
// server where the pointer is, goes with the refresh, and comes back with it
// under a pointer that rests over the editor.
TEST (EditorVisibility, TheTooltipWindowGoesWhileTheWindowIsOutOfView)
{
    rig::Editor e;
    Onlooker onlooker;
    test_support::XInput input;
    ASSERT_TRUE (onlooker.isOpen() && input.ready());
    const auto over = e.editor->gear.getScreenBounds().getCentre();
    input.moveTo (over.x, over.y);
    input.flush();
    const auto tipWindows = [&] { return e.editor->tipLayer.getNumChildComponents(); };
    ASSERT_TRUE (rig::pumpUntil ([&] { return tipWindows() > 0; }, 1000));

    const auto window = (unsigned long)(juce::pointer_sized_uint)e.window.getWindowHandle();
    onlooker.unmap (window);
    EXPECT_TRUE (rig::pumpUntil ([&] { return tipWindows() == 0; }, 1000)) << "unmapped";
    onlooker.map (window);
    EXPECT_TRUE (rig::pumpUntil ([&] { return tipWindows() > 0; }, 1000)) << "shown again, under the pointer";
}

namespace
{
// Lies over the whole editor and counts how often any part of it is painted.
class PaintCounter : public juce::Component
{
public:
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override
    {
        ++paints;
        painted = painted.getUnion (g.getClipBounds());
    }
    int paints = 0;
    juce::Rectangle<int> painted;
};

} // namespace

TEST (EditorVisibility, SilenceThatChangesNothingOnScreenPaintsNothing)
{
    rig::Editor e;
    auto& processor = e.processor();
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    // Everything above the footer, whose DSP load readout shows the real
    // cost of processing silence and so may change.
    PaintCounter counter;
    e.window.addAndMakeVisible (counter);
    const auto footer = e.window.getLocalArea (&e.editor->footer, e.editor->footer.getLocalBounds());
    counter.setBounds (e.editor->getBounds().withBottom (footer.getY()));

    // The decay display's data first, then the meters' first frames.
    for (int i = 0; i < 400 && ! processor.decayProbe.isReady(); ++i)
        rig::play (processor, 0.05, 0.0f);
    rig::play (processor, 1.5, 0.0f);
    counter.paints = 0;
    rig::play (processor, 1.0, 0.0f);
    EXPECT_EQ (counter.paints, 0) << "nothing on screen changes; painted " << counter.painted.toString();

    rig::play (processor, 0.5, 0.3f);
    EXPECT_GT (counter.paints, 10) << "noise: spectra and meters move";
    processor.releaseResources();
}
