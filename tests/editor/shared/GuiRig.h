#pragma once

// Widgets in a real window on the virtual display, driven by mouse events
// handed to the window's peer as the platform layer hands them over, so that
// hit testing, drags and double-click detection are the framework's own.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace gui
{
// A plain window that holds the widgets under test at fixed positions.
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (juce::Rectangle<int> screenBounds, juce::Colour background = juce::Colour (0xFF101019))
        : fill (background)
    {
        setOpaque (true);
        setBounds (screenBounds);
        addToDesktop (0);
        setVisible (true);
    }

    ~TestWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (fill); }

    juce::Image snapshot() { return createComponentSnapshot (getLocalBounds(), true, 1.0f); }

private:
    juce::Colour fill;
};

// One mouse, its buttons and its keyboard modifiers.
class Pointer
{
public:
    explicit Pointer (juce::Component& target) : component (target) {}
    ~Pointer() { juce::ModifierKeys::currentModifiers = {}; }

    // Keyboard modifiers (shift, alt, ...) for the next events.
    void hold (int modifierFlags) { keys = modifierFlags; }

    void move (juce::Point<float> p) { send (p, 0); }
    void down (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void drag (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void up (juce::Point<float> p) { send (p, 0); }

    void click (juce::Point<float> p)
    {
        down (p);
        up (p);
        pause();
    }

    void doubleClick (juce::Point<float> p)
    {
        down (p);
        up (p);
        down (p);
        up (p);
        pause();
    }

    void dragBy (juce::Point<float> from, juce::Point<float> by)
    {
        down (from);
        drag (from + by);
        up (from + by);
        pause();
    }

    void wheel (juce::Point<float> p, float deltaX, float deltaY, bool reversed = false)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = deltaX;
        wheel.deltaY = deltaY;
        wheel.isReversed = reversed;
        prepare();
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (p), tick(), wheel);
    }

    // Lets the double-click window pass, so the next click starts afresh.
    void pause() { time += 1000; }

private:
    juce::ComponentPeer& peer() const
    {
        auto* p = component.getPeer();
        jassert (p != nullptr);
        return *p;
    }

    juce::Point<float> inPeer (juce::Point<float> local) const
    {
        return peer().getComponent().getLocalPoint (&component, local);
    }

    void prepare()
    {
        // The framework's one mouse outlives the tests: a button an earlier
        // test left down would turn this test's first press into a drag.
        if (fresh)
        {
            fresh = false;
            juce::ModifierKeys::currentModifiers = {};
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -1000.0f, -1000.0f }, {},
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, tick());
        }
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (keys);
    }

    juce::int64 tick() { return time += 20; }

    void send (juce::Point<float> p, int buttons)
    {
        prepare();
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (p),
                                 juce::ModifierKeys (keys | buttons), juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, tick());
    }

    juce::Component& component;
    int keys = 0;
    bool fresh = true;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// An event handed straight to a widget's handler, for a widget the mouse
// cannot reach (one without size).
inline juce::MouseEvent directEvent (juce::Component& c, juce::Point<float> p, int modifierFlags = 0)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             p,
             juce::ModifierKeys (modifierFlags),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             p,
             now,
             1,
             false };
}

// The inline text field a widget holds while the user types, if any.
inline juce::TextEditor* typerOf (juce::Component& c)
{
    for (auto* child : c.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
    return nullptr;
}

inline void press (juce::TextEditor& editor, int keyCode) { editor.keyPressed (juce::KeyPress (keyCode)); }

// Writes the picture to screenshots/ in the build folder (the temporary
// folder when the tests run outside the build).
inline bool saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const char* build = std::getenv ("TARNWICK_BUILD_DIR");
    auto folder = build != nullptr ? juce::File (build).getChildFile ("screenshots")
                                   : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.createDirectory();
    auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace gui
