#pragma once

// The JACK side of the Standalone's end-to-end test: a private JACK server on the dummy driver,
// started and stopped by its process id, and a small client of the test's own that plays a known
// signal into whatever is connected to it and records what comes back.

#include <jack/jack.h>

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class JackServer
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int period = 256;

    // Starts jackd without realtime scheduling (which a sandboxed CI user may not be granted), in
    // synchronous mode with a long client timeout so that a busy machine delays the graph rather
    // than dropping a client's cycle. Its output goes to logFile.
    JackServer (std::string serverName, const juce::File& logFile);
    ~JackServer();

    JackServer (const JackServer&) = delete;
    JackServer& operator= (const JackServer&) = delete;

    // Empty once the server takes clients; otherwise why it does not, in words a reader of the CI
    // log can act on.
    [[nodiscard]] std::string waitUntilReady (std::chrono::milliseconds timeout);

    // Ends the server by its process id: the wait status, or nothing if it had to be killed.
    std::optional<int> stop();

    [[nodiscard]] const std::string& name() const noexcept { return serverName; }
    [[nodiscard]] pid_t id() const noexcept { return pid; }

private:
    [[nodiscard]] std::string logText() const;

    std::string serverName;
    juce::File log;
    pid_t pid = -1;
    std::string spawnError;
};

class JackProbe
{
public:
    static constexpr int numChannels = 2;

    JackProbe (const std::string& serverName, const char* clientName);
    ~JackProbe();

    JackProbe (const JackProbe&) = delete;
    JackProbe& operator= (const JackProbe&) = delete;

    // Empty when the client runs; otherwise why not.
    [[nodiscard]] const std::string& error() const noexcept { return openError; }

    // True once each of the probe's ports is connected to something (the Standalone connects itself).
    [[nodiscard]] bool fullyConnected() const;

    // From the next cycle on, plays the signal once (silence after it) and records signal length
    // plus extraFrames of what comes back, both starting with the same frame.
    void start (const std::array<std::vector<float>, numChannels>& signal, std::size_t extraFrames);
    [[nodiscard]] std::size_t framesRecorded() const noexcept { return recorded.load(); }
    [[nodiscard]] bool waitUntilRecorded (std::chrono::milliseconds timeout) const;

    // Valid once waitUntilRecorded has returned true.
    [[nodiscard]] const std::array<std::vector<float>, numChannels>& recording() const noexcept { return takes; }

private:
    static int processCallback (jack_nframes_t frames, void* self);
    void process (jack_nframes_t frames) noexcept;

    jack_client_t* client = nullptr;
    std::array<jack_port_t*, numChannels> playPorts {};
    std::array<jack_port_t*, numChannels> recordPorts {};
    std::string openError;

    std::array<std::vector<float>, numChannels> signal;
    std::array<std::vector<float>, numChannels> takes;
    std::size_t length = 0;
    std::atomic<bool> armed { false };
    std::atomic<bool> parked { false };
    std::size_t position = 0;
    std::atomic<std::size_t> recorded { 0 };
};
