#include "editor/window/TooltipPresence.h"

namespace reverb::ui
{
TooltipPresence::TooltipPresence (juce::Component& w, juce::Component& l, juce::LookAndFeel& lf, int delayMs)
    : watched (w), layer (l), look (lf), delay (delayMs)
{
    watched.addMouseListener (this, true);
}

TooltipPresence::~TooltipPresence()
{
    stopTimer();
    cancelPendingUpdate();
    watched.removeMouseListener (this);
    drop();
}

juce::TooltipWindow& TooltipPresence::window()
{
    if (tips == nullptr)
    {
        tips = std::make_unique<juce::TooltipWindow> (&layer, delay);
        tips->setLookAndFeel (&look);
    }
    return *tips;
}

void TooltipPresence::shown()
{
    const auto pointer = juce::Desktop::getMousePosition();
    if (watched.isShowing() && watched.getScreenBounds().contains (pointer))
        stirred();
}

void TooltipPresence::mouseEnter (const juce::MouseEvent&) { stirred(); }

void TooltipPresence::mouseMove (const juce::MouseEvent&) { stirred(); }

void TooltipPresence::stirred()
{
    window();
    startTimer (delay + restMs);
}

// At rest: a tip that shows stays while the pointer rests; with none there
// is nothing to wait for until the pointer moves.
void TooltipPresence::timerCallback()
{
    if (tips == nullptr || ! tips->isVisible())
    {
        stopTimer();
        drop();
    }
}

// The component under the pointer is already the next one when the last
// one hears of the exit: a move from one child to another keeps the window.
void TooltipPresence::mouseExit (const juce::MouseEvent& e)
{
    if (tips != nullptr && ! pointerInside (e.source))
        triggerAsyncUpdate(); // not from inside the event that the window may still be told of
}

void TooltipPresence::handleAsyncUpdate()
{
    if (! pointerInside (juce::Desktop::getInstance().getMainMouseSource()))
        drop();
}

bool TooltipPresence::pointerInside (const juce::MouseInputSource& source) const
{
    auto* under = source.getComponentUnderMouse();
    return under != nullptr && (under == &watched || watched.isParentOf (under));
}

void TooltipPresence::drop()
{
    stopTimer();
    if (tips == nullptr)
        return;
    tips->setLookAndFeel (nullptr);
    tips = nullptr;
}
} // namespace reverb::ui
