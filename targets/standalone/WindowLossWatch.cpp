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

WindowLossWatch::WindowLossWatch (juce::Component& window, std::function<void()> callback)
    : onLost (std::move (callback))
{
    auto* peer = window.getPeer();
    auto* x = juce::X11Symbols::getInstance();

    if (peer == nullptr || x == nullptr || (display = x->xOpenDisplay (nullptr)) == nullptr)
        return;

    watched = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    x->xSelectInput (asDisplay (display), watched, StructureNotifyMask);

    // Gone already, before it could be watched: its destruction will never be told.
    XWindowAttributes attributes {};
    if (x->xGetWindowAttributes (asDisplay (display), watched, &attributes) == 0)
        goneBeforeWatched = true;
    else
        listening = true;

    if (listening)
        juce::LinuxEventLoop::registerFdCallback (x->xConnectionNumber (asDisplay (display)), [this] (int) { readEvents(); });

    // The reply just read may have brought events along, which the descriptor no longer shows.
    triggerAsyncUpdate();
}

WindowLossWatch::~WindowLossWatch()
{
    cancelPendingUpdate();

    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    if (listening)
        juce::LinuxEventLoop::unregisterFdCallback (x->xConnectionNumber (asDisplay (display)));
    x->xCloseDisplay (asDisplay (display));
}

void WindowLossWatch::handleAsyncUpdate()
{
    if (goneBeforeWatched)
        lost();
    else
        readEvents();
}

void WindowLossWatch::readEvents()
{
    if (! listening)
        return;

    auto* x = juce::X11Symbols::getInstance();

    // Only this loop reads the connection, so nothing stays in Xlib's queue once it ends.
    while (x->xPending (asDisplay (display)) > 0)
    {
        XEvent event {};
        x->xNextEvent (asDisplay (display), &event);

        if (event.type == DestroyNotify && event.xdestroywindow.window == watched)
            lost();
    }
}

void WindowLossWatch::lost()
{
    if (std::exchange (reported, true) || onLost == nullptr)
        return;

    onLost();
}
} // namespace standaloneapp
