#pragma once

#include "deliverables/clap/ClapAbi.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace reverb::clap
{
// Runs the framework's message loop on the host's main thread. The framework's
// file descriptors (its message queue, the display connection) go to the
// host's fd support, which then wakes the loop only when there is work; a
// host without it pumps on a timer, and a host that offers neither is asked
// for main-thread callbacks at a steady rate instead.
// Every call except requestPumpFromAnyThread belongs to the main thread.
class HostEventLoop final : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit HostEventLoop (const clap_host& host);
    ~HostEventLoop() override;

    void attach(); // after the plug-in's init, once the host's extensions may be queried
    void detach();

    void onTimer (clap_id timer);
    void onFd (int fd, uint32_t flags);
    void onMainThread();

    // Dispatches what is pending now, bounded so that a busy queue cannot hold
    // the host's main thread.
    static void pump();

private:
    void fdCallbacksChanged() override;
    void syncFds();
    void startCallbackNudger();
    void stopCallbackNudger();

    const clap_host& host;
    const clap_host_timer_support* timers = nullptr;
    const clap_host_posix_fd_support* fdSupport = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> registeredFds;
    std::atomic<bool> fdsChanged { false };
    bool attached = false;

    // Without timer or fd support: a thread that asks for main-thread callbacks.
    std::mutex nudgeLock;
    std::condition_variable nudgeWake;
    bool nudging = false;
    std::thread nudger;
};
} // namespace reverb::clap
