// The framework's X11 declarations are only visible with this set.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/window/WindowVisibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace reverb::ui
{
#if JUCE_LINUX || JUCE_BSD

namespace
{
juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

// The windows followed here may belong to a host, which may destroy them at
// any moment: an error about them is expected. While our requests run, their
// errors are caught; every other error goes on to the handler that was set
// (inside a host, the default one would end the host).
class ErrorTrap
{
public:
    explicit ErrorTrap (::Display* d) : display (d)
    {
        trapped = d;
        failed = false;
        previous = x11().xSetErrorHandler (&onError);
    }

    ~ErrorTrap()
    {
        x11().xSync (display, False);
        x11().xSetErrorHandler (previous);
        trapped = nullptr;
    }

    ErrorTrap (const ErrorTrap&) = delete;

    bool anyError() const
    {
        x11().xSync (display, False);
        return failed;
    }

private:
    static int onError (::Display* d, XErrorEvent* e)
    {
        if (d == trapped)
        {
            failed = true;
            return 0;
        }
        return previous != nullptr ? previous (d, e) : 0;
    }

    static inline ::Display* trapped = nullptr;
    static inline XErrorHandler previous = nullptr;
    static inline bool failed = false;
    ::Display* display;
};
} // namespace

class WindowVisibility::Connection
{
public:
    explicit Connection (std::function<void()> whenChanged) : changed (std::move (whenChanged))
    {
        auto* framework = juce::XWindowSystem::getInstanceWithoutCreating();
        if (framework == nullptr || framework->getDisplay() == nullptr)
            return;
        display = x11().xOpenDisplay (DisplayString (framework->getDisplay()));
        if (display == nullptr)
            return;
        root = DefaultRootWindow (display);
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });
    }

    ~Connection()
    {
        if (display == nullptr)
            return;
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        forget (chain);
        x11().xCloseDisplay (display);
    }

    Connection (const Connection&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    void follow (::Window w)
    {
        if (w == window)
            return;
        window = w;
        obscured = false;
        selectChain();
        viewable = isViewable();
        readEvents();
        evaluate();
    }

    bool shown = true;

private:
    // Listens for the window's visibility and, on it and every window that
    // holds it below the root, for being mapped, unmapped and reparented.
    void selectChain()
    {
        std::vector<::Window> next;
        {
            const ErrorTrap trap (display);
            for (::Window at = window; at != 0 && at != root && next.size() < 64;)
            {
                next.push_back (at);
                x11().xSelectInput (display, at,
                                    at == window ? (VisibilityChangeMask | StructureNotifyMask) : StructureNotifyMask);
                ::Window rootOfIt = 0, parent = 0, *children = nullptr;
                unsigned count = 0;
                if (x11().xQueryTree (display, at, &rootOfIt, &parent, &children, &count) == 0)
                    break;
                if (children != nullptr)
                    x11().xFree (children);
                at = parent;
            }
        }
        std::vector<::Window> left;
        for (auto w : chain)
            if (std::find (next.begin(), next.end(), w) == next.end())
                left.push_back (w);
        forget (left);
        chain = std::move (next);
    }

    void forget (const std::vector<::Window>& windows)
    {
        if (windows.empty())
            return;
        const ErrorTrap trap (display);
        for (auto w : windows)
            x11().xSelectInput (display, w, NoEventMask);
    }

    bool isViewable()
    {
        if (window == 0)
            return true;
        XWindowAttributes attributes {};
        const ErrorTrap trap (display);
        const bool known = x11().xGetWindowAttributes (display, window, &attributes) != 0;
        // A window that is gone is not ours to judge: its owner is closing.
        return trap.anyError() || ! known || attributes.map_state == IsViewable;
    }

    void readEvents()
    {
        bool structure = false, reparented = false;
        while (x11().xPending (display) > 0)
        {
            XEvent event {};
            x11().xNextEvent (display, &event);
            switch (event.type)
            {
                case VisibilityNotify:
                    if (event.xvisibility.window == window)
                        obscured = event.xvisibility.state == VisibilityFullyObscured;
                    break;
                case MapNotify:
                case UnmapNotify: structure = true; break;
                case ReparentNotify:
                case DestroyNotify: reparented = true; break;
                default: break;
            }
        }
        if (reparented && window != 0)
            selectChain();
        if (structure || reparented)
            viewable = isViewable();
        evaluate();
    }

    void evaluate()
    {
        const bool now = window == 0 || (viewable && ! obscured);
        if (now == shown)
            return;
        shown = now;
        if (changed)
            changed();
    }

    ::Display* display = nullptr;
    ::Window root = 0, window = 0;
    std::vector<::Window> chain;
    bool obscured = false, viewable = true;
    std::function<void()> changed;
};

WindowVisibility::WindowVisibility (std::function<void (bool)> whenChanged) : onChange (std::move (whenChanged)) {}

WindowVisibility::~WindowVisibility() = default;

void WindowVisibility::follow (void* nativeWindow)
{
    const auto w = (::Window) (juce::pointer_sized_uint)nativeWindow;
    if (connection == nullptr)
    {
        if (w == 0)
            return;
        connection = std::make_unique<Connection> ([this] {
            if (onChange)
                onChange (isShown());
        });
    }
    if (connection->isOpen())
        connection->follow (w);
}

bool WindowVisibility::isShown() const noexcept { return connection == nullptr || connection->shown; }

#else

class WindowVisibility::Connection
{};

WindowVisibility::WindowVisibility (std::function<void (bool)> whenChanged) : onChange (std::move (whenChanged)) {}
WindowVisibility::~WindowVisibility() = default;
void WindowVisibility::follow (void*) {}
bool WindowVisibility::isShown() const noexcept { return true; }

#endif
} // namespace reverb::ui
