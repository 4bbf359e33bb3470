#include "deliverables/clap/HostEventLoop.h"

#include <algorithm>
#include <chrono>

namespace juce
{
// The framework's own dispatch step (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace reverb::clap
{
namespace
{
constexpr uint32_t timerPeriodMs = 10;
constexpr int maxDispatchesPerPump = 256;
constexpr auto nudgeInterval = std::chrono::milliseconds (10);
} // namespace

HostEventLoop::HostEventLoop (const clap_host& h) : host (h) {}

HostEventLoop::~HostEventLoop() { detach(); }

void HostEventLoop::attach()
{
    if (attached)
        return;

    attached = true;

    if (host.get_extension != nullptr)
    {
        timers = static_cast<const clap_host_timer_support*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
        fdSupport =
            static_cast<const clap_host_posix_fd_support*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));
    }

    if (timers != nullptr && (timers->register_timer == nullptr || timers->unregister_timer == nullptr))
        timers = nullptr;

    if (fdSupport != nullptr && (fdSupport->register_fd == nullptr || fdSupport->unregister_fd == nullptr))
        fdSupport = nullptr;

    if (fdSupport != nullptr)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        syncFds();
    }

    // Every message and display event of the framework arrives on its
    // descriptors (display events read but left waiting are looked after at
    // each frame, see XEventWake): a host that watches them wakes the loop
    // when there is work, and a timer would only wake an idle editor a
    // hundred times a second more.
    if (fdSupport != nullptr && ! registeredFds.empty())
        timers = nullptr;

    if (timers != nullptr && ! timers->register_timer (&host, timerPeriodMs, &timerId))
    {
        timerId = CLAP_INVALID_ID;
        timers = nullptr;
    }

    if (timers == nullptr && (fdSupport == nullptr || registeredFds.empty()))
        startCallbackNudger();
}

void HostEventLoop::detach()
{
    if (! attached)
        return;

    attached = false;
    // The thread is joined before anything else is taken down, so it makes no more requests to the
    // host after this.
    stopCallbackNudger();

    if (timers != nullptr && timerId != CLAP_INVALID_ID)
        timers->unregister_timer (&host, timerId);

    timerId = CLAP_INVALID_ID;
    timers = nullptr;

    if (fdSupport != nullptr)
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

        for (auto fd : registeredFds)
            fdSupport->unregister_fd (&host, fd);
    }

    registeredFds.clear();
    fdSupport = nullptr;
}

void HostEventLoop::onTimer (clap_id timer)
{
    if (timer == timerId)
        onMainThread();
}

void HostEventLoop::onFd (int fd, uint32_t)
{
    if (fdsChanged.exchange (false))
        syncFds();

    // That descriptor's work only: the host tells of each one that is ready,
    // and a look at all of them here would cost a system call per wake-up.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void HostEventLoop::onMainThread()
{
    if (fdsChanged.exchange (false))
        syncFds();

    pump();
}

void HostEventLoop::pump()
{
    // Passing true makes the dispatch return when the queue is empty instead of waiting for a
    // message.
    for (int i = 0; i < maxDispatchesPerPump; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void HostEventLoop::fdCallbacksChanged()
{
    // The framework may add or remove descriptors on any thread; the host's
    // fd calls belong to the main thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        syncFds();
    else
    {
        // Set before the request, so the callback finds the flag already raised.
        fdsChanged = true;
        host.request_callback (&host);
    }
}

void HostEventLoop::syncFds()
{
    if (fdSupport == nullptr)
        return;

    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    // Both lists must be sorted for the binary searches; registeredFds stays so because it is
    // refilled in this order. With 5 and 9 registered and 5 and 12 wanted, 9 is unregistered, 5 is
    // kept and 12 is registered.
    std::sort (wanted.begin(), wanted.end());

    for (auto fd : registeredFds)
        if (! std::binary_search (wanted.begin(), wanted.end(), fd))
            fdSupport->unregister_fd (&host, fd);

    std::vector<int> now;

    for (auto fd : wanted)
    {
        const bool known = std::binary_search (registeredFds.begin(), registeredFds.end(), fd);

        // A descriptor the host refuses is left out of the list, so the next sync tries it again.
        if (known || fdSupport->register_fd (&host, fd, CLAP_POSIX_FD_READ))
            now.push_back (fd);
    }

    registeredFds = std::move (now);
}

void HostEventLoop::startCallbackNudger()
{
    if (host.request_callback == nullptr)
        return;

    nudging = true;
    nudger = std::thread ([this] {
        std::unique_lock<std::mutex> lock (nudgeLock);

        while (nudging)
        {
            host.request_callback (&host);
            // The predicate ends the wait early once nudging is cleared, so stopping need not sit
            // out the interval.
            nudgeWake.wait_for (lock, nudgeInterval, [this] { return ! nudging; });
        }
    });
}

void HostEventLoop::stopCallbackNudger()
{
    {
        // Changing the flag under the lock keeps the thread from missing the wake-up between its
        // check and its wait.
        std::lock_guard<std::mutex> lock (nudgeLock);
        nudging = false;
    }

    nudgeWake.notify_all();

    if (nudger.joinable())
        nudger.join();
}
} // namespace reverb::clap
