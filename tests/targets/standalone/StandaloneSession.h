#pragma once

// What the tests of the built Standalone program share: the program started with its own HOME (and
// whatever else its environment needs), its window found and operated on the X display of the test
// run, and its settings file.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Xlib's types without its header, whose macros clash with JUCE's names.
typedef struct _XDisplay Display;
using Window = unsigned long;

namespace standalone
{
inline const char* const windowTitle = "Kelvaro VLB-350";
inline constexpr auto startDeadline = std::chrono::seconds (30);
inline constexpr auto quitDeadline = std::chrono::seconds (10);
inline constexpr auto pollInterval = std::chrono::milliseconds (50);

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

    void askToClose (Window window) const;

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

// A program started with HOME replaced and the given variables added to the test's environment;
// killed by its process id if a test leaves it running.
class ChildProgram
{
public:
    ChildProgram (const char* path, const juce::File& home, const std::vector<std::pair<std::string, std::string>>& extraVariables = {});
    ~ChildProgram();

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;

    [[nodiscard]] bool started() const noexcept { return pid > 0; }
    [[nodiscard]] pid_t id() const noexcept { return pid; }

    // The wait status once the program has ended, or nothing if it is still running at the deadline.
    [[nodiscard]] std::optional<int> waitForExit (std::chrono::milliseconds timeout);

private:
    pid_t pid = -1;
};

class TemporaryFolder
{
public:
    explicit TemporaryFolder (const char* prefix = "kelvaro-standalone-home");
    ~TemporaryFolder();

    [[nodiscard]] const juce::File& getFile() const noexcept { return folder; }

private:
    juce::File folder;
};

// A wait status in words.
std::string describe (int status);

// A saved state in a form a failure message can show: its size, header bytes and XML text.
std::string readable (const juce::MemoryBlock& block);

// The processor's saved state with the given parameters set (in their own units).
juce::MemoryBlock processorState (const std::vector<std::pair<const char*, float>>& values);

// Where JUCE 7's application shell keeps the Standalone's settings on Linux.
juce::File settingsFileIn (const juce::File& home);

juce::MemoryBlock savedFilterState (const juce::File& settings);
} // namespace standalone
