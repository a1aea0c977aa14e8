#include "support/ParentWindow.h"

#include "support/WindowManagerAtoms.h"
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
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (auto* display = XOpenDisplay (nullptr))
            return display;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return nullptr;
}
} // namespace

ParentWindow::ParentWindow() : display (openDisplay())
{
    if (display == nullptr)
        return;

    testsupport::forgiveXErrors();

    for (const auto* name : testsupport::windowManagerAtoms)
        XInternAtom (display, name, False);

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 1000, 0, 0, background);
    XMapWindow (display, window);
    XSync (display, False);
}

ParentWindow::~ParentWindow()
{
    if (display == nullptr)
        return;

    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

std::vector<Window> ParentWindow::children() const
{
    XSync (display, False);
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;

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

    if (a.map_state != IsViewable)
        return result;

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

    return static_cast<double> (std::count_if (p.begin(), p.end(), [] (auto v) { return v != background; })) / static_cast<double> (p.size());
}

void ParentWindow::sendClick (Window w, int x, int y) const
{
    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        auto& button = event.xbutton;
        button.type = type;
        button.display = display;
        button.window = w;
        button.root = DefaultRootWindow (display);
        button.time = CurrentTime;
        button.x = x;
        button.y = y;
        button.x_root = x;
        button.y_root = y;
        button.state = type == ButtonRelease ? Button1Mask : 0;
        button.button = Button1;
        button.same_screen = True;
        XSendEvent (display, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    XSync (display, False);
}

} // namespace claptest
