/*
 * Opens its own X connection and makes a top-level 1200x1000 window filled with background, then
 * reads back what the tests need: the windows an editor puts under it, their attributes and
 * pixels, and the share of pixels that differ from background. Pointer input is made with
 * XSendEvent, so it goes straight to the named window, always as the first button. children and
 * pixels sync first, so this connection's pending requests are handled before the server is asked.
 */
#include "support/ParentWindow.h"

#include "support/XErrors.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace claptest
{
namespace
{
// Right after a test, Xvfb may refuse a new connection for a moment (EAGAIN): ask again.
Display* openDisplay()
{
    // Without DISPLAY there is no server to wait for, so this returns at once rather than retrying
    // for 20 seconds.
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;

    // Retrying every 20 ms until 20 seconds have passed gives about 1000 attempts before the
    // answer is null.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    for (;;)
    {
        if (auto* display = XOpenDisplay (nullptr))
            return display;

        if (std::chrono::steady_clock::now() > deadline)
            return nullptr;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace

// display is const and set only here; when it is null, window stays 0 and the destructor does
// nothing.
ParentWindow::ParentWindow() : display (openDisplay())
{
    if (display == nullptr)
        return;

    // This is set before any window request on this connection, so an X error it causes is
    // forgiven and counted rather than ending the run.
    testsupport::forgiveXErrors();

    // There is no border and the fill is background, so any pixel that differs from background was
    // painted by something else.
    window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 1000, 0, 0, background);
    XMapWindow (display, window);
    // Returns only once the server has handled the create and the map, so the window id is ready
    // for an editor to embed into.
    XSync (display, False);
}

ParentWindow::~ParentWindow()
{
    if (display == nullptr)
        return;

    // Destroying the parent also destroys any child windows still under it.
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

std::vector<Window> ParentWindow::children() const
{
    XSync (display, False);
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;

    // XQueryTree answers zero on failure, which leaves the result empty; on success the children
    // come bottom to top in stacking order.
    if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
    {
        result.assign (list, list + count);
        XFree (list);
    }

    return result;
}

XWindowAttributes ParentWindow::attributes (Window w) const
{
    XWindowAttributes a {};
    XGetWindowAttributes (display, w, &a);
    return a;
}

std::vector<unsigned long> ParentWindow::pixels (Window w) const
{
    XSync (display, False);
    const auto a = attributes (w);
    std::vector<unsigned long> result;

    // XGetImage cannot read a window that is not viewable, so an empty vector reports that, and
    // paintedFraction turns it into 0.
    if (a.map_state != IsViewable)
        return result;

    // Pixels are stored row by row, at index y * width + x, and masked to 24 colour bits so that
    // they compare directly with background.
    if (auto* image = XGetImage (display, w, 0, 0, static_cast<unsigned> (a.width), static_cast<unsigned> (a.height), AllPlanes, ZPixmap))
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                result.push_back (XGetPixel (image, x, y) & 0xffffff);

        XDestroyImage (image);
    }

    return result;
}

double ParentWindow::paintedFraction (Window w) const
{
    const auto p = pixels (w);

    if (p.empty())
        return 0.0;

    // A 100x100 window with 2500 pixels equal to background gives 7500 / 10000 = 0.75.
    return static_cast<double> (std::count_if (p.begin(), p.end(), [] (auto v) { return v != background; })) / static_cast<double> (p.size());
}

void ParentWindow::sendPointer (Window w, int type, int x, int y) const
{
    XEvent event {};

    // Motion carries Button1Mask in state, so the receiver sees the first button held, as during a
    // drag.
    if (type == MotionNotify)
    {
        auto& motion = event.xmotion;
        motion.type = MotionNotify;
        motion.display = display;
        motion.window = w;
        motion.root = DefaultRootWindow (display);
        motion.time = CurrentTime;
        motion.x = motion.x_root = x;
        motion.y = motion.y_root = y;
        motion.state = Button1Mask;
        motion.same_screen = True;
        // With propagate False, the event goes only to clients that selected one of these masks on
        // w itself, not to its ancestors.
        XSendEvent (display, w, False, PointerMotionMask | ButtonMotionMask | Button1MotionMask, &event);
        return;
    }

    auto& button = event.xbutton;
    button.type = type;
    button.display = display;
    button.window = w;
    button.root = DefaultRootWindow (display);
    button.time = CurrentTime;
    button.x = button.x_root = x;
    button.y = button.y_root = y;
    // X state describes the moment just before the event: the button is already down at release
    // and not yet down at press.
    button.state = type == ButtonRelease ? Button1Mask : 0;
    button.button = Button1;
    button.same_screen = True;
    XSendEvent (display, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

void ParentWindow::sendClick (Window w, int x, int y) const
{
    sendPointer (w, ButtonPress, x, y);
    sendPointer (w, ButtonRelease, x, y);
    // Both sends are handled by the server before this returns.
    XSync (display, False);
}

void ParentWindow::sendDrag (Window w, int x, int fromY, int toY, int steps) const
{
    sendPointer (w, ButtonPress, x, fromY);

    // Integer steps from 100 to 40 in 4 steps give 85, 70, 55 and 40, so the last move lands
    // exactly on toY; with steps 0 the press is followed straight by the release.
    for (int i = 1; i <= steps; ++i)
        sendPointer (w, MotionNotify, x, fromY + (toY - fromY) * i / steps);

    sendPointer (w, ButtonRelease, x, toY);
    XSync (display, False);
}

} // namespace claptest
