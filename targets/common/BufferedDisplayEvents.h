#pragma once

// Xlib reads ahead whenever a call waits for the X server (painting, a pointer query, a flush),
// and the display's descriptor then shows nothing of what it read. A loop that waits on the
// descriptor alone leaves those events until the next traffic, which on an idle desktop may never
// come: a click or a close request goes unanswered. The framework's own loops wait that way.

#include <juce_events/juce_events.h>
#include <memory>

namespace displayevents
{
/** Whether Xlib holds events already read from the framework's display connection. */
[[nodiscard]] bool anyBuffered();

/** Hands them to the framework's handler, which reads on until Xlib holds nothing more. */
void dispatchBuffered();

/** For a program whose loop is the framework's own: while it lives, whatever the loop dispatches
    is followed in the same round by a look at Xlib's queue, so buffered events are handed over
    without waiting for more traffic and without waking the program when nothing happens.
    Message thread only. */
class Pump final
{
public:
    Pump();
    ~Pump();

private:
    class Copies;
    std::unique_ptr<Copies> copies;

    JUCE_DECLARE_NON_COPYABLE (Pump)
};
} // namespace displayevents
