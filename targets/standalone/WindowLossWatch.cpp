// With the X11 declarations: the watch makes its own display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "targets/standalone/WindowLossWatch.h"

#include <utility>

namespace standaloneapp
{
namespace
{
::Display* asDisplay (void* d) { return static_cast<::Display*> (d); }
} // namespace

WindowLossWatch::WindowLossWatch (juce::Component& w, std::function<void()> callback)
    : window (w), onLost (std::move (callback))
{
    auto* x = juce::X11Symbols::getInstance();

    if (window.getPeer() == nullptr || x == nullptr || (display = x->xOpenDisplay (nullptr)) == nullptr)
        return;

    juce::LinuxEventLoop::registerFdCallback (x->xConnectionNumber (asDisplay (display)), [this] (int) { readEvents(); });

    // The window is taken up on the next round of the loop: a window gone already is then told
    // from there, never from inside this constructor, before its owner holds it.
    triggerAsyncUpdate();
}

WindowLossWatch::~WindowLossWatch()
{
    cancelPendingUpdate();

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::LinuxEventLoop::unregisterFdCallback (x->xConnectionNumber (asDisplay (display)));
    x->xCloseDisplay (asDisplay (display));
}

void WindowLossWatch::handleAsyncUpdate()
{
    if (watched == 0)
        followPeer();

    // The replies just read may have brought events along, which the descriptor no longer shows.
    readEvents();
}

void WindowLossWatch::followPeer()
{
    auto* x = juce::X11Symbols::getInstance();

    // A window destroyed before it could be watched has its destruction never told: each one is
    // checked after asking for its events.
    for (;;)
    {
        auto* peer = window.getPeer();
        const auto current = peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;

        // The peer still names the window that went, or has none: nothing is left to show.
        if (current == 0 || current == watched)
        {
            lost();
            return;
        }

        watched = current;
        x->xSelectInput (asDisplay (display), watched, StructureNotifyMask);

        XWindowAttributes attributes {};
        if (x->xGetWindowAttributes (asDisplay (display), watched, &attributes) != 0)
            return;
    }
}

void WindowLossWatch::readEvents()
{
    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();

    // Only this loop reads the connection, so nothing stays in Xlib's queue once it ends.
    while (x->xPending (asDisplay (display)) > 0)
    {
        XEvent event {};
        x->xNextEvent (asDisplay (display), &event);

        if (event.type == DestroyNotify && event.xdestroywindow.window == watched)
            followPeer();
    }
}

void WindowLossWatch::lost()
{
    if (std::exchange (reported, true) || onLost == nullptr)
        return;

    onLost();
}
} // namespace standaloneapp
