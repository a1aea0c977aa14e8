// With the X11 declarations, which the message thread needs to open the display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "targets/clap/ClapMessageLoop.h"
#include "targets/common/BufferedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>

namespace juce
{
// The framework's Linux message dispatch, as its plug-in wrappers call it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace clapwrap
{
// What the framework's plug-in message thread does, without the quit message its destructor
// posts: that would stop every later message while the framework lives on past this loop.
class MessageLoop::FallbackThread final : private juce::Thread
{
public:
    FallbackThread() : juce::Thread ("CLAP message thread") {}
    ~FallbackThread() override { stop(); }

    void start()
    {
        startThread (Priority::high);

        // The calling thread goes on only once this one has the messages.
        started.wait (10000);
    }

    void stop()
    {
        signalThreadShouldExit();
        stopThread (-1);
    }

    [[nodiscard]] bool isRunning() const noexcept { return isThreadRunning(); }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::XWindowSystem::getInstance();
        started.signal();

        while (! threadShouldExit())
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

            displayevents::dispatchBuffered();
        }
    }

    juce::WaitableEvent started;
};

// The framework tells us when it starts or stops watching a descriptor (the X display appears
// with the first window), so that the host watches the same set.
class MessageLoop::FdListener final : public juce::LinuxEventLoopInternal::Listener
{
public:
    explicit FdListener (MessageLoop& o) : owner (o)   { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }
    ~FdListener() override                             { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    void fdCallbacksChanged() override                 { owner.syncFds(); }

private:
    MessageLoop& owner;
};

MessageLoop::MessageLoop()
    : fdListener (std::make_unique<FdListener> (*this))
{
}

MessageLoop::~MessageLoop()
{
    // Every instance has detached or removed itself: nothing registered, no fallback running.
    jassert (links.empty() && selfDrivenCount == 0);
}

void MessageLoop::attach (HostLoopLink& link)
{
    jassert (link.canCarryLoop());

    if (std::find (links.begin(), links.end(), &link) != links.end())
        return;

    links.push_back (&link);
    updateFallbackThread();

    if (links.size() == 1)
        connect (link);
}

void MessageLoop::detach (HostLoopLink& link)
{
    const auto it = std::find (links.begin(), links.end(), &link);

    if (it == links.end())
        return;

    const auto wasCarrying = (it == links.begin());
    disconnect (link);
    links.erase (it);

    // The loop moves to another instance's host; the framework's registrations stay as they are.
    if (wasCarrying && ! links.empty())
        connect (*links.front());

    updateFallbackThread();
}

void MessageLoop::addSelfDriven()
{
    ++selfDrivenCount;
    updateFallbackThread();
}

void MessageLoop::removeSelfDriven()
{
    jassert (selfDrivenCount > 0);
    selfDrivenCount = juce::jmax (0, selfDrivenCount - 1);
    updateFallbackThread();
}

void MessageLoop::onFd (HostLoopLink& link, int fd)
{
    if (links.empty() || links.front() != &link)
        return;

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    // The descriptor showed only what Xlib had not read yet.
    displayevents::dispatchBuffered();
}

void MessageLoop::onTimer (HostLoopLink& link, clap_id timerId)
{
    if (links.empty() || links.front() != &link || link.timerId != timerId)
        return;

    dispatchPending();
    displayevents::dispatchBuffered();
}

void MessageLoop::dispatchPending()
{
    // Bounded, so that a message that keeps posting itself cannot hold the host's main thread.
    for (int round = 0; round < 16; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void MessageLoop::wakeForBufferedDisplayEvents()
{
    if (displayevents::anyBuffered())
        juce::MessageManager::callAsync ([] {});
}

void MessageLoop::connect (HostLoopLink& link)
{
    takeOverMessageThread();

    if (link.fdSupport != nullptr)
    {
        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (link.fdSupport->register_fd (link.host, fd, CLAP_POSIX_FD_READ))
                link.registeredFds.push_back (fd);

        if (! link.registeredFds.empty())
            return;
    }

    if (link.timerSupport != nullptr)
    {
        clap_id id = CLAP_INVALID_ID;

        if (link.timerSupport->register_timer (link.host, timerPeriodMs, &id))
            link.timerId = id;
    }
}

void MessageLoop::disconnect (HostLoopLink& link)
{
    if (link.fdSupport != nullptr)
        for (auto fd : link.registeredFds)
            link.fdSupport->unregister_fd (link.host, fd);

    link.registeredFds.clear();

    if (link.timerSupport != nullptr && link.timerId != CLAP_INVALID_ID)
        link.timerSupport->unregister_timer (link.host, link.timerId);

    link.timerId = CLAP_INVALID_ID;
}

void MessageLoop::syncFds()
{
    if (links.empty())
        return;

    auto& link = *links.front();

    if (link.fdSupport == nullptr || link.timerId != CLAP_INVALID_ID)
        return;

    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (wanted.begin(), wanted.end());

    for (auto it = link.registeredFds.begin(); it != link.registeredFds.end();)
    {
        if (! std::binary_search (wanted.begin(), wanted.end(), *it))
        {
            link.fdSupport->unregister_fd (link.host, *it);
            it = link.registeredFds.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (auto fd : wanted)
        if (std::find (link.registeredFds.begin(), link.registeredFds.end(), fd) == link.registeredFds.end())
            if (link.fdSupport->register_fd (link.host, fd, CLAP_POSIX_FD_READ))
                link.registeredFds.push_back (fd);
}

void MessageLoop::takeOverMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstance();

    if (! messageManager->isThisTheMessageThread())
        messageManager->setCurrentThreadAsMessageThread();
}

void MessageLoop::updateFallbackThread()
{
    const auto wanted = links.empty() && selfDrivenCount > 0;

    if (wanted)
    {
        if (fallbackThread == nullptr)
            fallbackThread = std::make_unique<FallbackThread>();

        if (! fallbackThread->isRunning())
            fallbackThread->start();
    }
    else if (fallbackThread != nullptr && fallbackThread->isRunning())
    {
        fallbackThread->stop();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
}

} // namespace clapwrap
