/*
 * Runs jackd on its dummy driver as a child program under the given server name, lets the test
 * wait until a client can join it, and then ends it. The constructor starts the process,
 * waitUntilReady polls it, and stop asks it to end within ten seconds.
 */
#include "JackServer.h"

#include <jack/jack.h>

#include <thread>

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds (50);
constexpr auto stopDeadline = std::chrono::seconds (10);
} // namespace

// serverName is declared before server, so it is already set when server's argument list uses it.
JackServer::JackServer (std::string name, const juce::File& logFile)
    : serverName (std::move (name)),
      log (logFile),
      server ({ "jackd", "--name", serverName, "--no-realtime", "--sync", "--timeout", "2000",
                "-d", "dummy", "-r", std::to_string (sampleRate), "-p", std::to_string (period) },
              {}, logFile)
{
}

std::string JackServer::waitUntilReady (std::chrono::milliseconds timeout)
{
    if (! server.started())
        return server.startError() + "; is Debian's jackd2 installed?";

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    jack_status_t status {};
    for (;;)
    {
        if (const auto ended = server.waitForExit (std::chrono::milliseconds (0)))
            return "the JACK server ended (" + describe (*ended) + ") before it took clients; "
                   "JACK needs shared memory in /dev/shm and permission to use it. Its output:\n" + logText();
        // A client that is closed at once: its open is the readiness test. It runs before the
        // deadline check, so even a zero timeout makes one attempt.
        if (auto* client = jack_client_open ("kelvaro-ready-check", (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.c_str()))
        {
            jack_client_close (client);
            return {};
        }
        if (std::chrono::steady_clock::now() > deadline)
            return "the JACK server (pid " + std::to_string (server.id()) + ") took no client within the deadline (last status 0x"
                 + juce::String::toHexString ((int) status).toStdString() + "). Its output:\n" + logText();
        std::this_thread::sleep_for (pollInterval);
    }
}

std::optional<int> JackServer::stop()
{
    return server.terminate (stopDeadline);
}

std::string JackServer::logText() const
{
    return log.loadFileAsString().trimEnd().toStdString();
}
