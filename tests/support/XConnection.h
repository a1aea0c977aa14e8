#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <sys/types.h>

// Xlib's types without its header, whose macros clash with JUCE's names.
typedef struct _XDisplay Display;
using Window = unsigned long;

// The X display of the test run, where the tests find the program's window and operate it as a
// user would.
class XConnection
{
public:
    XConnection();
    ~XConnection();

    [[nodiscard]] Display* get() const noexcept { return display; }

    // A mapped window of the given process anywhere below the root whose title is exactly the
    // given text; other tests may have windows on the same display.
    [[nodiscard]] std::optional<Window> findMappedWindow (const std::string& title, pid_t owner) const;

    // The window's outer rectangle on the screen: x, y, width, height.
    [[nodiscard]] std::optional<juce::Rectangle<int>> screenBounds (Window window) const;

    // The window's pixels as the screen shows them; an invalid image when they cannot be read.
    [[nodiscard]] juce::Image capture (Window window) const;

    void askToClose (Window window) const;

    // Whether the window's WM_PROTOCOLS property names WM_DELETE_WINDOW, as a window manager reads
    // it to decide whether its close box asks the program or kills the client.
    [[nodiscard]] bool takesCloseRequests (Window window) const;

    // Destroys the window as another client may (a kill tool): no request, the window just goes.
    void destroy (Window window) const;

    // Puts the window above the others on the display (tests running alongside may open theirs).
    void raise (Window window) const;

    // A real pointer click (through the XTEST extension) at a point on the screen.
    [[nodiscard]] bool clickAt (juce::Point<int> screenPoint) const;

private:
    [[nodiscard]] std::optional<Window> search (Window parent, const std::string& title, pid_t owner) const;
    [[nodiscard]] pid_t processOf (Window window) const;
    [[nodiscard]] std::string titleOf (Window window) const;

    Display* display = nullptr;
};
