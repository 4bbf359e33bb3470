#pragma once

// Ends a server a test started and reaps it. A display server can miss its
// SIGTERM (it arrives just before it goes to sleep, and it sleeps for minutes),
// so one that has not gone after a while gets the signal again, then SIGKILL.

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

namespace test_support
{
inline void stopChild (pid_t child)
{
    using namespace std::chrono_literals;
    if (child <= 0)
        return;
    for (const auto signal : { SIGTERM, SIGTERM, SIGKILL })
    {
        kill (child, signal);
        for (auto waited = 0ms; waited < 1000ms; waited += 10ms)
        {
            if (waitpid (child, nullptr, WNOHANG) != 0)
                return; // reaped, or not ours to wait for
            std::this_thread::sleep_for (10ms);
        }
    }
    waitpid (child, nullptr, 0);
}
} // namespace test_support
