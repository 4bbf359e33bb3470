#pragma once

// Hands the framework the X events it has read but left waiting. The
// framework handles the display's events only when its connection has new
// bytes to read; whatever it read meanwhile while asking the display
// something outside that handler (who has the focus, whether a picture has
// been drawn) waits in the connection's queue until the next byte comes,
// which can be seconds later, or the user's next key. While events wait,
// this sends the window a message of no meaning, whose arrival lets the
// framework handle them all. It looks at every frame of the window, when the
// framework's own frame timer wakes the message thread anyway: a timer of its
// own would wake an idle program fifty times a second more.

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb
{
class XEventWake
{
public:
    // For the events of that window's display, while it is on the screen.
    explicit XEventWake (juce::Component& window);

private:
    void onFrame();

    juce::Component& window;
    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE (XEventWake)
};
} // namespace reverb
