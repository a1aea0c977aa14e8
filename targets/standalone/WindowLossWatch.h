#pragma once

// The framework takes no notice when another client destroys its window (a kill tool, a desktop
// shell tidying up): the program would run on with nothing to show and nothing to close.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace standaloneapp
{
/** Calls onLost on the message thread once the X window of the given component's peer has been
    destroyed by anyone but the framework. When the framework makes the peer's window anew (a
    change of style does), the new window is watched instead. It listens through an X connection
    of its own, since the framework's connection drops that event. Without a display or a peer it
    watches nothing. Message thread only; destroy it before the component leaves the desktop. */
class WindowLossWatch final : private juce::AsyncUpdater
{
public:
    WindowLossWatch (juce::Component& window, std::function<void()> onLost);
    ~WindowLossWatch() override;

private:
    void handleAsyncUpdate() override;
    void readEvents();
    void followPeer();
    void lost();

    juce::Component& window;
    void* display = nullptr;
    unsigned long watched = 0;
    std::function<void()> onLost;
    bool reported = false;

    JUCE_DECLARE_NON_COPYABLE (WindowLossWatch)
};
} // namespace standaloneapp
