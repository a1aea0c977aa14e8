#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A program the test starts (found on PATH unless the name holds a slash) with the test's own
// environment plus the given variables, its output optionally sent to a file. Ended by its process
// id: killed if a test leaves it running.
class ChildProgram
{
public:
    using Variables = std::vector<std::pair<std::string, std::string>>;

    ChildProgram (std::vector<std::string> arguments, const Variables& variables, const juce::File& output = {});
    ~ChildProgram();

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;

    [[nodiscard]] bool started() const noexcept { return pid > 0; }
    [[nodiscard]] pid_t id() const noexcept { return pid; }
    // Why it did not start, when it did not.
    [[nodiscard]] const std::string& startError() const noexcept { return error; }

    // The wait status once the program has ended, or nothing if it is still running at the deadline.
    [[nodiscard]] std::optional<int> waitForExit (std::chrono::milliseconds timeout);

    // Asks the program to end (SIGTERM): its wait status, or nothing if it had to be killed.
    std::optional<int> terminate (std::chrono::milliseconds timeout);

private:
    pid_t pid = -1;
    std::string error;
};

// A wait status in words.
std::string describe (int status);
