/*
 * Lets a plug-in and its host call each other through plain C structs of function pointers, with
 * no C++ types shared between them. A host starts at clap_plugin_entry, asks get_factory for the
 * clap_plugin_factory and creates clap_plugin objects from it; each side then finds further tables
 * by string id through the other's get_extension. The audio, events and transport of a block
 * arrive together in one clap_process. Opaque pointers (ctx, plugin_data, host_data) lead a
 * callback back to the object behind it. Field order, widths and enum values are the contract, so
 * changing one breaks binaries already built.
 */
#pragma once

// Our declarations of the part of the CLAP plug-in ABI (version 1.2) that the
// module and its test host speak. Layouts follow the C ABI of x86-64; the
// static_asserts at the end pin the sizes and offsets a host relies on.

#include <cstddef>
#include <cstdint>

// C linkage keeps C++ name mangling and language linkage out of the function pointer types that
// cross the module boundary.
extern "C"
{
//==============================================================================
// Versions, ids and names

struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

constexpr uint32_t CLAP_VERSION_MAJOR = 1;
constexpr uint32_t CLAP_VERSION_MINOR = 2;
constexpr uint32_t CLAP_VERSION_REVISION = 7;
constexpr clap_version CLAP_VERSION { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION };

// Every 1.x version is binary compatible; 0.x were drafts.
constexpr bool clap_version_is_compatible (clap_version v) { return v.major >= 1; }

using clap_id = uint32_t;
// Stands for "no id" where a clap_id is optional, as in in_place_pair, so no real port, parameter
// or timer may use it.
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// These sizes are part of the ABI, because the arrays lie inline in the structs: a different
// CLAP_NAME_SIZE would move each field that follows a name. The terminating null counts towards
// the size, leaving 255 bytes of text.
constexpr std::size_t CLAP_NAME_SIZE = 256;
constexpr std::size_t CLAP_PATH_SIZE = 1024;

//==============================================================================
// Streams

struct clap_istream
{
    // Belongs to whoever supplies the stream; the reader passes the stream back untouched. A read
    // may deliver fewer bytes than asked for, so a reader loops until it has enough or gets 0 or
    // -1.
    void* ctx;
    // Returns the number of bytes read, 0 at the end, -1 on error.
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream
{
    // As with reading, a write may take just part of the buffer; the writer must go on from the
    // returned count rather than assume the whole was stored.
    void* ctx;
    // Returns the number of bytes written, -1 on error.
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

//==============================================================================
// Events

constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Comes first in each event struct, so a pointer to the header is also a pointer to the event. A
// reader checks space_id and then type before casting, and can pass over an event it does not
// know.
struct clap_event_header
{
    uint32_t size; // whole event, header included
    uint32_t time; // sample offset in the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// Bits for clap_event_header::flags; they may be combined.
enum : uint32_t
{
    CLAP_EVENT_IS_LIVE = 1u << 0,
    CLAP_EVENT_DONT_RECORD = 1u << 1,
};

// Values of clap_event_header::type within the core event space. They are numbers on the wire, so
// they keep their values even where a module handles just a few of them.
enum : uint16_t
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// Alignment leaves two gaps: param_id ends at 20 but cookie starts at 24, and key ends at 42 but
// value starts at 48, which gives 56 bytes in all.
struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    // Hands back the pointer the plug-in put in clap_param_info::cookie, sparing it a lookup by
    // id. It may be null, and then param_id has to do.
    void* cookie;
    int32_t note_id; // -1 for "any"
    // -1 is the wildcard here too, as it is for channel and key; an event with all four at -1
    // addresses the parameter as a whole.
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // In the parameter's own range, from min_value to max_value, not normalised to 0..1.
    double value;
};

// Serves both the begin and the end of a gesture; header.type tells them apart. A begin needs its
// matching end, or the host may go on treating the control as held.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

using clap_beattime = int64_t;
using clap_sectime = int64_t;
// Positions are fixed point with 31 fractional bits: 1.5 beats is 1.5 * 2147483648 = 3221225472.
// Divide by the factor as a double to get beats or seconds back without losing the fraction.
constexpr int64_t CLAP_BEATTIME_FACTOR = int64_t (1) << 31;
constexpr int64_t CLAP_SECTIME_FACTOR = int64_t (1) << 31;

// The first four bits say which fields of clap_event_transport hold something; a field whose bit
// is clear must not be read as a value. The others describe the state of playback.
enum : uint32_t
{
    CLAP_TRANSPORT_HAS_TEMPO = 1u << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1u << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1u << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7,
};

// Four bytes of padding follow flags, so the 64-bit fields start at 24. The eight-byte fields run
// on to bar_start at 88, and the three bar and signature fields fill 96 to 104 exactly.
struct clap_event_transport
{
    clap_event_header header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;     // beats per minute
    double tempo_inc; // per sample
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// Walk it with get for the indices 0 to size - 1. Events come in order of their time, which lets a
// plug-in split the block at each one as it goes.
struct clap_input_events
{
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

// try_push returns false when the event was not taken, so the sender must be ready to keep or drop
// it. Events are pushed in order of time, and header.size must cover the whole struct.
struct clap_output_events
{
    void* ctx;
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

//==============================================================================
// Audio buffers and the process call

struct clap_audio_buffer
{
    // Samples are addressed as data32[channel][frame]. The pointer of the sample format not in use
    // may be null.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // One bit per channel, bit 0 for the first: 3 marks both channels of a stereo buffer as
    // holding one value throughout. It is a hint, and the samples must still be written in full.
    uint64_t constant_mask;
};

using clap_process_status = int32_t;
// Zero means failure here, so a process function must return one of the other values on success.
enum : int32_t
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// frames_count ends at 12 and transport starts at 16. Both port counts sit together at 40 and 44,
// so that the event pointers follow at 48 and 56 without a gap.
struct clap_process
{
    int64_t steady_time; // -1 when unknown
    uint32_t frames_count;
    const clap_event_transport* transport; // null when the host has no transport
    const clap_audio_buffer* audio_inputs;
    // Not const, unlike the inputs, since the plug-in may set constant_mask here as well as fill
    // the samples. An output channel may share its memory with an input channel, so input must be
    // read before it is overwritten.
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

//==============================================================================
// Host, plug-in, descriptor, factory, entry

struct clap_host
{
    clap_version clap_version;
    // The host's own pointer; a plug-in leaves it alone.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    // The three requests return at once and the host acts on them later: a restart comes as
    // deactivate and activate, a callback as clap_plugin::on_main_thread.
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};

struct clap_plugin_descriptor
{
    clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // The array itself ends with a null pointer, as no count is passed; without it a host would
    // read on past the last feature.
    const char* const* features; // null-terminated
};

// Calls follow a fixed order: init once, then activate, start_processing, any number of process
// calls, stop_processing, deactivate and at last destroy. Activation may be repeated, and no other
// callback may follow destroy.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    // The plug-in's own pointer, through which these plain functions find their instance.
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    // Each process call until deactivate stays within these frame counts, so buffers sized for
    // max_frames_count here need no allocation on the audio thread.
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                      uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    // The result is untyped: the id alone decides which struct it points to, so a table returned
    // under the wrong id would be called through the wrong layout. Null means the extension is not
    // supported.
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

// The host passes this to clap_plugin_entry::get_factory, which compares the text and not the
// pointer, as host and module each hold their own copy.
constexpr const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_factory
{
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    // Makes the instance but does not initialise it; the host calls init on the result next, and
    // extensions of the host are to be used from then on. Null reports failure, such as an unknown
    // plugin_id.
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host,
                                         const char* plugin_id);
};

// Where a host enters the module: init comes before get_factory, and deinit comes after the last
// plug-in is destroyed.
struct clap_plugin_entry
{
    clap_version clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory) (const char* factory_id);
};

// Entries for clap_plugin_descriptor::features.
constexpr const char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
constexpr const char CLAP_PLUGIN_FEATURE_REVERB[] = "reverb";
constexpr const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";

//==============================================================================
// Extension: audio ports

constexpr const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
constexpr const char CLAP_PORT_MONO[] = "mono";
constexpr const char CLAP_PORT_STEREO[] = "stereo";

// Bits for clap_audio_port_info::flags.
enum : uint32_t
{
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

// The name starts at 4 and runs to 260, where flags follows. port_type needs eight-byte alignment
// and so starts at 272, and the struct is padded from 284 to 288.
struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Names the port of the other direction that may share this port's buffer, or CLAP_INVALID_ID
    // for none.
    clap_id in_place_pair;
};

// Inputs and outputs are numbered separately, each from 0, so an index means nothing without
// is_input.
struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

//==============================================================================
// Extension: audio ports configurations (mono or stereo input)

constexpr const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

// Sums up a whole port layout, so that a host can choose one without selecting it first. Each bool
// is followed by three bytes of padding: has_main_input is at 268 and its channel count at 272.
struct clap_audio_ports_config
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    // Belongs to the time when the plug-in is not active, since the port list may change with it;
    // the host then reads the ports again.
    bool (*select) (const clap_plugin* plugin, clap_id config_id);
};

//==============================================================================
// Extension: parameters

constexpr const char CLAP_EXT_PARAMS[] = "clap.params";

// The bit numbers jump from 5 to 10 and then to 15. Closing those gaps would give a host the wrong
// flags.
enum : uint32_t
{
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_IS_MODULATABLE = 1u << 10,
    CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
};

struct clap_param_info
{
    // Hosts store automation under this id, so it has to stay the same between sessions, while the
    // index given to get_info is just a position.
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    // out_buffer_capacity includes the terminating null, so longer text has to be cut to fit.
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                           uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text,
                           double* out_value);
    // Carries parameter changes both ways while no audio is being processed; it does not run at
    // the same time as process.
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

// Combined into the flags of clap_host_params::rescan, to tell the host how much of what it has
// cached is out of date. CLAP_PARAM_RESCAN_ALL is for a plug-in that is not active.
enum : uint32_t
{
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

struct clap_host_params
{
    void (*rescan) (const clap_host* host, uint32_t flags);
    void (*clear) (const clap_host* host, clap_id param_id, uint32_t flags);
    // Asks for a flush or process call soon, so that changes made in the editor reach the host
    // even when it is not playing.
    void (*request_flush) (const clap_host* host);
};

//==============================================================================
// Extensions: state, latency, tail

constexpr const char CLAP_EXT_STATE[] = "clap.state";

// The plug-in alone defines the bytes; the host stores them as they are. load must expect short or
// foreign data and return false for it.
struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

constexpr const char CLAP_EXT_LATENCY[] = "clap.latency";

// In samples, at the rate given to activate.
struct clap_plugin_latency
{
    uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_host_latency
{
    void (*changed) (const clap_host* host);
};

constexpr const char CLAP_EXT_TAIL[] = "clap.tail";

// In samples. As the result is unsigned, the check for an endless tail is a plain comparison with
// 2147483647.
struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin* plugin); // INT32_MAX or more: endless
};

struct clap_host_tail
{
    void (*changed) (const clap_host* host);
};

//==============================================================================
// Extensions: the host's main-thread services

constexpr const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support
{
    // timer_id is the one register_timer wrote through its pointer, which lets one plug-in tell
    // several timers apart.
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

constexpr const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

// A registration combines the bits to wait for; on_fd receives those that are ready.
enum : uint32_t
{
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};

struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, uint32_t flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*modify_fd) (const clap_host* host, int fd, uint32_t flags);
    // Comes before the descriptor is closed, or the host would go on polling a number the system
    // may have given to another file.
    bool (*unregister_fd) (const clap_host* host, int fd);
};

constexpr const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

//==============================================================================
// Extension: the plug-in's window, embedded in the host's (X11 only here)

constexpr const char CLAP_EXT_GUI[] = "clap.gui";
constexpr const char CLAP_WINDOW_API_X11[] = "x11"; // physical pixels; XEmbed-style reparenting

using clap_xwnd = unsigned long;

// api says which member of the union is set, so compare it before reading one. The union is eight
// bytes wide and follows the pointer at 8.
struct clap_window
{
    const char* api; // one of the CLAP_WINDOW_API_ names
    union
    {
        void* cocoa;
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
};

// The two numbers form a ratio and not a size: 3 and 2 stand for any window half as wide again as
// it is high.
struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio; // only with both of the above
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// All calls belong to the host's main thread.
struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    // Comes before the calls that size, attach or show the window. For an embedded one, set_scale
    // and the size calls follow, then set_parent and show; destroy frees what create made.
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // Both pointers are read and written: the host puts in the size it would like and gets back
    // the nearest one the plug-in can take, which it then passes to set_size.
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    // True when the host took the new size; it then calls no set_size.
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    // With was_destroyed true the window is already gone, and the host still answers with
    // clap_plugin_gui::destroy.
    void (*closed) (const clap_host* host, bool was_destroyed);
};

} // extern "C"

//==============================================================================
// The layouts a host compiled against the ABI expects.
static_assert (sizeof (clap_version) == 12);
static_assert (sizeof (clap_event_header) == 16);
// Offsets are checked besides the size, because swapping two fields of equal width would leave
// sizeof unchanged.
static_assert (sizeof (clap_event_param_value) == 56 && offsetof (clap_event_param_value, cookie) == 24 &&
               offsetof (clap_event_param_value, key) == 40 && offsetof (clap_event_param_value, value) == 48);
static_assert (sizeof (clap_event_param_gesture) == 20);
static_assert (sizeof (clap_event_transport) == 104 && offsetof (clap_event_transport, song_pos_beats) == 24 &&
               offsetof (clap_event_transport, bar_number) == 96 && offsetof (clap_event_transport, tsig_denom) == 102);
static_assert (sizeof (clap_audio_buffer) == 32);
static_assert (sizeof (clap_process) == 64 && offsetof (clap_process, transport) == 16 &&
               offsetof (clap_process, in_events) == 48);
static_assert (sizeof (clap_host) == 88 && offsetof (clap_host, get_extension) == 56);
static_assert (sizeof (clap_plugin_descriptor) == 88 && offsetof (clap_plugin_descriptor, id) == 16);
static_assert (sizeof (clap_plugin) == 96);
static_assert (sizeof (clap_plugin_entry) == 40 && offsetof (clap_plugin_entry, init) == 16);
static_assert (sizeof (clap_audio_port_info) == 288 && offsetof (clap_audio_port_info, flags) == 260 &&
               offsetof (clap_audio_port_info, port_type) == 272);
static_assert (sizeof (clap_audio_ports_config) == 304 && offsetof (clap_audio_ports_config, has_main_input) == 268 &&
               offsetof (clap_audio_ports_config, main_input_port_type) == 280);
// The inline arrays account for most of the size: 16 + 256 + 1024 = 1296, and three doubles bring
// it to 1320.
static_assert (sizeof (clap_param_info) == 1320 && offsetof (clap_param_info, name) == 16 &&
               offsetof (clap_param_info, module) == 272 && offsetof (clap_param_info, min_value) == 1296);
static_assert (offsetof (clap_event_transport, tempo) == 40 &&
               offsetof (clap_event_transport, loop_start_beats) == 56 &&
               offsetof (clap_event_transport, bar_start) == 88);
static_assert (offsetof (clap_audio_buffer, channel_count) == 16 && offsetof (clap_audio_buffer, constant_mask) == 24);
static_assert (offsetof (clap_process, audio_inputs_count) == 40 && offsetof (clap_process, out_events) == 56);
static_assert (offsetof (clap_host, request_callback) == 80 && offsetof (clap_plugin_descriptor, features) == 80);
static_assert (offsetof (clap_plugin, get_extension) == 80 && offsetof (clap_plugin, on_main_thread) == 88);
static_assert (offsetof (clap_param_info, default_value) == 1312 &&
               offsetof (clap_audio_port_info, in_place_pair) == 280);
static_assert (offsetof (clap_audio_ports_config, has_main_output) == 288);
static_assert (sizeof (clap_istream) == 16 && sizeof (clap_ostream) == 16 && sizeof (clap_input_events) == 24 &&
               sizeof (clap_output_events) == 16);
static_assert (sizeof (clap_plugin_factory) == 24 && sizeof (clap_plugin_params) == 48 &&
               offsetof (clap_plugin_params, flush) == 40 && sizeof (clap_plugin_audio_ports_config) == 24);
static_assert (sizeof (clap_host_params) == 24 && sizeof (clap_host_posix_fd_support) == 24);
static_assert (sizeof (clap_window) == 16 && offsetof (clap_window, x11) == 8);
static_assert (sizeof (clap_gui_resize_hints) == 12 && offsetof (clap_gui_resize_hints, aspect_ratio_width) == 4 &&
               offsetof (clap_gui_resize_hints, aspect_ratio_height) == 8);
// Each function pointer takes eight bytes, so set_parent, the eleventh, is at 80 and hide, the
// fifteenth, is at 112. A callback added or left out in between would shift the later ones.
static_assert (sizeof (clap_plugin_gui) == 120 && offsetof (clap_plugin_gui, set_parent) == 80 &&
               offsetof (clap_plugin_gui, hide) == 112);
static_assert (sizeof (clap_host_gui) == 40 && offsetof (clap_host_gui, closed) == 32);
