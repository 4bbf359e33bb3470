#include "deliverables/standalone/TerminationSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace reverb
{
namespace
{
// Read by the handler: a lock-free atomic is safe in a signal handler.
std::atomic<int> writeEnd { -1 };

void handleTermination (int)
{
    const int kept = errno;
    if (const int fd = writeEnd.load(); fd >= 0)
    {
        // A full pipe already holds a request.
        [[maybe_unused]] const auto written = ::write (fd, "t", 1);
    }
    errno = kept;
}
} // namespace

TerminationSignal::TerminationSignal (std::function<void()> onSignal) : callback (std::move (onSignal))
{
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) {
        char bytes[16];
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {}
        if (callback)
            callback();
    });

    struct sigaction action
    {};
    action.sa_handler = handleTermination;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previous);
}

TerminationSignal::~TerminationSignal()
{
    if (readEnd < 0)
        return;
    ::sigaction (SIGTERM, &previous, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (writeEnd.exchange (-1));
    ::close (readEnd);
}
} // namespace reverb
