#pragma once

// A small JACK client of the test's own: it plays a known signal into whatever is connected to its
// outputs and records what comes back on its inputs.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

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
