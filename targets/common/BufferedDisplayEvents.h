#pragma once

// Xlib reads ahead whenever a call waits for the X server (painting, a pointer query, a flush),
// and the display's descriptor then shows nothing of what it read. A loop that waits on the
// descriptor alone leaves those events until the next traffic, which on an idle desktop may never
// come: a click or a close request goes unanswered. The framework's own loops wait that way.

#include <juce_events/juce_events.h>

namespace displayevents
{
/** Whether Xlib holds events already read from the framework's display connection. */
[[nodiscard]] bool anyBuffered();

/** Hands them to the framework's handler, which reads on until Xlib holds nothing more. */
void dispatchBuffered();

/** For a program whose loop is the framework's own: while it lives, buffered events are handed
    over within a few milliseconds. Message thread only. */
class Pump final : private juce::Timer
{
public:
    Pump();
    ~Pump() override;

    static constexpr int periodMs = 10;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (Pump)
};
} // namespace displayevents
