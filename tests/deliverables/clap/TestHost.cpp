#include "TestHost.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace testhost
{
//==============================================================================
Module::Module (const std::string& path)
{
    // RTLD_NOW resolves every symbol here, so a missing one fails the load instead of a later
    // call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded after it.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        // Read at once, because a later dl call may replace the message.
        problem = dlerror();
        return;
    }

    entryPoint = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));

    if (entryPoint == nullptr)
        problem = "no clap_entry";
}

Module::~Module()
{
    // The library is closed before its folder is deleted. copyFolder is set only by privateCopy,
    // so a module loaded from its own path deletes nothing.
    if (handle != nullptr)
        dlclose (handle);

    if (! copyFolder.empty())
        std::filesystem::remove_all (copyFolder);
}

std::unique_ptr<Module> Module::privateCopy (const std::string& path)
{
    // mkdtemp writes the unique name over the X characters, so this must be a writable array, not
    // a pointer to a literal.
    char folder[] = "/tmp/tarnwick-clap-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        throw std::runtime_error ("no temporary folder");

    const auto copy = std::string (folder) + "/copy.clap";
    std::filesystem::copy_file (path, copy);
    // dlopen hands back the already loaded library when given the same file again. A copy is a
    // different file, so it is loaded separately, with static data of its own. If it fails to
    // load, the Module is still returned, with the reason in its problem text.
    auto module = std::make_unique<Module> (copy);
    module->copyFolder = folder;
    return module;
}

void* Module::symbol (const char* name) const { return handle != nullptr ? dlsym (handle, name) : nullptr; }

//==============================================================================
Host::Host (HostOptions o) : options (o), mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Tarnwick test host";
    host.vendor = "Tarnwick";
    host.url = "";
    host.version = "1.0";
    host.get_extension = extension;
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host* h) { ++of (h).processRequests; };
    host.request_callback = [] (const clap_host* h) {
        // Any thread may ask; the callback comes on the main thread.
        of (h).callbackPending = true;
    };

    timerSupport.register_timer = [] (const clap_host* h, uint32_t period, clap_id* id) {
        auto& self = of (h);
        self.checkMainThread();
        *id = self.nextTimer++;
        self.timers[*id] = period;
        return true;
    };
    timerSupport.unregister_timer = [] (const clap_host* h, clap_id id) {
        auto& self = of (h);
        self.checkMainThread();
        return self.timers.erase (id) == 1;
    };

    fdSupport.register_fd = [] (const clap_host* h, int fd, uint32_t) {
        auto& self = of (h);
        self.checkMainThread();
        if (std::find (self.fds.begin(), self.fds.end(), fd) != self.fds.end())
            return false;
        self.fds.push_back (fd);
        return true;
    };
    fdSupport.modify_fd = [] (const clap_host* h, int fd, uint32_t) {
        auto& self = of (h);
        return std::find (self.fds.begin(), self.fds.end(), fd) != self.fds.end();
    };
    fdSupport.unregister_fd = [] (const clap_host* h, int fd) {
        auto& self = of (h);
        self.checkMainThread();
        auto it = std::find (self.fds.begin(), self.fds.end(), fd);
        if (it == self.fds.end())
            return false;
        self.fds.erase (it);
        return true;
    };

    threadCheck.is_main_thread = [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; };
    threadCheck.is_audio_thread = [] (const clap_host* h) { return std::this_thread::get_id() != of (h).mainThread; };

    params.rescan = [] (const clap_host* h, uint32_t) {
        of (h).checkMainThread();
        ++of (h).rescans;
    };
    params.clear = [] (const clap_host*, clap_id, uint32_t) {};
    params.request_flush = [] (const clap_host* h) { ++of (h).flushRequests; };
    state.mark_dirty = [] (const clap_host* h) {
        of (h).checkMainThread();
        ++of (h).dirtyMarks;
    };
    latency.changed = [] (const clap_host*) {};
    tail.changed = [] (const clap_host* h) { ++of (h).tailChanges; };

    gui.resize_hints_changed = [] (const clap_host*) {};
    gui.request_resize = [] (const clap_host* h, uint32_t width, uint32_t height) {
        auto& self = of (h);
        self.checkMainThread();
        self.resizeRequests.emplace_back (width, height);
        return self.onResizeRequest && self.onResizeRequest (width, height);
    };
    gui.request_show = [] (const clap_host*) { return false; };
    gui.request_hide = [] (const clap_host*) { return false; };
    gui.closed = [] (const clap_host* h, bool wasDestroyed) {
        auto& self = of (h);
        self.checkMainThread();
        self.windowClosings.push_back (wasDestroyed);
    };
}

// Sets a flag instead of throwing, since an exception would have to pass through the plugin's C
// interface. Nothing here clears it, so one wrong call stays visible.
void Host::checkMainThread()
{
    if (std::this_thread::get_id() != mainThread)
        callFromWrongThread = true;
}

// Timers, descriptors and the GUI can be withheld through the options; the plugin then gets null,
// just as for an unknown id.
const void* Host::extension (const clap_host* h, const char* id)
{
    auto& self = of (h);
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_TIMER_SUPPORT))
        return self.options.timers ? &self.timerSupport : nullptr;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))
        return self.options.fds ? &self.fdSupport : nullptr;
    if (is (CLAP_EXT_THREAD_CHECK))
        return &self.threadCheck;
    if (is (CLAP_EXT_PARAMS))
        return &self.params;
    if (is (CLAP_EXT_STATE))
        return &self.state;
    if (is (CLAP_EXT_LATENCY))
        return &self.latency;
    if (is (CLAP_EXT_TAIL))
        return &self.tail;
    if (is (CLAP_EXT_GUI))
        return self.options.gui ? &self.gui : nullptr;
    return nullptr;
}

void Host::runFor (std::chrono::milliseconds duration)
{
    // The condition never holds, so the loop runs for the full duration and the result carries no
    // news.
    runUntil ([] { return false; }, duration);
}

// Runs the main loop on the calling thread until the condition holds or the limit passes. The
// condition is tested before the clock, so it gets one look even with a limit of zero, and one met
// in the last turn still counts. A plugin must be set before descriptors, timers or callbacks are
// served.
bool Host::runUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + limit;
    // Due times last for this call only, so each timer fires on the first turn of every run,
    // whatever was left of its period before.
    std::map<clap_id, clock::time_point> due;

    for (;;)
    {
        if (condition())
            return true;

        if (clock::now() >= end)
            return false;

        // Built afresh each turn, because the plugin may register or drop descriptors in the calls
        // made below.
        std::vector<pollfd> waiting;

        for (auto fd : fds)
            waiting.push_back ({ fd, POLLIN, 0 });

        // The wait of at most 1 ms also paces the loop: with no descriptors it is a short sleep,
        // which keeps timers and callbacks prompt without spinning.
        if (poll (waiting.data(), waiting.size(), 1) > 0)
        {
            auto* ext = static_cast<const clap_plugin_posix_fd_support*> (
                plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));

            for (auto& p : waiting)
                if (p.revents != 0 && ext != nullptr)
                    ext->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);
        }

        if (! timers.empty())
        {
            auto* ext =
                static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
            const auto now = clock::now();

            // Iterates over a copy, since on_timer may register or unregister timers and so change
            // the map.
            for (auto [id, period] : std::map<clap_id, uint32_t> (timers))
            {
                // try_emplace leaves an existing due time alone and makes a newly seen timer due
                // at once.
                auto& next = due.try_emplace (id, now).first->second;

                if (now >= next && ext != nullptr)
                {
                    // Counted from now, not from the missed due time, so late timers don't fire in
                    // bursts: with a period of 30, a timer due at 30 ms but served at 34 is next
                    // due at 64.
                    next = now + std::chrono::milliseconds (period);
                    ext->on_timer (plugin, id);
                }
            }
        }

        // The flag is cleared before the call, so a request made inside on_main_thread survives
        // for the next turn. Several requests before this point give one call.
        if (callbackPending.exchange (false))
        {
            ++callbackRequests;
            plugin->on_main_thread (plugin);
        }
    }
}

//==============================================================================
InputEvents::InputEvents()
{
    // The list points back at this object, so it must not be moved or copied while the list is in
    // use.
    list.ctx = this;
    list.size = [] (const clap_input_events* l) {
        return (uint32_t) static_cast<InputEvents*> (l->ctx)->events.size();
    };
    list.get = [] (const clap_input_events* l, uint32_t i) -> const clap_event_header* {
        auto& self = *static_cast<InputEvents*> (l->ctx);
        // An index past the end gives null. The pointer leads into the stored bytes and holds only
        // while the events stay unchanged.
        return i < self.events.size() ? reinterpret_cast<const clap_event_header*> (self.events[i].data()) : nullptr;
    };
}

// Copies event.size bytes starting at the header, so the header must be the first member of a
// complete event whose size field is right. The caller's event may go away afterwards.
void InputEvents::raw (const clap_event_header& event)
{
    auto* bytes = reinterpret_cast<const unsigned char*> (&event);
    events.emplace_back (bytes, bytes + event.size);
}

void InputEvents::paramValue (uint32_t time, clap_id id, double value)
{
    clap_event_param_value event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the value applies to the
    // whole parameter and not to single notes.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    raw (event.header);
}

// The caller's flags, such as playing, are added to those that declare the fields filled in here.
clap_event_transport makeTransport (uint32_t time, uint32_t flags, double seconds)
{
    clap_event_transport event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    event.flags =
        flags | CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
    event.tempo = 120.0;
    event.song_pos_seconds = (clap_sectime)(seconds * CLAP_SECTIME_FACTOR);
    // At 120 beats a minute a second holds 2 beats, so 1.5 seconds becomes beat 3. Both positions
    // are fixed-point, scaled by their CLAP factors. A change of tempo must change the 2.0 as
    // well.
    event.song_pos_beats = (clap_beattime)(seconds * 2.0 * CLAP_BEATTIME_FACTOR);
    event.tsig_num = 4;
    event.tsig_denom = 4;
    return event;
}

void InputEvents::transport (uint32_t time, uint32_t flags, double seconds)
{
    auto event = makeTransport (time, flags, seconds);
    raw (event.header);
}

OutputEvents::OutputEvents (size_t c) : capacity (c)
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header* event) {
        auto& self = *static_cast<OutputEvents*> (l->ctx);

        // A full list refuses the event, as a host short of space may: with a capacity of 2 the
        // third push returns false and stores nothing.
        if (self.events.size() >= self.capacity)
            return false;

        // The bytes are copied because the plugin need only keep its event alive during the push.
        auto* bytes = reinterpret_cast<const unsigned char*> (event);
        self.events.emplace_back (bytes, bytes + event->size);
        return true;
    };
}

// Gives one line per event in the order pushed, for example "value 7 0.5", "begin 7" or "end 7".
std::vector<std::string> OutputEvents::describe() const
{
    std::vector<std::string> out;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& header = at (i);
        std::ostringstream text;

        // The size is checked as well as the type before the cast, so a truncated event falls
        // through to the generic text and isn't read past its end.
        if (header.type == CLAP_EVENT_PARAM_VALUE && header.size == sizeof (clap_event_param_value))
        {
            const auto& e = reinterpret_cast<const clap_event_param_value&> (header);
            text << "value " << e.param_id << " " << e.value;
        }
        else if ((header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END) &&
                 header.size == sizeof (clap_event_param_gesture))
        {
            const auto& e = reinterpret_cast<const clap_event_param_gesture&> (header);
            text << (header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") << e.param_id;
        }
        else
        {
            text << "event type " << header.type << " size " << header.size;
        }

        out.push_back (text.str());
    }

    return out;
}

//==============================================================================
OutputStream::OutputStream (size_t s) : step (s)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream* st, const void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<OutputStream*> (st->ctx);
        // Takes at most step bytes a call, so the plugin has to loop: 8 bytes with a step of 3 go
        // as 3, 3 and 2.
        const auto n = std::min<uint64_t> (size, self.step);
        auto* source = static_cast<const unsigned char*> (buffer);
        self.bytes.insert (self.bytes.end(), source, source + n);
        return (int64_t)n;
    };
}

InputStream::InputStream (std::vector<unsigned char> data, size_t s) : bytes (std::move (data)), step (s)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream* st, void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<InputStream*> (st->ctx);
        // The smallest of what is asked, the step and what is left: 10 bytes with a step of 4
        // arrive as 4, 4 and 2, then 0, which means the end of the stream.
        const auto n =
            std::min<uint64_t> ({ size, (uint64_t)self.step, (uint64_t)(self.bytes.size() - self.position) });
        if (n > 0) // an empty vector's data may be null, which memcpy must not see
            std::memcpy (buffer, self.bytes.data() + self.position, n);
        self.position += n;
        return (int64_t)n;
    };
}

//==============================================================================
AudioBlock::AudioBlock (uint32_t f, uint32_t inputChannels, bool shared)
    : frames (f), inPlace (shared),
      inputs (std::max<uint32_t> (inputChannels, shared ? 2 : 0), std::vector<float> (std::max<uint32_t> (f, 1))),
      outputs (shared ? 0 : 2, std::vector<float> (std::max<uint32_t> (f, 1)))
{
    // A shared block has at least two input vectors, even for mono, because the stereo output lies
    // in them. Each vector holds at least one sample, so a block of zero frames still has valid
    // channel pointers.
    for (auto& c : inputs)
        inputPointers.push_back (c.data());

    // In place, the output channels are the input's own memory, so processing overwrites the
    // input.
    if (shared)
        outputPointers = { inputs[0].data(), inputs[1].data() };
    else
        for (auto& c : outputs)
            outputPointers.push_back (c.data());

    inputBuffer.data32 = inputPointers.data();
    // The count asked for, not the number of vectors: a shared mono block owns two but declares
    // one.
    inputBuffer.channel_count = inputChannels;
    outputBuffer.data32 = outputPointers.data();
    outputBuffer.channel_count = 2;
}

clap_process& AudioBlock::process (const InputEvents& events, OutputEvents& out, const clap_event_transport* transport)
{
    // Rebuilt from zero for each call, so nothing carries over. The result refers to this object's
    // own member, which the next call overwrites, and points at both event lists, which must
    // outlive its use.
    call = {};
    // -1 tells the plugin that no steady clock is available.
    call.steady_time = -1;
    call.frames_count = frames;
    call.transport = transport;
    call.audio_inputs = &inputBuffer;
    call.audio_outputs = &outputBuffer;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = events.get();
    call.out_events = out.get();
    return call;
}

//==============================================================================
Instance::Instance (const clap_plugin_entry& entry, Host& h, const char* id) : host (h)
{
    auto* factory = static_cast<const clap_plugin_factory*> (entry.get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr)
        return;

    plugin = factory->create_plugin (factory, host.get(), id);

    if (plugin == nullptr)
        return;

    // The Host learns of the plugin before init, so it is already set for whatever init sets
    // going.
    host.setPlugin (plugin);
    initialised = plugin->init (plugin);

    // Asked only after init has been called, as CLAP forbids querying extensions earlier. One the
    // plugin lacks comes back null, so tests must check optional ones before use.
    const auto ext = [this] (const char* name) { return plugin->get_extension (plugin, name); };
    params = static_cast<const clap_plugin_params*> (ext (CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state*> (ext (CLAP_EXT_STATE));
    ports = static_cast<const clap_plugin_audio_ports*> (ext (CLAP_EXT_AUDIO_PORTS));
    portsConfig = static_cast<const clap_plugin_audio_ports_config*> (ext (CLAP_EXT_AUDIO_PORTS_CONFIG));
    latency = static_cast<const clap_plugin_latency*> (ext (CLAP_EXT_LATENCY));
    tail = static_cast<const clap_plugin_tail*> (ext (CLAP_EXT_TAIL));
    gui = static_cast<const clap_plugin_gui*> (ext (CLAP_EXT_GUI));
}

Instance::~Instance()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

// Compares the whole name, case included, and returns the first match, or CLAP_INVALID_ID if there
// is none.
clap_id Instance::idOf (const std::string& name) const
{
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info info {};
        if (params->get_info (plugin, i, &info) && name == info.name)
            return info.id;
    }

    return CLAP_INVALID_ID;
}

double Instance::value (clap_id id) const
{
    double v = -1.0;
    // Failure throws, so the starting -1.0 can't be mistaken for a reading.
    if (! params->get_value (plugin, id, &v))
        throw std::runtime_error ("no value for parameter " + std::to_string (id));
    return v;
}

std::string Instance::text (clap_id id, double v) const
{
    char buffer[256] {};
    if (! params->value_to_text (plugin, id, v, buffer, sizeof (buffer)))
        return "<no text>";
    return buffer;
}

// A small step makes the plugin save through many partial writes. A refused save throws, so the
// bytes returned come from a save the plugin reported as complete.
std::vector<unsigned char> Instance::save (size_t step) const
{
    OutputStream out (step);
    if (! state->save (plugin, &out.stream))
        throw std::runtime_error ("state save failed");
    return out.bytes;
}

// Unlike save, this passes on the plugin's answer instead of throwing, so a test can offer data it
// expects to be refused.
bool Instance::load (const std::vector<unsigned char>& bytes, size_t step) const
{
    InputStream in (bytes, step);
    return state->load (plugin, &in.stream);
}
} // namespace testhost
