#pragma once

#include <functional>

#include <signal.h>

namespace reverb
{
// Turns SIGTERM, which a desktop session sends at logout, into a call on the
// message thread, so that the program quits as from its close button and
// keeps what it saves then. The handler only writes a byte to a pipe, which
// the message loop reads. One per process.
class TerminationSignal
{
public:
    explicit TerminationSignal (std::function<void()> onSignal);
    ~TerminationSignal();

    TerminationSignal (const TerminationSignal&) = delete;
    TerminationSignal& operator= (const TerminationSignal&) = delete;

private:
    std::function<void()> callback;
    int readEnd = -1;
    struct sigaction previous
    {};
};
} // namespace reverb
