#pragma once

// Hands the framework the X events it has read but left waiting. The
// framework handles the display's events only when its connection has new
// bytes to read; whatever it read meanwhile while asking the display
// something outside that handler (who has the focus, where the pointer is,
// whether a picture has been drawn) waits in the connection's queue until
// the next byte comes, which can be seconds later, or the user's next key.
// While events wait, this sends the window a message of no meaning, whose
// arrival lets the framework handle them all, whether its loop is the
// standalone program's or a host's. It looks at every frame of the window,
// when the framework's own frame timer wakes the message thread anyway: a
// timer of its own would wake an idle editor fifty times a second more.
// Without X11 it does nothing. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb::ui
{
class XEventWake
{
public:
    // For the events of the display that shows that component's window,
    // while it is on the screen (a desktop window or one a host embeds).
    explicit XEventWake (juce::Component& component);

private:
    void onFrame();

    juce::Component& component;
    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE (XEventWake)
};
} // namespace reverb::ui
