/*
 * Declares the C records that a host and this plug-in exchange. The host finds the module's
 * exported entry record, asks it for the factory by id string, reads descriptors from the factory
 * and has it create a plug-in record. From then on, each side asks the other for extension records
 * by id string through get_extension and casts the answer to the matching struct, such as
 * clap_plugin_params or clap_host_gui. Each call hands the caller's own record back as its first
 * argument, so the callee reaches its state through the record's data or ctx pointer. Events
 * travel as a shared header followed by a record that the header's type selects.
 */
#pragma once

// Our own declarations of the CLAP 1.2.7 plug-in interface, written from its public description,
// and the only ones in the project: just the records, identifiers and constants this layer and its
// test host use. Layouts follow the interface's C ABI with natural alignment; the static_asserts at
// the end pin the x86-64 offsets the hosts rely on.

#include <cstddef>
#include <cstdint>

extern "C" {

//============================================================================== basics
struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
using clap_version_t = clap_version;

// This version is stamped into the descriptor and the entry record that ClapEntry builds.
inline constexpr clap_version_t CLAP_VERSION { 1, 2, 7 };

[[nodiscard]] inline constexpr bool clap_version_is_compatible (clap_version_t v) noexcept
{
    // Only the major number is compared: a host reporting {1, 9, 0} is accepted and {0, 9, 9} is
    // refused, so minor and revision never matter. createPlugin returns null for a refused host.
    return v.major >= 1;
}

using clap_id = uint32_t;
// The largest id is reserved to mean "no id", for example an audio port's in_place_pair when it
// has no partner.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

using clap_beattime = int64_t;
using clap_sectime = int64_t;
// Musical and clock times are fixed-point integers scaled by 2^31: 1.5 beats is stored as 1.5 ×
// 2147483648 = 3221225472, and seconds use the same factor.
inline constexpr int64_t CLAP_BEATTIME_FACTOR = int64_t { 1 } << 31;
inline constexpr int64_t CLAP_SECTIME_FACTOR = int64_t { 1 } << 31;

enum : uint32_t
{
    // These lengths size the fixed char arrays in the records below, so any text written into them
    // must fit together with its terminating null.
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024,
};

struct clap_color
{
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

//============================================================================== streams
struct clap_istream
{
    // The ctx pointer belongs to whoever made the stream; read gets the stream itself back so it
    // can reach that state.
    void* ctx;
    // Returns the number of bytes read, 0 at the end of the stream, -1 on error.
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    // Returns the number of bytes written, -1 on error.
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

//============================================================================== host
struct clap_host
{
    // createPlugin passes this field to clap_version_is_compatible before it builds anything.
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns the host's record for an id such as CLAP_EXT_PARAMS, which the caller casts to the
    // struct of the same section, here clap_host_params.
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};
using clap_host_t = clap_host;

//============================================================================== events
struct clap_event_header
{
    // This is the byte size of the whole event, header included; a clap_event_param_value has 56,
    // as the layout checks below confirm.
    uint32_t size;
    // This is the event's frame offset within the current process block.
    uint32_t time;
    // The type below is read against this space; the core values listed here belong to
    // CLAP_CORE_EVENT_SPACE_ID.
    uint16_t space_id;
    // This selects which record the header begins. A reader checks it before casting the header
    // pointer to that record, which works because every event record starts with its header.
    uint16_t type;
    uint32_t flags;
};

inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum : uint32_t
{
    CLAP_EVENT_IS_LIVE = 1u << 0,
    CLAP_EVENT_DONT_RECORD = 1u << 1,
};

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

struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    // This is the same cookie the plug-in put in its clap_param_info, handed back so the parameter
    // can be found without looking up its id.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

enum : uint32_t
{
    // Each transport flag says which group of fields in clap_event_transport holds valid data;
    // fields without their flag are not to be read.
    CLAP_TRANSPORT_HAS_TEMPO = 1u << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1u << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1u << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7,
};

struct clap_event_transport
{
    clap_event_header header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// A host-owned list read by index: size gives the count and get returns a header pointer for each
// index below it.
struct clap_input_events
{
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    // Returns false when the host does not take the event.
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

//============================================================================== process
struct clap_audio_buffer
{
    // These hold one array of channel pointers per sample width, for channel_count channels.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit n set marks channel n as holding one constant value for the whole block.
    uint64_t constant_mask;
};

enum : int32_t
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};
using clap_process_status = int32_t;

struct clap_process
{
    int64_t steady_time;
    // This is the number of frames in every buffer and the bound for every event time in this
    // call.
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

//============================================================================== plug-in
struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // The feature list ends in a null pointer, as ClapEntry's features array does.
    const char* const* features;
};

inline constexpr char CLAP_PLUGIN_FEATURE_INSTRUMENT[] = "instrument";
inline constexpr char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
inline constexpr char CLAP_PLUGIN_FEATURE_NOTE_EFFECT[] = "note-effect";

struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    // An opaque slot for the plug-in's own data; the host passes it through without reading it.
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};
using clap_plugin_t = clap_plugin;

inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_factory
{
    // ClapEntry's factory answers 1 here and returns a descriptor for index 0 only.
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

// The module exports one instance of this record under the name clap_entry; get_factory is matched
// against CLAP_PLUGIN_FACTORY_ID.
struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory) (const char* factory_id);
};

//============================================================================== params
inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";

enum : uint32_t
{
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9,
    CLAP_PARAM_IS_MODULATABLE = 1u << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
    CLAP_PARAM_IS_ENUM = 1u << 16,
};
using clap_param_info_flags = uint32_t;

struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    // The range and the default are in the parameter's own value units, the same units carried by
    // clap_event_param_value's value.
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

enum : uint32_t
{
    // Bit flags that can be combined in one rescan call to say what the host must read again.
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
};
using clap_param_rescan_flags = uint32_t;
using clap_param_clear_flags = uint32_t;

struct clap_host_params
{
    void (*rescan) (const clap_host* host, clap_param_rescan_flags flags);
    void (*clear) (const clap_host* host, clap_id param_id, clap_param_clear_flags flags);
    void (*request_flush) (const clap_host* host);
};

//============================================================================== state
inline constexpr char CLAP_EXT_STATE[] = "clap.state";

struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

//============================================================================== audio ports
inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

enum : uint32_t
{
    // Flags for clap_audio_port_info.flags.
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // CLAP_INVALID_ID here means the port has no in-place partner.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

//============================================================================== latency, tail, render
inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency
{
    uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_host_latency
{
    void (*changed) (const clap_host* host);
};

inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";

struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin* plugin);
};

inline constexpr char CLAP_EXT_RENDER[] = "clap.render";

enum : int32_t
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};
using clap_plugin_render_mode = int32_t;

struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode);
};

//============================================================================== track info
inline constexpr char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";
// The same track-info record under an older draft id, which a host may ask for in place of the
// current one.
inline constexpr char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

enum : uint64_t
{
    CLAP_TRACK_INFO_HAS_TRACK_NAME = 1u << 0,
    CLAP_TRACK_INFO_HAS_TRACK_COLOR = 1u << 1,
    CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = 1u << 2,
    CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1u << 3,
    CLAP_TRACK_INFO_IS_FOR_BUS = 1u << 4,
    CLAP_TRACK_INFO_IS_FOR_MASTER = 1u << 5,
};

struct clap_track_info
{
    uint64_t flags;
    char name[CLAP_NAME_SIZE];
    clap_color color;
    int32_t audio_channel_count;
    const char* audio_port_type;
};

struct clap_plugin_track_info
{
    void (*changed) (const clap_plugin* plugin);
};

struct clap_host_track_info
{
    bool (*get) (const clap_host* host, clap_track_info* info);
};

//============================================================================== notes
inline constexpr char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

inline constexpr char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

struct clap_note_name
{
    char name[CLAP_NAME_SIZE];
    int16_t port;
    int16_t key;
    int16_t channel;
};

struct clap_plugin_note_name
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, uint32_t index, clap_note_name* note_name);
};

//============================================================================== event loop
inline constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

inline constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum : uint32_t
{
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};
using clap_posix_fd_flags = uint32_t;

struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
    bool (*modify_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};

inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

//============================================================================== log
inline constexpr char CLAP_EXT_LOG[] = "clap.log";

enum : int32_t
{
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
using clap_log_severity = int32_t;

struct clap_host_log
{
    void (*log) (const clap_host* host, clap_log_severity severity, const char* msg);
};

//============================================================================== gui
inline constexpr char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";

using clap_xwnd = unsigned long;

struct clap_window
{
    const char* api;
    // The api string picks which union member is meaningful; with CLAP_WINDOW_API_X11 the x11
    // member carries the window id that EditorWindow::embedInto takes.
    union
    {
        void* cocoa;
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
};

// EditorWindow fills this record with a reduced ratio: a fixed ratio of 1.5 becomes 15000:10000,
// and dividing by their gcd of 5000 gives 3:2.
struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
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
    // The width and height are in the host's pixels; the return value says whether the host
    // accepted the size.
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

} // extern "C"

#if defined (__x86_64__) || defined (_M_X64)
// These checks apply only to x86-64 builds; other targets compile with no layout checks. Three
// uint32_t fields give 12 bytes.
static_assert (sizeof (clap_version) == 12);
// The 12-byte version is padded to 16, and five pointers follow, which puts get_extension at 56.
// Four function pointers then end the record at 88.
static_assert (offsetof (clap_host, get_extension) == 56 && sizeof (clap_host) == 88);
static_assert (sizeof (clap_event_header) == 16);
// The 16-byte header and param_id reach 20, and padding to 8 puts cookie at 24. The int32 note_id
// and three int16 fields then end at 42, and padding puts value at 48, for 56 bytes in all.
static_assert (offsetof (clap_event_param_value, cookie) == 24 && offsetof (clap_event_param_value, value) == 48
               && sizeof (clap_event_param_value) == 56);
// Everything in this record has 4-byte alignment, so a 16-byte header plus a 4-byte id gives 20
// with no tail padding.
static_assert (sizeof (clap_event_param_gesture) == 20);
// flags ends at 20, and padding to 8 puts song_pos_beats at 24. Nine 8-byte fields then bring
// bar_number to 96, and the two uint16 fields end the record exactly at 104.
static_assert (offsetof (clap_event_transport, song_pos_beats) == 24 && offsetof (clap_event_transport, bar_number) == 96
               && sizeof (clap_event_transport) == 104);
static_assert (sizeof (clap_audio_buffer) == 32);
static_assert (offsetof (clap_process, in_events) == 48 && sizeof (clap_process) == 64);
static_assert (offsetof (clap_plugin_descriptor, id) == 16 && sizeof (clap_plugin_descriptor) == 88);
static_assert (sizeof (clap_plugin) == 96);
// id and flags fill 8 bytes, and cookie ends at 16, where name starts. The 256 bytes of name and
// 1024 of module put min_value at 1296, and three doubles end at 1320.
static_assert (offsetof (clap_param_info, name) == 16 && offsetof (clap_param_info, min_value) == 1296
               && sizeof (clap_param_info) == 1320);
// The 4-byte id and 256-byte name put flags at 260, and channel_count ends at 268. Padding puts
// port_type at 272, and in_place_pair plus tail padding reach 288.
static_assert (offsetof (clap_audio_port_info, flags) == 260 && offsetof (clap_audio_port_info, port_type) == 272
               && sizeof (clap_audio_port_info) == 288);
// The 8-byte flags and 256-byte name put color at 264, and audio_channel_count ends at 272, where
// audio_port_type starts with no padding.
static_assert (offsetof (clap_track_info, color) == 264 && offsetof (clap_track_info, audio_port_type) == 272);
static_assert (offsetof (clap_note_name, port) == 256);
// The window record is an 8-byte pointer plus an 8-byte union. The hints record holds three bools
// padded to 4, then two uint32_t fields, for 12 bytes.
static_assert (sizeof (clap_window) == 16 && sizeof (clap_gui_resize_hints) == 12);
#endif
