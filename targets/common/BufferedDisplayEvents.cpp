// With the X11 declarations: the framework's display connection is read here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "targets/common/BufferedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace displayevents
{
namespace
{
::Display* displayWithBufferedEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return nullptr;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0 ? display : nullptr;
}
} // namespace

bool anyBuffered()
{
    return displayWithBufferedEvents() != nullptr;
}

void dispatchBuffered()
{
    if (auto* display = displayWithBufferedEvents())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

// The loop polls its descriptors in ascending order and calls, one after another, every callback
// whose descriptor was ready. A copy numbered above its original is ready whenever the original
// is, so its callback runs in the same round, just after the original's: after the messages or X
// events that may have left something in Xlib's queue.
class Pump::Copies final : private juce::LinuxEventLoopInternal::Listener
{
public:
    Copies()
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        follow();
    }

    ~Copies() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

        for (const auto& [fd, copy] : copies)
            drop (copy);
    }

private:
    void fdCallbacksChanged() override { follow(); }

    void follow()
    {
        // Our own registrations come back here.
        if (std::exchange (following, true))
            return;

        // The loop lists our copies too: only the framework's own descriptors want one.
        auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
        const auto isOurs = [this] (int fd)
        {
            return std::any_of (copies.begin(), copies.end(), [fd] (const auto& entry) { return entry.second == fd; });
        };
        wanted.erase (std::remove_if (wanted.begin(), wanted.end(), isOurs), wanted.end());

        for (auto it = copies.begin(); it != copies.end();)
        {
            if (std::find (wanted.begin(), wanted.end(), it->first) == wanted.end())
            {
                drop (it->second);
                it = copies.erase (it);
            }
            else
            {
                ++it;
            }
        }

        for (const auto fd : wanted)
        {
            if (copies.count (fd) != 0)
                continue;

            const auto copy = ::fcntl (fd, F_DUPFD_CLOEXEC, fd + 1);
            if (copy < 0)
                continue;

            copies.emplace (fd, copy);
            juce::LinuxEventLoop::registerFdCallback (copy, [] (int) { dispatchBuffered(); });
        }

        following = false;
    }

    static void drop (int copy)
    {
        juce::LinuxEventLoop::unregisterFdCallback (copy);
        ::close (copy);
    }

    // The framework's descriptors and the copies of them that the loop watches for us.
    std::map<int, int> copies;
    bool following = false;
};

Pump::Pump()
    : copies (std::make_unique<Copies>())
{
    // What was read ahead before now has no dispatch to follow: one message brings the loop round.
    if (anyBuffered())
        juce::MessageManager::callAsync ([] {});
}

Pump::~Pump() = default;
} // namespace displayevents
