/*
 * Holds one Xlib connection through which tests watch another program's windows from outside. It
 * finds a viewable window by title and owning process with a depth-first walk of the window tree,
 * reads its screen position and its pixels, and acts on it by sending a close request, destroying
 * it, raising it, or clicking through the XTest extension. X errors are forgiven before
 * connecting, because windows can vanish during a walk. Several calls sync with the server, so
 * what earlier calls did is settled when the next call reads.
 */
#include "support/XConnection.h"

#include "support/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// JUCE takes a press and release at once as a click; a pause lets it see them apart.
constexpr auto pressPause = std::chrono::milliseconds (50);
// Retrying every 50 ms for up to 20 seconds gives about 400 attempts.
constexpr auto connectDeadline = std::chrono::seconds (20);
constexpr auto connectRetry = std::chrono::milliseconds (50);
} // namespace

XConnection::XConnection()
{
    // A window may vanish between listing and asking about it; that error is expected and harmless.
    testsupport::forgiveXErrors();

    // Xvfb resets itself when its last client leaves (the program of the previous test, say) and
    // refuses connections for that moment.
    const auto deadline = std::chrono::steady_clock::now() + connectDeadline;
    // The loop stops as soon as a connection opens, or once the deadline has passed, leaving
    // display null.
    while ((display = XOpenDisplay (nullptr)) == nullptr && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (connectRetry);
}

XConnection::~XConnection()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

std::optional<Window> XConnection::findMappedWindow (const std::string& title, pid_t owner) const
{
    // Earlier requests on this connection, such as a raise or a destroy, are handled before the
    // tree is walked.
    XSync (display, False);
    return search (DefaultRootWindow (display), title, owner);
}

std::optional<juce::Rectangle<int>> XConnection::screenBounds (Window window) const
{
    XWindowAttributes attributes {};
    // XGetWindowAttributes answers zero when it fails, as for a window that is gone, and that
    // becomes no result.
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // Translating (0, 0) into root coordinates gives the window's top-left on the screen, however
    // deeply it is nested; the size comes from the attributes.
    if (XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
}

juce::Image XConnection::capture (Window window) const
{
    XSync (display, False);
    XWindowAttributes a {};
    // Only a viewable window can be read, so a null image stands for any other state.
    if (XGetWindowAttributes (display, window, &a) == 0 || a.map_state != IsViewable)
        return {};

    auto* x = XGetImage (display, window, 0, 0, (unsigned) a.width, (unsigned) a.height, AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};

    // Setting the top byte to 0xff makes each pixel opaque, because the X pixel carries only
    // colour bits.
    juce::Image image (juce::Image::RGB, a.width, a.height, false);
    for (int py = 0; py < a.height; ++py)
        for (int px = 0; px < a.width; ++px)
            image.setPixelAt (px, py, juce::Colour ((juce::uint32) (XGetPixel (x, px, py) | 0xff000000)));
    XDestroyImage (x);
    return image;
}

void XConnection::askToClose (Window window) const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // WM_PROTOCOLS with WM_DELETE_WINDOW in the first data word is the ICCCM close request a
    // window manager sends, with the timestamp in the second; an empty event mask delivers it to
    // the client that created the window.
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // A flush is enough, since the request only has to leave this connection; the test then
    // watches for the program's reaction.
    XFlush (display);
}

bool XConnection::takesCloseRequests (Window window) const
{
    Atom* protocols = nullptr;
    int count = 0;
    // XGetWMProtocols answers zero when the window has no WM_PROTOCOLS, and such a window counts
    // as not taking close requests.
    if (XGetWMProtocols (display, window, &protocols, &count) == 0)
        return false;

    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    const auto named = std::find (protocols, protocols + count, deleteWindow) != protocols + count;
    XFree (protocols);
    return named;
}

void XConnection::destroy (Window window) const
{
    XDestroyWindow (display, window);
    XSync (display, False);
}

void XConnection::raise (Window window) const
{
    XRaiseWindow (display, window);
    XSync (display, False);
}

bool XConnection::clickAt (juce::Point<int> screenPoint) const
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Answers false when the server has no XTest, so a caller can tell a click that was never sent
    // from one that had no effect.
    if (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == False)
        return false;
    // The real pointer moves first, so the button events go to whatever window is on screen at
    // that point.
    XTestFakeMotionEvent (display, DefaultScreen (display), screenPoint.x, screenPoint.y, CurrentTime);
    XSync (display, False);
    std::this_thread::sleep_for (pressPause);
    // Button 1 is pressed (True) and released (False), with a pause before each step, as
    // pressPause's comment explains.
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    std::this_thread::sleep_for (pressPause);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    return true;
}

std::optional<Window> XConnection::search (Window parent, const std::string& title, pid_t owner) const
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return std::nullopt;

    std::optional<Window> found;
    // Depth-first in XQueryTree order, bottom to top, stopping at the first match; a child that
    // does not match is searched in turn, so a match nested at any depth is found.
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && titleOf (children[i]) == title && processOf (children[i]) == owner)
            found = children[i];
        else
            found = search (children[i], title, owner);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

pid_t XConnection::processOf (Window window) const
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    // _NET_WM_PID is one CARDINAL of format 32, and Xlib hands format-32 items back as C longs,
    // hence the unsigned long read; any other reply leaves pid at -1.
    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                            &type, &format, &items, &after, &data)
            == Success
        && data != nullptr && format == 32 && items == 1)
        pid = (pid_t) *reinterpret_cast<const unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return pid;
}

// JUCE writes the title as UTF-8 into WM_NAME (other toolkits into _NET_WM_NAME), which
// XFetchName does not read; take the text of either, whatever its type.
std::string XConnection::titleOf (Window window) const
{
    // _NET_WM_NAME is read first and the first non-empty text wins; a length of 1024 in 32-bit
    // units reads up to 4096 bytes, and with format 8, items counts bytes.
    for (const auto* property : { "_NET_WM_NAME", "WM_NAME" })
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 1024, False,
                                AnyPropertyType, &type, &format, &items, &after, &data)
                == Success
            && data != nullptr && format == 8)
            title.assign (reinterpret_cast<const char*> (data), items);
        if (data != nullptr)
            XFree (data);
        if (! title.empty())
            return title;
    }
    return {};
}
