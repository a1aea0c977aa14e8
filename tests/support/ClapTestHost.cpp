/*
 * Implements the test host and its helpers. PluginModule opens a .clap with dlopen and initialises
 * its entry. TestHost fills a clap_host and host-extension tables with capture-less lambdas that
 * find the TestHost again through host_data and record what the plug-in asks. loopPass drives the
 * plug-in's registered timers and descriptors on the calling thread. The event lists and streams
 * expose CLAP structs whose ctx points at the owning object, so a struct from get() is valid only
 * while that object stays at the same address. Instance creates a plug-in through a module's
 * factory and wraps its params and state calls.
 */
#include "support/ClapTestHost.h"

#include <dlfcn.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace claptest
{

// Multiplies by 31 and adds each byte, wrapping modulo 2^32: "ab" gives 97, then 97 * 31 + 98 =
// 3105. The empty string gives 0.
uint32_t hashParameterId (const std::string& id)
{
    uint32_t hash = 0;

    for (const auto c : id)
        hash = hash * 31u + static_cast<uint8_t> (c);

    return hash;
}

//==============================================================================
PluginModule::PluginModule (const std::string& path)
{
    // RTLD_NOW makes an unresolved symbol fail here rather than on first call. RTLD_LOCAL keeps
    // the plug-in's symbols out of later lookups.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        // entry stays null, so isLoaded() is false and getError() holds dlerror's message.
        error = dlerror();
        return;
    }

    entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));

    if (entry == nullptr)
    {
        error = "no clap_entry";
        return;
    }

    // The factory is asked for only after a successful init. A failed init leaves it null and
    // keeps the destructor from calling deinit.
    initialised = entry->init (path.c_str());

    if (initialised)
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

// deinit runs before dlclose, because the entry's code lives in the library being closed.
PluginModule::~PluginModule()
{
    if (initialised)
        entry->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

//==============================================================================
TestHost::TestHost (HostOptions o)
    : options (std::move (o)), mainThread (std::this_thread::get_id())
{
    // host_data is how every callback below reaches this object through of().
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Kelvaro test host";
    host.vendor = "Marrowind";
    host.url = "https://marrowind.example";
    host.version = "1.0";
    host.get_extension = getExtension;
    // The callbacks capture nothing so they convert to the C function pointers; all their state is
    // reached through the host pointer.
    host.request_restart = [] (const clap_host* h) { ++of (h).requestRestartCount; };
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host* h) { ++of (h).requestCallbackCount; };

    // Each rescan's flags are kept in call order.
    params.rescan = [] (const clap_host* h, clap_param_rescan_flags flags) { of (h).rescans.push_back (flags); };
    params.clear = [] (const clap_host*, clap_id, clap_param_clear_flags) {};
    params.request_flush = [] (const clap_host* h) { ++of (h).requestFlushCount; };

    state.mark_dirty = [] (const clap_host* h) { ++of (h).markDirtyCount; };
    latency.changed = [] (const clap_host* h) { ++of (h).latencyChangedCount; };

    gui.resize_hints_changed = [] (const clap_host*) {};
    // Every request is recorded, even when acceptResize refuses it.
    gui.request_resize = [] (const clap_host* h, uint32_t w, uint32_t hgt)
    {
        of (h).resizeRequests.emplace_back (w, hgt);
        return of (h).acceptResize;
    };
    gui.request_show = [] (const clap_host*) { return false; };
    gui.request_hide = [] (const clap_host*) { return false; };
    gui.closed = [] (const clap_host*, bool) {};

    // audioThread holds a default id outside onAudioThread, so is_audio_thread is false on every
    // thread at those times.
    threadCheck.is_main_thread = [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; };
    threadCheck.is_audio_thread = [] (const clap_host* h) { return std::this_thread::get_id() == of (h).audioThread; };

    // Ids start at 1 and only increase. A new timer is first due one period after registration,
    // and a null id is refused.
    timerSupport.register_timer = [] (const clap_host* h, uint32_t period, clap_id* id)
    {
        auto& self = of (h);

        if (id == nullptr)
            return false;

        *id = self.nextTimerId++;
        self.timers.push_back ({ *id, period, std::chrono::steady_clock::now() + std::chrono::milliseconds (period) });
        return true;
    };
    // Answers true only when a timer with that id was removed.
    timerSupport.unregister_timer = [] (const clap_host* h, clap_id id)
    {
        auto& timers = of (h).timers;
        const auto before = timers.size();
        timers.erase (std::remove_if (timers.begin(), timers.end(), [id] (const Timer& t) { return t.id == id; }), timers.end());
        return timers.size() != before;
    };

    // A descriptor already registered is refused. Flags are ignored: every descriptor is polled
    // for POLLIN.
    fdSupport.register_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags)
    {
        auto& fds = of (h).fds;

        if (std::find (fds.begin(), fds.end(), fd) != fds.end())
            return false;

        fds.push_back (fd);
        return true;
    };
    fdSupport.modify_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags)
    {
        const auto& fds = of (h).fds;
        return std::find (fds.begin(), fds.end(), fd) != fds.end();
    };
    fdSupport.unregister_fd = [] (const clap_host* h, int fd)
    {
        auto& fds = of (h).fds;
        const auto it = std::find (fds.begin(), fds.end(), fd);

        if (it == fds.end())
            return false;

        fds.erase (it);
        return true;
    };

    // The lock lets the plug-in log from any thread; a null message is stored as an empty string.
    log.log = [] (const clap_host* h, clap_log_severity severity, const char* msg)
    {
        auto& self = of (h);
        const std::lock_guard<std::mutex> lock (self.logLock);
        self.logLines.push_back ({ severity, msg != nullptr ? msg : "" });
    };

    // info is zeroed first, and at most size - 1 bytes are copied, so a long track name is
    // truncated and its last byte stays zero.
    trackInfo.get = [] (const clap_host* h, clap_track_info* info)
    {
        auto& self = of (h);
        ++self.trackInfoReads;
        *info = {};
        info->flags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_IS_FOR_MASTER;
        std::strncpy (info->name, self.options.trackName.c_str(), sizeof (info->name) - 1);
        return true;
    };
}

// With anyExtension off, nothing is answered. Otherwise params, state, latency and gui are always
// offered, and the rest only when their option is set.
const void* TestHost::getExtension (const clap_host* h, const char* id)
{
    auto& self = of (h);
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (! self.options.anyExtension)
        return nullptr;

    if (is (CLAP_EXT_PARAMS))                                        return &self.params;
    if (is (CLAP_EXT_STATE))                                         return &self.state;
    if (is (CLAP_EXT_LATENCY))                                       return &self.latency;
    if (is (CLAP_EXT_GUI))                                           return &self.gui;
    if (is (CLAP_EXT_THREAD_CHECK) && self.options.threadCheck)      return &self.threadCheck;
    if (is (CLAP_EXT_TIMER_SUPPORT) && self.options.timerSupport)    return &self.timerSupport;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT) && self.options.fdSupport)    return &self.fdSupport;
    if (is (CLAP_EXT_TRACK_INFO) && self.options.trackInfo)          return &self.trackInfo;
    if (is (CLAP_EXT_LOG) && self.options.log)                       return &self.log;

    return nullptr;
}

// Returns a copy taken under the lock, so a caller can read it while the plug-in keeps logging.
std::vector<TestHost::LogLine> TestHost::logged() const
{
    const std::lock_guard<std::mutex> lock (logLock);
    return logLines;
}

// The thread records its id before running fn. join() returns before this function does, so the
// reference to fn outlives the thread. The id is cleared afterwards, so the audio-thread check
// holds only while fn runs.
void TestHost::onAudioThread (const std::function<void()>& fn)
{
    std::thread audio ([this, &fn]
    {
        audioThread = std::this_thread::get_id();
        fn();
    });

    audio.join();
    audioThread = {};
}

// Each pass waits up to 2 ms in poll, and timers fire only once due.
void TestHost::runEventLoop (const clap_plugin* plugin, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
        loopPass (plugin, false, 2);
}

// done is checked before each 10 ms slice. It answers false only when done is still false after
// the deadline has passed.
bool TestHost::runEventLoopUntil (const clap_plugin* plugin, const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        runEventLoop (plugin, std::chrono::milliseconds (10));
    }

    return true;
}

// A zero poll timeout and everyTimerDue fire every timer without waiting.
void TestHost::dispatchOnce (const clap_plugin* plugin)
{
    loopPass (plugin, true, 0);
}

void TestHost::loopPass (const clap_plugin* plugin, bool everyTimerDue, int pollTimeoutMs)
{
    using Clock = std::chrono::steady_clock;

    // The plug-in's extensions are looked up on each pass. Without them, timers are still
    // rescheduled and descriptors still polled, but nothing is delivered.
    const auto* timerExt = extensionOf<clap_plugin_timer_support> (plugin, CLAP_EXT_TIMER_SUPPORT);
    const auto* fdExt = extensionOf<clap_plugin_posix_fd_support> (plugin, CLAP_EXT_POSIX_FD_SUPPORT);

    // Copies: a callback may register or unregister timers and descriptors.
    for (const auto timer : std::vector<Timer> (timers))
    {
        const auto now = Clock::now();

        // A timer not yet due is skipped unless every timer is forced.
        if (now < timer.due && ! everyTimerDue)
            continue;

        // The next due time is set in the live list before the callback, so a timer fires at most
        // once per pass.
        for (auto& t : timers)
            if (t.id == timer.id)
                t.due = now + std::chrono::milliseconds (t.periodMs);

        if (timerExt != nullptr)
            timerExt->on_timer (plugin, timer.id);
    }

    // Built from the live list, after the timer callbacks, so descriptors registered by them are
    // polled too.
    std::vector<pollfd> watched;

    for (const auto fd : fds)
        watched.push_back ({ fd, POLLIN, 0 });

    // With no descriptors, poll just waits out the timeout, so runEventLoop does not spin. A
    // descriptor unregistered by an earlier on_fd in this pass is skipped. POLLIN reports as read,
    // and an error or hang-up alone reports as error.
    if (poll (watched.data(), watched.size(), pollTimeoutMs) > 0)
        for (const auto& w : watched)
            if ((w.revents & (POLLIN | POLLERR | POLLHUP)) != 0 && fdExt != nullptr
                && std::find (fds.begin(), fds.end(), w.fd) != fds.end())
                fdExt->on_fd (plugin, w.fd, (w.revents & POLLIN) != 0 ? CLAP_POSIX_FD_READ : CLAP_POSIX_FD_ERROR);
}

//==============================================================================
InputEvents::InputEvents()
{
    // ctx is how the capture-less callbacks find this object.
    list.ctx = this;
    list.size = [] (const clap_input_events* l) { return static_cast<uint32_t> (static_cast<InputEvents*> (l->ctx)->events.size()); };
    list.get = [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
    {
        const auto& events = static_cast<InputEvents*> (l->ctx)->events;
        // An index past the end answers null rather than reading out of range.
        return index < events.size() ? reinterpret_cast<const clap_event_header*> (events[index].data()) : nullptr;
    };
}

void InputEvents::addParamValue (uint32_t time, clap_id id, double value)
{
    // note_id, port_index, channel and key are -1, CLAP's wildcard, so the value applies to the
    // parameter as a whole.
    clap_event_param_value event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;

    // Each event is kept as its own byte block, so events of different sizes sit in one list and
    // get() returns a header at the start of each block.
    std::vector<uint8_t> bytes (sizeof (event));
    std::memcpy (bytes.data(), &event, sizeof (event));
    events.push_back (std::move (bytes));
}

void InputEvents::addTransport (uint32_t time, const clap_event_transport& transport)
{
    auto event = transport;
    // The caller's header is overwritten; only the transport fields are kept.
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };

    std::vector<uint8_t> bytes (sizeof (event));
    std::memcpy (bytes.data(), &event, sizeof (event));
    events.push_back (std::move (bytes));
}

//==============================================================================
OutputEvents::OutputEvents (size_t cap, bool gestures) : capacity (cap), takesGestures (gestures)
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header* header)
    {
        auto& self = *static_cast<OutputEvents*> (l->ctx);
        const auto isGesture = header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END;

        // Returning false is how a full list, or a host that refuses gestures, answers try_push.
        if (self.events.size() >= self.capacity || (isGesture && ! self.takesGestures))
            return false;

        // Events other than value and gesture keep CLAP_INVALID_ID and 0.0.
        Event e { header->type, header->flags, header->time, CLAP_INVALID_ID, 0.0 };

        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* v = reinterpret_cast<const clap_event_param_value*> (header);
            e.paramId = v->param_id;
            e.value = v->value;
        }
        else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            e.paramId = reinterpret_cast<const clap_event_param_gesture*> (header)->param_id;
        }

        self.events.push_back (e);

        // Runs after the event is stored, so the callback sees it in events.
        if (self.onTaken)
            self.onTaken();

        return true;
    };
}

void HeardEvents::take (const std::vector<OutputEvents::Event>& events)
{
    for (const auto& e : events)
    {
        // The ID as text is only used in fault messages.
        const auto id = std::to_string (e.paramId);

        switch (e.type)
        {
            case CLAP_EVENT_PARAM_VALUE:
                lastValues[e.paramId] = e.value;
                ++valueCounts[e.paramId];
                break;

            case CLAP_EVENT_PARAM_GESTURE_BEGIN:
                ++gestures;
                // A false second from insert means that parameter already had a gesture open.
                if (! openGestures.insert (e.paramId).second)
                    faults.push_back ("gesture begun twice on " + id);
                break;

            case CLAP_EVENT_PARAM_GESTURE_END:
                ++gestures;
                // erase returning 0 means no gesture was open for that parameter.
                if (openGestures.erase (e.paramId) == 0)
                    faults.push_back ("gesture ended unbegun on " + id);
                break;

            default:
                faults.push_back ("unexpected event type " + std::to_string (e.type));
                break;
        }
    }
}

//==============================================================================
OutputStream::OutputStream (size_t c, int64_t f) : chunk (c), failWith (f)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<OutputStream*> (s->ctx);

        // A failWith of 0 or below is returned by every write, and nothing is stored.
        if (self.failWith <= 0)
            return self.failWith;

        // Writes are short when chunk is smaller than the request: chunk 4 and size 10 store and
        // return 4, so the plug-in must loop.
        const auto n = static_cast<size_t> (std::min<uint64_t> (size, self.chunk));
        const auto* bytes = static_cast<const uint8_t*> (buffer);
        self.data.insert (self.data.end(), bytes, bytes + n);
        return static_cast<int64_t> (n);
    };
}

InputStream::InputStream (std::vector<uint8_t> bytes, size_t c, size_t f)
    : data (std::move (bytes)), chunk (c), failAfter (f)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<InputStream*> (s->ctx);

        // Once failAfter bytes have been read, each further read answers -1.
        if (self.position >= self.failAfter)
            return -1;

        // n is the least of the request, chunk, bytes left and bytes before failure. With 10
        // bytes, position 8 and chunk 4, a read returns 2 and the next returns 0. With failAfter 5
        // and position 4, a read returns 1 and the next returns -1.
        const auto n = static_cast<size_t> (std::min<uint64_t> ({ size, self.chunk, self.data.size() - self.position,
                                                                  self.failAfter - self.position }));
        // An empty vector's data() may be null, which memcpy may not be given even for 0 bytes.
        if (n > 0)
            std::memcpy (buffer, self.data.data() + self.position, n);

        self.position += n;
        return static_cast<int64_t> (n);
    };
}

//==============================================================================
Instance::Instance (const PluginModule& module, TestHost& host, const char* id)
    : plugin (module.getFactory()->create_plugin (module.getFactory(), host.get(), id))
{
    // init is called only when the factory made a plug-in. Its result decides ok().
    if (plugin != nullptr)
        initialised = plugin->init (plugin);
}

Instance::~Instance()
{
    // destroy is called whether or not init succeeded.
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

const clap_plugin_gui* Instance::gui() const
{
    // The editor is asked for only when the plug-in was made and initialised.
    return ok() ? extensionOf<clap_plugin_gui> (plugin, CLAP_EXT_GUI) : nullptr;
}

double Instance::value (const std::string& id) const
{
    // The NaN stays when get_value fails, and EXPECT_TRUE records the failure with the ID.
    double v = std::nan ("");
    EXPECT_TRUE (params().get_value (plugin, hashParameterId (id), &v)) << id;
    return v;
}

std::vector<OutputEvents::Event> Instance::set (const std::vector<std::pair<std::string, double>>& values) const
{
    // All changes go at time 0 in a single flush, and the events the plug-in pushed back are
    // returned.
    InputEvents in;
    for (const auto& [id, value] : values)
        in.addParamValue (0, hashParameterId (id), value);

    OutputEvents out;
    flush (in, out);
    return out.events;
}

std::vector<uint8_t> Instance::save() const
{
    // The default stream takes whole writes and never fails, so only the plug-in's own failure
    // shows.
    OutputStream stream;
    EXPECT_TRUE (state().save (plugin, stream.get()));
    return stream.data;
}

bool Instance::load (const std::vector<uint8_t>& bytes) const
{
    // The default stream hands over whole reads and never fails, so a false result is the
    // plug-in's.
    InputStream stream (bytes);
    return state().load (plugin, stream.get());
}

} // namespace claptest
