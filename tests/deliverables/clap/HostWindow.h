#pragma once

// The test host's own X11 window, into which a plug-in embeds its editor,
// and what a user would see of it: the window as the server shows it,
// children included.

#include "support/WindowCapture.h"

#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace testhost
{
using test_support::Picture;

class HostWindow
{
public:
    // A mapped top-level window of that size on the current display.
    HostWindow (int width, int height);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;

    unsigned long id() const noexcept { return window; }
    bool isOpen() const noexcept { return display != nullptr; }
    // The host's own connection to the display.
    Display* connection() const noexcept { return display; }

    // Destroys the window (and whatever is embedded in it) at once.
    void destroy();

    void resize (int width, int height);
    int width() const;
    int height() const;

    // Child windows of this window, mapped or not; sizes of the mapped ones.
    int childCount() const;
    std::vector<std::pair<int, int>> mappedChildSizes() const;

    Picture capture() const;

private:
    Display* display = nullptr;
    unsigned long window = 0;
};
} // namespace testhost
