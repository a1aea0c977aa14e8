// With the X11 declarations: the framework's display connection is read here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "targets/common/BufferedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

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

Pump::Pump()
{
    startTimer (periodMs);
}

Pump::~Pump()
{
    stopTimer();
}

void Pump::timerCallback()
{
    dispatchBuffered();
}
} // namespace displayevents
