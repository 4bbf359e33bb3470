#pragma once

// GUI tests on the virtual display: a window on the desktop, a message loop
// to pump, and mouse events handed to the window's peer in process, so that
// they take the framework's whole road (hit tests, drags, drag and drop).

#include "support/BareDisplay.h"
#include "support/CheckerTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::test
{

class TestWindow : public juce::Component
{
public:
    TestWindow (int width, int height, juce::Colour fill = juce::Colour (0xFF202030)) : background (fill)
    {
        setOpaque (true);
        setBounds (40, 40, width, height);
        addToDesktop (0);
        setVisible (true);
        pumpFor (150); // the server maps the window and reports its place
    }

    ~TestWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (background); }

    juce::Colour background;
};

// A mouse that speaks to one window's peer.
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& window) : target (window) {}

    // Positions are in the local space of `of`.
    juce::Point<float> at (juce::Component& of, juce::Point<float> local) const
    {
        return target.getLocalPoint (&of, local);
    }
    juce::Point<float> centreOf (juce::Component& c) const { return at (c, c.getLocalBounds().toFloat().getCentre()); }

    void move (juce::Point<float> p) { send (p, juce::ModifierKeys()); }
    void down (juce::Point<float> p, bool right = false)
    {
        buttons = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        send (p, juce::ModifierKeys (buttons));
    }
    void drag (juce::Point<float> p) { send (p, juce::ModifierKeys (buttons)); }
    void up (juce::Point<float> p)
    {
        buttons = 0;
        send (p, juce::ModifierKeys());
    }
    void click (juce::Point<float> p, bool right = false)
    {
        move (p);
        down (p, right);
        up (p);
    }

    // A press, a drag in steps to the end point, and the release there.
    void dragTo (juce::Point<float> from, juce::Point<float> to, int steps = 8)
    {
        move (from);
        down (from);
        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)));
        up (to);
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        // Far apart in time, so that no two clicks count as a double click.
        time += 1000;
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        // The framework asks the server where the pointer is (hover, button
        // over-states): the server's pointer goes there too.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (peer->localToGlobal (p));
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
    }

    juce::Component& target;
    int buttons = 0;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A display for this test program alone, so that its pointer moves and
// windows meet no other test's; set up before the framework starts.
struct OwnDisplay
{
    OwnDisplay()
    {
        if (! test_support::useDisplayOfItsOwn())
            ADD_FAILURE() << "no virtual display could be started";
        test_support::prepareBareDisplay();
    }
};

class DesktopTest : public testing::Test
{
protected:
    OwnDisplay display;
    juce::ScopedJuceInitialiser_GUI juceInit;
};

// Writes a snapshot where the build keeps test output, for a person to look at.
inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto buildDir = juce::SystemStats::getEnvironmentVariable ("TARNWICK_BUILD_DIR", {});
    const auto folder = buildDir.isNotEmpty() ? juce::File (buildDir).getChildFile ("screenshots")
                                              : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

} // namespace tarnwick::test
