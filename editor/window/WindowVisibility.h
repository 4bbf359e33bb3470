#pragma once

// Whether the editor's window can be seen at all. The framework paints on
// while its window is unmapped, minimised or covered by another window; the
// display server says when that is the case with map and visibility events,
// which the framework does not listen for. This class listens for them on a
// display connection of its own: on the editor's native window (whether it
// is a desktop window or embedded in a host's) and on the windows that hold
// it, so that a host's window being minimised counts too. Without X11 the
// window always counts as shown. Message thread only.

#include <functional>
#include <memory>

namespace reverb::ui
{
class WindowVisibility
{
public:
    // Called on the message thread whenever the window comes into view or
    // goes out of it.
    explicit WindowVisibility (std::function<void (bool shown)> changed);
    ~WindowVisibility();

    // Follows this native window from now on (0 for none); cheap when it is
    // the one already followed.
    void follow (void* nativeWindow);

    // False only while the followed window is known to be out of view.
    bool isShown() const noexcept;

    class Connection;

private:
    std::unique_ptr<Connection> connection;
    std::function<void (bool)> onChange;
};
} // namespace reverb::ui
