#pragma once

// A CLAP host as the real ones on Linux are: it loads a module through the
// ABI, embeds the plug-in's window in an X11 window of its own, offers the
// timer and file-descriptor services, and runs a blocking main loop that
// sleeps until a registered descriptor is readable, a timer is due or a
// main-thread callback is asked for. No framework.

#include "deliverables/clap/ClapAbi.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;

namespace clapbench
{
class ClapHost
{
public:
    // Loads and initialises the module; throws when it cannot.
    explicit ClapHost (const std::string& modulePath);
    ~ClapHost();
    ClapHost (const ClapHost&) = delete;
    ClapHost& operator= (const ClapHost&) = delete;

    // Creates, initialises and activates the plug-in for stereo audio.
    void createPlugin (const char* id, double rate, uint32_t maxFrames);
    // Deactivates and destroys it; processing has stopped.
    void destroyPlugin();

    // The plug-in's window in a top-level window of the host's: create,
    // scale, size, set_parent, show. The host's window; throws on refusal.
    unsigned long openGui();
    void closeGui();

    // The audio thread's calls: processing starts with the first block.
    void process (float* const* channels, uint32_t frames);
    void stopProcessing();

    // The main loop for a while, blocking between events.
    void runFor (double seconds);

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        uint32_t period;
        Clock::time_point due;
    };

    void runOnce (Clock::time_point end);
    void dispatchFds (const std::vector<pollfd>& ready);
    void dispatchTimers();
    void resizeWindow (uint32_t width, uint32_t height);
    const void* hostExtension (const char* id) const;
    template <typename Extension>
    const Extension* pluginExtension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }
    static ClapHost& of (const clap_host* h) { return *static_cast<ClapHost*> (h->host_data); }
    void fillHost();

    void* module = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_gui* gui = nullptr;
    bool processing = false;
    int64_t steadyTime = 0;

    clap_host host {};
    clap_host_timer_support timerSupport {};
    clap_host_posix_fd_support fdSupport {};
    clap_host_thread_check threadCheck {};
    clap_host_params params {};
    clap_host_state state {};
    clap_host_tail tail {};
    clap_host_gui hostGui {};

    std::map<clap_id, Timer> timers;
    clap_id nextTimer = 1;
    std::map<int, uint32_t> fds; // descriptor -> CLAP_POSIX_FD_ flags
    int wakeFd = -1;             // an eventfd: a callback was asked for from any thread
    std::atomic<bool> callbackPending { false };
    std::thread::id mainThread;

    Display* display = nullptr;
    unsigned long window = 0;
};
} // namespace clapbench
