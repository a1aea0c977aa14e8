#pragma once

#include "targets/clap/ClapInterface.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace clapwrap
{

/** How one plug-in instance reaches its host's event loop. */
struct HostLoopLink
{
    const clap_host* host = nullptr;
    const clap_host_posix_fd_support* fdSupport = nullptr;
    const clap_host_timer_support* timerSupport = nullptr;

    // Filled in while this link carries the loop.
    std::vector<int> registeredFds;
    clap_id timerId = CLAP_INVALID_ID;

    [[nodiscard]] bool canCarryLoop() const noexcept { return fdSupport != nullptr || timerSupport != nullptr; }
};

/** The framework's message loop for all instances in the process.

    The framework starts with the thread that creates the first instance, the host's main thread,
    as its message thread. While any instance's host offers posix-fd-support or timer-support,
    that host's event loop dispatches the framework's messages on the main thread: through the
    framework's file descriptors (its message queue, the X display) where the host watches
    descriptors, else from a host timer. Instances whose host offers neither fall back to the
    framework's own background message thread, as the framework's other Linux wrappers do before
    a host loop is attached; they get no editor, since an editor must live on the thread that the
    host calls it from.

    One shared object per process, created with the first instance and gone with the last.
    All calls on the host's main thread.
*/
class MessageLoop final
{
public:
    MessageLoop();
    ~MessageLoop();

    void attach (HostLoopLink& link);
    void detach (HostLoopLink& link);

    void addSelfDriven();
    void removeSelfDriven();

    [[nodiscard]] bool isHostDriven() const noexcept { return ! links.empty(); }

    void onFd (HostLoopLink& link, int fd);
    void onTimer (HostLoopLink& link, clap_id timerId);

    /** Dispatches whatever messages are waiting; also what the host's timer does. */
    static void dispatchPending();

    /** For the host's calls that talk to the X server outside a dispatch (the editor's): when
        they leave events in Xlib's buffer, a message brings the host's loop back for them. */
    static void wakeForBufferedDisplayEvents();

    static constexpr uint32_t timerPeriodMs = 10;

private:
    class FdListener;
    class FallbackThread;

    void connect (HostLoopLink& link);
    void disconnect (HostLoopLink& link);
    void syncFds();
    void takeOverMessageThread();
    void updateFallbackThread();

    std::vector<HostLoopLink*> links;
    int selfDrivenCount = 0;
    std::unique_ptr<FallbackThread> fallbackThread;
    std::unique_ptr<FdListener> fdListener;

    JUCE_DECLARE_NON_COPYABLE (MessageLoop)
};

} // namespace clapwrap
