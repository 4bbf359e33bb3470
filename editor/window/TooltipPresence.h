#pragma once

// The framework's tooltip window polls where the pointer is about eighteen
// times a second (its own timer and the desktop's mouse timer that it
// starts), asking the display server each time, wherever the pointer is.
// Here it exists only while the pointer is over the watched component: the
// display server's enter and leave events bring it and take it away (and
// so does the window going out of view), and a tip still shows as the
// framework shows it. A pointer that rests where there is no tip to show
// lets it go too, until the pointer moves again. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::ui
{
class TooltipPresence : private juce::MouseListener, private juce::AsyncUpdater, private juce::Timer
{
public:
    // Tips go on the layer, drawn by the look, after the delay.
    TooltipPresence (juce::Component& watched, juce::Component& layer, juce::LookAndFeel& look, int delayMs);
    ~TooltipPresence() override;
    TooltipPresence (const TooltipPresence&) = delete;

    // The tooltip window, created when there is none.
    juce::TooltipWindow& window();
    // The tooltip window while there is one.
    juce::TooltipWindow* current() const noexcept { return tips.get(); }

    // The window went out of view: the display server may not say that the
    // pointer left it, and no tip can be seen anyway.
    void hidden() { drop(); }
    // Back in view: a pointer that rests over it gets its tips, as before.
    void shown();

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override { stirred(); }
    void mouseUp (const juce::MouseEvent&) override { stirred(); }
    void mouseDrag (const juce::MouseEvent&) override { stirred(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { stirred(); }
    void handleAsyncUpdate() override;
    void timerCallback() override;
    // The pointer did something over the component: the window, and a new wait for rest.
    void stirred();
    bool pointerInside (const juce::MouseInputSource& source) const;
    void drop();

    juce::Component& watched;
    juce::Component& layer;
    juce::LookAndFeel& look;
    int delay;
    // How long a pointer rests, past the tip's own delay, before the window goes.
    static constexpr int restMs = 1000;
    std::unique_ptr<juce::TooltipWindow> tips;
};
} // namespace reverb::ui
