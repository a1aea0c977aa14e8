#pragma once

// A small CLAP host for the tests: it loads a .clap, offers the host extensions the layer asks
// for, records what the plug-in asks of it, runs an event loop over the plug-in's timers and
// descriptors, and supplies event lists, streams and plug-in instances. It knows nothing of the
// framework.

#include "targets/clap/ClapInterface.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace claptest
{

/** The 31-multiplier hash over the bytes of an ASCII parameter ID, all 32 bits kept. */
[[nodiscard]] uint32_t hashParameterId (const std::string& id);

/** A process call over one main input port and one main output port (the same buffer when the
    host processes in place), with no events. */
[[nodiscard]] inline clap_process makeProcess (const clap_audio_buffer& in, clap_audio_buffer& out, uint32_t frames)
{
    clap_process p {};
    p.frames_count = frames;
    p.audio_inputs = &in;
    p.audio_outputs = &out;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    return p;
}

/** dlopen of a .clap, its entry initialised; deinit and dlclose on destruction. */
class PluginModule
{
public:
    explicit PluginModule (const std::string& path);
    ~PluginModule();

    PluginModule (const PluginModule&) = delete;
    PluginModule& operator= (const PluginModule&) = delete;

    [[nodiscard]] bool isLoaded() const noexcept { return entry != nullptr && initialised; }
    [[nodiscard]] const clap_plugin_entry* getEntry() const noexcept { return entry; }
    [[nodiscard]] const clap_plugin_factory* getFactory() const noexcept { return factory; }
    [[nodiscard]] const std::string& getError() const noexcept { return error; }

private:
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    bool initialised = false;
    std::string error;
};

struct HostOptions
{
    bool timerSupport = true;
    bool fdSupport = false;
    bool threadCheck = true;
    bool trackInfo = false;
    std::string trackName;
    bool log = true;
    bool anyExtension = true; // false: a scanner's host, which answers no extension at all
};

class TestHost
{
public:
    explicit TestHost (HostOptions options = {});

    TestHost (const TestHost&) = delete;
    TestHost& operator= (const TestHost&) = delete;

    [[nodiscard]] const clap_host* get() const noexcept { return &host; }

    /** Runs fn on a thread that the host's thread check reports as its audio thread. */
    void onAudioThread (const std::function<void()>& fn);

    /** Runs the host's event loop on this (the main) thread for a while: ready descriptors and
        due timers are handed to the plug-in. */
    void runEventLoop (const clap_plugin* plugin, std::chrono::milliseconds duration);

    /** Runs the event loop until the condition holds; false if it still does not at the deadline.
        A loaded machine may take far longer than usual to map, paint or deliver, so the deadline
        only bounds a failure. */
    bool runEventLoopUntil (const clap_plugin* plugin, const std::function<bool()>& done,
                            std::chrono::milliseconds deadline = std::chrono::seconds (20));

    /** One pass of the event loop that waits for nothing: every timer fires, and the descriptors
        readable at this moment are handed to the plug-in. */
    void dispatchOnce (const clap_plugin* plugin);

    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
        std::chrono::steady_clock::time_point due;
    };

    /** What request_resize answers. */
    bool acceptResize = true;

    // What the plug-in asked for.
    int requestFlushCount = 0;
    int requestCallbackCount = 0;
    int requestRestartCount = 0;
    int latencyChangedCount = 0;
    int markDirtyCount = 0;
    int trackInfoReads = 0;
    std::vector<uint32_t> rescans;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::vector<Timer> timers;
    std::vector<int> fds;

    struct LogLine
    {
        clap_log_severity severity;
        std::string message;
    };

    /** What the plug-in logged, from any thread. */
    [[nodiscard]] std::vector<LogLine> logged() const;

private:
    static TestHost& of (const clap_host* h) { return *static_cast<TestHost*> (h->host_data); }
    static const void* getExtension (const clap_host* h, const char* id);
    void loopPass (const clap_plugin* plugin, bool everyTimerDue, int pollTimeoutMs);

    HostOptions options;
    clap_host host {};
    std::thread::id mainThread;
    std::thread::id audioThread;
    clap_id nextTimerId = 1;

    clap_host_params params {};
    clap_host_state state {};
    clap_host_latency latency {};
    clap_host_gui gui {};
    clap_host_thread_check threadCheck {};
    clap_host_timer_support timerSupport {};
    clap_host_posix_fd_support fdSupport {};
    clap_host_track_info trackInfo {};
    clap_host_log log {};

    mutable std::mutex logLock;
    std::vector<LogLine> logLines;
};

/** Input events in time order, as the host builds them. */
class InputEvents
{
public:
    InputEvents();

    void addParamValue (uint32_t time, clap_id id, double value);
    void addTransport (uint32_t time, const clap_event_transport& transport);
    void clear() { events.clear(); }

    [[nodiscard]] const clap_input_events* get() const noexcept { return &list; }
    [[nodiscard]] size_t size() const noexcept { return events.size(); }

private:
    std::vector<std::vector<uint8_t>> events;
    clap_input_events list {};
};

/** Collects the plug-in's output events; may refuse after a number of them, as a full host
    list would, and may refuse every gesture, as some hosts do. */
class OutputEvents
{
public:
    explicit OutputEvents (size_t capacity = SIZE_MAX, bool takesGestures = true);

    [[nodiscard]] const clap_output_events* get() const noexcept { return &list; }

    struct Event
    {
        uint16_t type;
        uint32_t flags;
        uint32_t time;
        clap_id paramId;
        double value;
    };

    std::vector<Event> events;

    /** Called after each event the list takes: a test reports from here what another thread
        could report while the host collects. */
    std::function<void()> onTaken;

private:
    size_t capacity;
    bool takesGestures;
    clap_output_events list {};
};

/** How a host's output lists behave over its collections. */
struct HostLists
{
    const char* name;
    bool takesGestures;
    bool fullNowAndThen; // every third list takes nothing, every third only one event

    [[nodiscard]] size_t capacity (int collection) const noexcept
    {
        if (! fullNowAndThen)
            return SIZE_MAX;

        return collection % 3 == 0 ? 0 : (collection % 3 == 1 ? 1 : SIZE_MAX);
    }
};

inline constexpr HostLists hostListKinds[] {
    { "TakesEverything", true, false },
    { "RefusesGestures", false, false },
    { "FullNowAndThen", true, true },
};

/** What a host makes of the events it took: each parameter's last value, the gestures open, and
    any gesture begun twice or ended unbegun. */
struct HeardEvents
{
    void take (const std::vector<OutputEvents::Event>& events);

    std::map<clap_id, double> lastValues;
    std::map<clap_id, int> valueCounts;
    std::set<clap_id> openGestures;
    int gestures = 0;
    std::vector<std::string> faults;
};

/** A host stream over memory that moves at most `chunk` bytes per call and can fail. */
class OutputStream
{
public:
    explicit OutputStream (size_t chunk = SIZE_MAX, int64_t failWith = 1);

    [[nodiscard]] const clap_ostream* get() const noexcept { return &stream; }

    std::vector<uint8_t> data;

private:
    size_t chunk;
    int64_t failWith; // 1: never fail; 0 or -1: what every write returns
    clap_ostream stream {};
};

class InputStream
{
public:
    /** failAfter: the number of bytes after which every read returns -1. */
    explicit InputStream (std::vector<uint8_t> bytes, size_t chunk = SIZE_MAX, size_t failAfter = SIZE_MAX);

    [[nodiscard]] const clap_istream* get() const noexcept { return &stream; }

private:
    std::vector<uint8_t> data;
    size_t chunk;
    size_t failAfter;
    size_t position = 0;
    clap_istream stream {};
};

/** The plug-in's extension of a given type, or null. */
template <typename Extension>
const Extension* extensionOf (const clap_plugin* plugin, const char* id)
{
    return static_cast<const Extension*> (plugin->get_extension (plugin, id));
}

/** One plug-in made by a module's factory and initialised, destroyed with the wrapper. Reading a
    value and saving report their failure to the running test, so a test can use what they answer. */
class Instance
{
public:
    Instance (const PluginModule& module, TestHost& host, const char* id = KELVARO_CLAP_ID);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    /** Made and initialised. */
    [[nodiscard]] bool ok() const noexcept { return plugin != nullptr && initialised; }
    [[nodiscard]] const clap_plugin* get() const noexcept { return plugin; }
    const clap_plugin* operator->() const noexcept { return plugin; }

    [[nodiscard]] const clap_plugin_params& params() const { return *extensionOf<clap_plugin_params> (plugin, CLAP_EXT_PARAMS); }
    [[nodiscard]] const clap_plugin_state& state() const { return *extensionOf<clap_plugin_state> (plugin, CLAP_EXT_STATE); }
    /** Null when the plug-in offers no editor or was not initialised. */
    [[nodiscard]] const clap_plugin_gui* gui() const;

    /** A parameter's plain value by its ID; NaN when the plug-in gives none. */
    [[nodiscard]] double value (const std::string& id) const;

    void flush (const InputEvents& in, OutputEvents& out) const { params().flush (plugin, in.get(), out.get()); }

    /** Host changes of parameters, by ID in plain values, in one flush; answers what the plug-in
        sent back. */
    std::vector<OutputEvents::Event> set (const std::vector<std::pair<std::string, double>>& values) const;

    [[nodiscard]] std::vector<uint8_t> save() const;
    bool load (const std::vector<uint8_t>& bytes) const;

private:
    const clap_plugin* plugin = nullptr;
    bool initialised = false;
};

} // namespace claptest
