#pragma once

// A host's own top-level X11 window for the tests to embed an editor in, on a connection of the
// host's own, with what the tests read back from the X server. X errors are forgiven and counted
// (support/XErrors.h).

#include <X11/Xlib.h>

#include <vector>

namespace claptest
{

class ParentWindow
{
public:
    /** Without a display (no DISPLAY), display stays null and nothing else works. */
    ParentWindow();
    ~ParentWindow();

    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

    static constexpr unsigned long background = 0xff00ff;

    [[nodiscard]] std::vector<Window> children() const;
    [[nodiscard]] XWindowAttributes attributes (Window w) const;

    /** The window's pixels as the screen shows them; empty when it cannot be read. */
    [[nodiscard]] std::vector<unsigned long> pixels (Window w) const;
    [[nodiscard]] double paintedFraction (Window w) const;

    /** A press and release of the first button at (x, y) in window w, sent as the server would
        send them; on return the server has passed them on to the window's owner. */
    void sendClick (Window w, int x, int y) const;

    /** A press of the first button at (x, fromY), moves in steps to (x, toY) and the release
        there, as a hand drags a fader; on return the server has passed them on. */
    void sendDrag (Window w, int x, int fromY, int toY, int steps) const;

    Display* const display;
    Window window = 0;

private:
    void sendPointer (Window w, int type, int x, int y) const;
};

} // namespace claptest
