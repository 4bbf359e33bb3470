// The framework's X declarations: the display it uses and its X functions
// (it loads the X library itself, so we call through it). Kept to this file,
// as the X headers' names clash with ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/window/XEventWake.h"

namespace reverb::ui
{
XEventWake::XEventWake (juce::Component& componentToUse)
    : component (componentToUse), frames (&componentToUse, [this] { onFrame(); })
{
}

#if JUCE_LINUX || JUCE_BSD
void XEventWake::onFrame()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    // The queue's length without the display's lock, at every frame: only
    // this thread reads events, so what it sees is no older than its last read.
    if (display == nullptr || QLength (display) == 0)
        return;
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what the queue already holds: this reads nothing from the display.
    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return;

    static const Atom wake = x.xInternAtom (display, "TARNWICK_REVERB_WAKE", False);
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = (::Window)(juce::pointer_sized_uint)peer->getNativeHandle();
    message.xclient.message_type = wake;
    message.xclient.format = 32;
    // With no event mask it goes to the window's maker: back to us.
    x.xSendEvent (display, message.xclient.window, False, NoEventMask, &message);
    x.xFlush (display);
}
#else
void XEventWake::onFrame() {}
#endif
} // namespace reverb::ui
