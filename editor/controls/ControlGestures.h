#pragma once

// The gesture rules every control of the editor shares: Shift makes a drag
// ten times finer without moving the value, one wheel notch moves 0.02 of
// the range (0.002 with Shift), and a drag from press to release and a typed
// value are each applied as one gesture.

#include "editor/shared/ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb::ui
{
// Where a vertical drag started; upward raises the value.
struct DragAnchor
{
    float startValue = 0.0f;
    float startY = 0.0f;
    bool fine = false;

    void set (float value, float y, bool fineNow);

    // The value for the mouse at y, clamped to 0..span, where travel pixels
    // cover the span. A change of Shift first anchors at (current, y), so
    // only the speed changes.
    float follow (float current, float y, bool shift, float travel, float span);
};

// A vertical drag over a handle's whole range as one gesture, from the press
// to the release.
class HandleDrag
{
public:
    // Opens the gesture, anchored at the mouse.
    void start (params::Handle& handle, const juce::MouseEvent& e);

    // Follows the mouse, travel pixels for the whole range; false when no
    // drag is under way.
    bool follow (params::Handle& handle, const juce::MouseEvent& e, float travel);

    // Closes the gesture; false when no drag was under way.
    bool end (params::Handle& handle);

    // Drops the drag without closing the gesture, for a handle that is
    // replaced and closes its own.
    void forget() noexcept { dragging = false; }

    bool isDragging() const noexcept { return dragging; }

private:
    DragAnchor anchor;
    bool dragging = false;
};

// One wheel notch on the handle's parameter as one gesture; a purely
// horizontal turn does nothing.
void wheelNudge (params::Handle& handle, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

// A typed text through the parameter's own parser, as one gesture; an empty
// text, one without a number (unless the parser knows it as a word, such as
// "off") and one that gives no finite value change nothing.
void applyTypedText (params::Handle& handle, const juce::String& text);

} // namespace reverb::ui
