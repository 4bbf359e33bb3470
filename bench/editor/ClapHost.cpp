#include "ClapHost.h"

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace clapbench
{
namespace
{
constexpr const char* hostName = "Tarnwick bench host";

uint32_t clapFlags (short revents)
{
    uint32_t flags = 0;
    if ((revents & (POLLIN | POLLHUP)) != 0)
        flags |= CLAP_POSIX_FD_READ;
    if ((revents & POLLOUT) != 0)
        flags |= CLAP_POSIX_FD_WRITE;
    if ((revents & (POLLERR | POLLNVAL)) != 0)
        flags |= CLAP_POSIX_FD_ERROR;
    return flags;
}

short pollEvents (uint32_t clap)
{
    short events = 0;
    if ((clap & CLAP_POSIX_FD_READ) != 0)
        events |= POLLIN;
    if ((clap & CLAP_POSIX_FD_WRITE) != 0)
        events |= POLLOUT;
    return events;
}

// The plug-in's calls come with no events to read and take none back.
const clap_input_events noInput { nullptr, [] (const clap_input_events*) { return 0u; },
                                  [] (const clap_input_events*, uint32_t) -> const clap_event_header* {
                                      return nullptr;
                                  } };
const clap_output_events dropOutput { nullptr, [] (const clap_output_events*, const clap_event_header*) {
                                         return true;
                                     } };
} // namespace

ClapHost::ClapHost (const std::string& path) : mainThread (std::this_thread::get_id())
{
    fillHost();
    wakeFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    module = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw std::runtime_error (std::string ("cannot load the module: ") + dlerror());
    entry = static_cast<const clap_plugin_entry*> (dlsym (module, "clap_entry"));
    if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
        throw std::runtime_error ("the module has no usable clap_entry");
}

ClapHost::~ClapHost()
{
    closeGui();
    destroyPlugin();
    if (entry != nullptr)
        entry->deinit();
    // The module stays loaded until the program ends: nothing is measured after deinit.
    if (wakeFd >= 0)
        close (wakeFd);
}

void ClapHost::fillHost()
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = hostName;
    host.vendor = "Tarnwick";
    host.url = "";
    host.version = "1.0";
    host.get_extension = [] (const clap_host* h, const char* id) { return of (h).hostExtension (id); };
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host* h) {
        auto& self = of (h);
        self.callbackPending = true;
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write (self.wakeFd, &one, sizeof (one));
    };

    timerSupport.register_timer = [] (const clap_host* h, uint32_t period, clap_id* id) {
        auto& self = of (h);
        *id = self.nextTimer++;
        self.timers[*id] = { std::max (period, 1u), Clock::now() + std::chrono::milliseconds (period) };
        return true;
    };
    timerSupport.unregister_timer = [] (const clap_host* h, clap_id id) { return of (h).timers.erase (id) == 1; };

    fdSupport.register_fd = [] (const clap_host* h, int fd, uint32_t flags) {
        return of (h).fds.emplace (fd, flags).second;
    };
    fdSupport.modify_fd = [] (const clap_host* h, int fd, uint32_t flags) {
        auto& self = of (h);
        const auto it = self.fds.find (fd);
        if (it == self.fds.end())
            return false;
        it->second = flags;
        return true;
    };
    fdSupport.unregister_fd = [] (const clap_host* h, int fd) { return of (h).fds.erase (fd) == 1; };

    threadCheck.is_main_thread = [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; };
    threadCheck.is_audio_thread = [] (const clap_host* h) { return std::this_thread::get_id() != of (h).mainThread; };
    params.rescan = [] (const clap_host*, uint32_t) {};
    params.clear = [] (const clap_host*, clap_id, uint32_t) {};
    params.request_flush = [] (const clap_host*) {};
    state.mark_dirty = [] (const clap_host*) {};
    tail.changed = [] (const clap_host*) {};

    hostGui.resize_hints_changed = [] (const clap_host*) {};
    hostGui.request_resize = [] (const clap_host* h, uint32_t width, uint32_t height) {
        of (h).resizeWindow (width, height);
        return true;
    };
    hostGui.request_show = [] (const clap_host*) { return false; };
    hostGui.request_hide = [] (const clap_host*) { return false; };
    hostGui.closed = [] (const clap_host*, bool) {};
}

const void* ClapHost::hostExtension (const char* id) const
{
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
    if (is (CLAP_EXT_TIMER_SUPPORT))
        return &timerSupport;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))
        return &fdSupport;
    if (is (CLAP_EXT_THREAD_CHECK))
        return &threadCheck;
    if (is (CLAP_EXT_PARAMS))
        return &params;
    if (is (CLAP_EXT_STATE))
        return &state;
    if (is (CLAP_EXT_TAIL))
        return &tail;
    if (is (CLAP_EXT_GUI))
        return &hostGui;
    return nullptr;
}

//==============================================================================
void ClapHost::createPlugin (const char* id, double rate, uint32_t maxFrames)
{
    const auto* factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    plugin = factory != nullptr ? factory->create_plugin (factory, &host, id) : nullptr;
    if (plugin == nullptr || ! plugin->init (plugin))
        throw std::runtime_error ("the module made no plug-in");
    if (! plugin->activate (plugin, rate, 1, maxFrames))
        throw std::runtime_error ("the plug-in did not activate");
    processing = false;
}

void ClapHost::destroyPlugin()
{
    if (plugin == nullptr)
        return;
    plugin->deactivate (plugin);
    plugin->destroy (plugin);
    plugin = nullptr;
    timers.clear();
    fds.clear();
}

unsigned long ClapHost::openGui()
{
    gui = pluginExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    if (gui == nullptr || ! gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false))
        throw std::runtime_error ("the plug-in has no embeddable X11 window");

    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        throw std::runtime_error ("no display");
    const int screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 640, 480, 0, BlackPixel (display, screen),
                                  0x202020);
    XStoreName (display, window, hostName);

    if (! gui->create (plugin, CLAP_WINDOW_API_X11, false))
        throw std::runtime_error ("the plug-in refused to create its window");
    gui->set_scale (plugin, 1.0);
    uint32_t width = 0, height = 0;
    if (gui->get_size (plugin, &width, &height))
        resizeWindow (width, height);
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window;
    if (! gui->set_parent (plugin, &parent))
        throw std::runtime_error ("the plug-in refused the host's window");
    XMapWindow (display, window);
    XSync (display, False);
    if (! gui->show (plugin))
        throw std::runtime_error ("the plug-in did not show its window");
    return window;
}

void ClapHost::closeGui()
{
    if (gui != nullptr && plugin != nullptr)
        gui->destroy (plugin);
    gui = nullptr;
    if (display != nullptr)
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    display = nullptr;
    window = 0;
}

void ClapHost::resizeWindow (uint32_t width, uint32_t height)
{
    if (display != nullptr && width > 0 && height > 0)
    {
        XResizeWindow (display, window, width, height);
        XFlush (display);
    }
}

//==============================================================================
void ClapHost::process (float* const* channels, uint32_t frames)
{
    if (! processing)
        processing = plugin->start_processing (plugin);

    clap_audio_buffer in {}, out {};
    in.data32 = const_cast<float**> (channels);
    in.channel_count = 2;
    out.data32 = const_cast<float**> (channels);
    out.channel_count = 2;
    clap_process call {};
    call.steady_time = steadyTime;
    call.frames_count = frames;
    call.audio_inputs = &in;
    call.audio_outputs = &out;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = &noInput;
    call.out_events = &dropOutput;
    plugin->process (plugin, &call);
    steadyTime += frames;
}

void ClapHost::stopProcessing()
{
    if (processing)
        plugin->stop_processing (plugin);
    processing = false;
}

//==============================================================================
void ClapHost::runFor (double seconds)
{
    const auto end = Clock::now() + std::chrono::microseconds ((long long)(seconds * 1e6));
    while (Clock::now() < end)
        runOnce (end);
}

void ClapHost::runOnce (Clock::time_point end)
{
    // Sleep until the next timer is due (or the run ends), unless a
    // descriptor, the host's own window connection or a callback request
    // wakes the loop first.
    auto wake = end;
    for (const auto& [id, timer] : timers)
        wake = std::min (wake, timer.due);
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds> (wake - Clock::now()).count();
    const int timeout = wait <= 0 ? 0 : (int)((wait + 999) / 1000);

    std::vector<pollfd> waiting;
    waiting.push_back ({ wakeFd, POLLIN, 0 });
    if (display != nullptr)
        waiting.push_back ({ ConnectionNumber (display), POLLIN, 0 });
    for (const auto& [fd, flags] : fds)
        waiting.push_back ({ fd, pollEvents (flags), 0 });

    if (display != nullptr)
        XFlush (display); // nothing goes out while the loop sleeps
    if (poll (waiting.data(), waiting.size(), timeout) > 0)
    {
        if (waiting[0].revents != 0)
        {
            uint64_t count = 0;
            [[maybe_unused]] const auto got = read (wakeFd, &count, sizeof (count));
        }
        // Its own window's events when its connection has bytes or holds
        // events already, as a host's loop does: asking at every wake-up would
        // cost the host a read of its socket each time.
        if (display != nullptr && (waiting[1].revents != 0 || XEventsQueued (display, QueuedAlready) > 0))
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
        dispatchFds (waiting);
    }
    dispatchTimers();
    if (callbackPending.exchange (false) && plugin != nullptr)
        plugin->on_main_thread (plugin);
}

void ClapHost::dispatchFds (const std::vector<pollfd>& ready)
{
    const auto* ext = pluginExtension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT);
    if (ext == nullptr)
        return;
    for (const auto& p : ready)
        // The plug-in may have dropped a descriptor in an earlier call.
        if (p.revents != 0 && p.fd != wakeFd && fds.count (p.fd) == 1)
            ext->on_fd (plugin, p.fd, clapFlags (p.revents));
}

void ClapHost::dispatchTimers()
{
    if (timers.empty())
        return;
    const auto* ext = pluginExtension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
    const auto now = Clock::now();
    std::vector<clap_id> due;
    for (auto& [id, timer] : timers)
        if (now >= timer.due)
        {
            due.push_back (id);
            timer.due += std::chrono::milliseconds (timer.period);
            if (timer.due <= now)
                timer.due = now + std::chrono::milliseconds (timer.period);
        }
    for (const auto id : due)
        if (ext != nullptr && timers.count (id) == 1)
            ext->on_timer (plugin, id);
}
} // namespace clapbench
