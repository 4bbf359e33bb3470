#pragma once

#include <functional>

typedef struct _XDisplay Display;

namespace reverb::clap
{
// Tells when the host's window that holds the editor is destroyed. The
// editor's own window dies with it, but the framework ignores that and would
// go on drawing into it; a connection of the watch's own follows the
// parent's structure events. The call comes from the message loop, once.
// Main thread only.
class ParentWatch
{
public:
    ParentWatch (unsigned long parentWindow, std::function<void()> onDestroyed);
    ~ParentWatch();
    ParentWatch (const ParentWatch&) = delete;
    ParentWatch& operator= (const ParentWatch&) = delete;

    // False when the window did not exist when the watch began.
    bool parentExists() const noexcept { return exists; }

private:
    void readEvents();

    Display* display = nullptr;
    unsigned long parent;
    std::function<void()> onDestroyed;
    bool exists = true;
    int fd = -1;
};
} // namespace reverb::clap
