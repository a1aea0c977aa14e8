#pragma once

#include "ChildProgram.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <optional>
#include <string>

// A private JACK server on the dummy driver, started and stopped by its process id; its name keeps
// it apart from any other server on the machine.
class JackServer
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int period = 256;

    // Runs jackd without realtime scheduling (which a sandboxed CI user may not be granted), in
    // synchronous mode with a long client timeout so that a busy machine delays the graph rather
    // than dropping a client's cycle. Its output goes to logFile.
    JackServer (std::string serverName, const juce::File& logFile);

    // Empty once the server takes clients; otherwise why it does not, in words a reader of the CI
    // log can act on.
    [[nodiscard]] std::string waitUntilReady (std::chrono::milliseconds timeout);

    // Ends the server: its wait status, or nothing if it had to be killed (or never ran).
    std::optional<int> stop();

    [[nodiscard]] const std::string& name() const noexcept { return serverName; }
    [[nodiscard]] bool running() const noexcept { return server.started(); }

private:
    [[nodiscard]] std::string logText() const;

    std::string serverName;
    juce::File log;
    ChildProgram server;
};
