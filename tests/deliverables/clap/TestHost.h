#pragma once

// A small CLAP host of our own: loads a module from the build tree, offers
// the main-thread services a real host offers (each one optional), and
// builds event lists, streams and audio blocks for the plug-in calls.

#include "deliverables/clap/ClapAbi.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testhost
{
// dlopen of a module and its entry; unloads on destruction.
class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();

    // A private copy of the module file, loaded apart from every other copy in
    // the process, so that its entry counts and its unloading are its own.
    static std::unique_ptr<Module> privateCopy (const std::string& path);

    const clap_plugin_entry* entry() const { return entryPoint; }
    const std::string& error() const { return problem; }
    void* symbol (const char* name) const;

private:
    void* handle = nullptr;
    const clap_plugin_entry* entryPoint = nullptr;
    std::string problem;
    std::string copyFolder;
};

struct HostOptions
{
    bool timers = true;
    bool fds = true;
    bool gui = true;
};

class Host
{
public:
    explicit Host (HostOptions options = {});
    Host (const Host&) = delete;

    const clap_host* get() const { return &host; }
    void setPlugin (const clap_plugin* p) { plugin = p; }

    // Runs the host's main loop for a while: ready descriptors, due timers
    // and requested callbacks reach the plug-in, as in a real host.
    void runFor (std::chrono::milliseconds duration);
    // Runs until the condition holds or the time is up; true when it held.
    bool runUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit);

    HostOptions options;
    int flushRequests = 0;
    int rescans = 0;
    int dirtyMarks = 0;
    int callbackRequests = 0;
    std::atomic<int> processRequests { 0 }; // any thread may ask
    std::atomic<int> tailChanges { 0 };
    bool callFromWrongThread = false;
    std::map<clap_id, uint32_t> timers; // id -> period
    std::vector<int> fds;

    // The plug-in's requests to resize its window; the answer is the
    // callback's (refused without one).
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::function<bool (uint32_t, uint32_t)> onResizeRequest;
    // The plug-in's reports that its window was closed: was it destroyed?
    std::vector<bool> windowClosings;

private:
    static Host& of (const clap_host* h) { return *static_cast<Host*> (h->host_data); }
    static const void* extension (const clap_host* h, const char* id);
    void checkMainThread();

    clap_host host {};
    const clap_plugin* plugin = nullptr;
    std::thread::id mainThread;
    clap_id nextTimer = 1;
    std::atomic<bool> callbackPending { false };

    clap_host_timer_support timerSupport {};
    clap_host_posix_fd_support fdSupport {};
    clap_host_thread_check threadCheck {};
    clap_host_params params {};
    clap_host_state state {};
    clap_host_latency latency {};
    clap_host_tail tail {};
    clap_host_gui gui {};
};

// Input events in time order, as the host builds them for one call.
class InputEvents
{
public:
    InputEvents();
    InputEvents (const InputEvents&) = delete;
    InputEvents& operator= (const InputEvents&) = delete;

    void paramValue (uint32_t time, clap_id id, double value);
    void transport (uint32_t time, uint32_t flags, double seconds = 0.0);
    void raw (const clap_event_header& event);
    const clap_input_events* get() const { return &list; }

private:
    std::vector<std::vector<unsigned char>> events;
    clap_input_events list {};
};

// What the plug-in pushes back; a capacity simulates a full host list.
class OutputEvents
{
public:
    explicit OutputEvents (size_t capacity = 4096);
    OutputEvents (const OutputEvents&) = delete;
    OutputEvents& operator= (const OutputEvents&) = delete;

    const clap_output_events* get() const { return &list; }
    size_t size() const { return events.size(); }
    const clap_event_header& at (size_t i) const
    {
        return *reinterpret_cast<const clap_event_header*> (events[i].data());
    }
    void clear() { events.clear(); }

    // "begin 7", "value 7 0.25", "end 7" for every parameter event, in order.
    std::vector<std::string> describe() const;

private:
    std::vector<std::vector<unsigned char>> events;
    size_t capacity;
    clap_output_events list {};
};

// Streams that move at most `step` bytes per call, as some hosts' do.
struct OutputStream
{
    explicit OutputStream (size_t step);
    OutputStream (const OutputStream&) = delete;
    clap_ostream stream {};
    std::vector<unsigned char> bytes;
    size_t step;
};

struct InputStream
{
    InputStream (std::vector<unsigned char> data, size_t step);
    InputStream (const InputStream&) = delete;
    clap_istream stream {};
    std::vector<unsigned char> bytes;
    size_t position = 0;
    size_t step;
};

// Stereo audio for one process call: separate or shared input and output.
class AudioBlock
{
public:
    AudioBlock (uint32_t frames, uint32_t inputChannels = 2, bool inPlace = false);
    AudioBlock (const AudioBlock&) = delete;

    float* in (uint32_t channel) { return inputs[channel].data(); }
    float* out (uint32_t channel) { return inPlace ? inputs[channel].data() : outputs[channel].data(); }
    clap_process& process (const InputEvents& events, OutputEvents& out,
                           const clap_event_transport* transport = nullptr);

private:
    uint32_t frames;
    bool inPlace;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputPointers, outputPointers;
    clap_audio_buffer inputBuffer {}, outputBuffer {};
    clap_process call {};
};

clap_event_transport makeTransport (uint32_t time, uint32_t flags, double seconds = 0.0);

// A created and initialised plug-in with typed access to its extensions.
class Instance
{
public:
    Instance (const clap_plugin_entry& entry, Host& host, const char* id);
    Instance (const Instance&) = delete;
    ~Instance();

    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    const clap_plugin_audio_ports* ports = nullptr;
    const clap_plugin_audio_ports_config* portsConfig = nullptr;
    const clap_plugin_latency* latency = nullptr;
    const clap_plugin_tail* tail = nullptr;
    const clap_plugin_gui* gui = nullptr;
    bool initialised = false;

    // The id of the parameter with this name, CLAP_INVALID_ID if none.
    clap_id idOf (const std::string& name) const;
    double value (clap_id id) const;
    std::string text (clap_id id, double value) const;
    std::vector<unsigned char> save (size_t step = 7) const;
    bool load (const std::vector<unsigned char>& bytes, size_t step = 7) const;

private:
    Host& host;
};
} // namespace testhost
