#include "deliverables/clap/ParentWatch.h"

#include "deliverables/XErrorGuard.h"

// The framework's X declarations: its windowing and its table of Xlib's functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb::clap
{
ParentWatch::ParentWatch (unsigned long parentWindow, std::function<void()> callback)
    : parent (parentWindow), onDestroyed (std::move (callback))
{
    xerrors::guard();
    auto* x = juce::X11Symbols::getInstance();
    display = x->xOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    // A window that is already gone answers with an error, which is ours.
    xerrors::own (display);
    x->xSelectInput (display, parent, StructureNotifyMask);
    XWindowAttributes attributes {};
    exists = x->xGetWindowAttributes (display, parent, &attributes) != 0;

    fd = x->xConnectionNumber (display);
    juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { readEvents(); });
}

ParentWatch::~ParentWatch()
{
    if (display == nullptr)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    juce::X11Symbols::getInstance()->xCloseDisplay (display);
    xerrors::disown (display);
}

void ParentWatch::readEvents()
{
    auto* x = juce::X11Symbols::getInstance();
    bool destroyed = false;
    while (x->xPending (display) > 0)
    {
        XEvent event {};
        x->xNextEvent (display, &event);
        destroyed = destroyed || (event.type == DestroyNotify && event.xdestroywindow.window == parent);
    }

    if (destroyed && exists)
    {
        exists = false;
        // The owner may end the watch from inside the call.
        if (const auto call = onDestroyed)
            call();
    }
}
} // namespace reverb::clap
