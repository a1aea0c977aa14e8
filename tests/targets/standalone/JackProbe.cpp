#include "JackProbe.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds (50);

std::string describeStatus (int status)
{
    if (WIFEXITED (status))
        return "exit code " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));
    return "status " + std::to_string (status);
}
} // namespace

JackServer::JackServer (std::string name, const juce::File& logFile)
    : serverName (std::move (name)), log (logFile)
{
    const auto rate = std::to_string (sampleRate);
    const auto frames = std::to_string (period);
    std::vector<std::string> arguments { "jackd", "--name", serverName, "--no-realtime", "--sync", "--timeout", "2000",
                                         "-d", "dummy", "-r", rate, "-p", frames };
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto path = log.getFullPathName().toStdString();
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    if (const int error = posix_spawnp (&pid, "jackd", &actions, nullptr, argv.data(), environ); error != 0)
    {
        pid = -1;
        spawnError = "could not start jackd (" + std::string (std::strerror (error)) + "); is Debian's jackd2 installed?";
    }
    posix_spawn_file_actions_destroy (&actions);
}

JackServer::~JackServer()
{
    stop();
}

std::string JackServer::waitUntilReady (std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return spawnError;

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    jack_status_t status {};
    for (;;)
    {
        int waitStatus = 0;
        if (waitpid (pid, &waitStatus, WNOHANG) == pid)
        {
            pid = -1;
            return "the JACK server ended (" + describeStatus (waitStatus) + ") before it took clients; "
                   "JACK needs shared memory in /dev/shm and permission to use it. Its output:\n" + logText();
        }
        if (auto* c = jack_client_open ("kelvaro-ready-check", (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.c_str()))
        {
            jack_client_close (c);
            return {};
        }
        if (std::chrono::steady_clock::now() > deadline)
            return "the JACK server (pid " + std::to_string (pid) + ") took no client within the deadline (last status 0x"
                 + juce::String::toHexString ((int) status).toStdString() + "). Its output:\n" + logText();
        std::this_thread::sleep_for (pollInterval);
    }
}

std::optional<int> JackServer::stop()
{
    if (pid <= 0)
        return std::nullopt;

    kill (pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return status;
        }
        std::this_thread::sleep_for (pollInterval);
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    pid = -1;
    return std::nullopt;
}

std::string JackServer::logText() const
{
    return log.loadFileAsString().trimEnd().toStdString();
}

JackProbe::JackProbe (const std::string& serverName, const char* clientName)
{
    jack_status_t status {};
    client = jack_client_open (clientName, (jack_options_t) (JackNoStartServer | JackServerName | JackUseExactName), &status, serverName.c_str());
    if (client == nullptr)
    {
        openError = "the probe could not join JACK server \"" + serverName + "\" (status 0x" + juce::String::toHexString ((int) status).toStdString() + ")";
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto n = std::to_string (ch + 1);
        playPorts[(std::size_t) ch] = jack_port_register (client, ("play_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        recordPorts[(std::size_t) ch] = jack_port_register (client, ("record_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (playPorts[(std::size_t) ch] == nullptr || recordPorts[(std::size_t) ch] == nullptr)
            openError = "the probe could not register its ports";
    }

    jack_set_process_callback (client, &JackProbe::processCallback, this);
    if (openError.empty() && jack_activate (client) != 0)
        openError = "the probe could not activate its JACK client";
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackProbe::fullyConnected() const
{
    if (client == nullptr)
        return false;
    for (int ch = 0; ch < numChannels; ++ch)
        if (jack_port_connected (playPorts[(std::size_t) ch]) == 0 || jack_port_connected (recordPorts[(std::size_t) ch]) == 0)
            return false;
    return true;
}

void JackProbe::start (const std::array<std::vector<float>, numChannels>& newSignal, std::size_t extraFrames)
{
    // Callbacks run one after another, so once one has seen the probe disarmed, none still reads
    // the buffers that are about to be replaced.
    armed.store (false);
    parked.store (false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! parked.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (pollInterval);

    signal = newSignal;
    for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        takes[ch].assign (signal[ch].size() + extraFrames, 0.0f);
    length = takes[0].size();
    position = 0;
    recorded.store (0);
    armed.store (true);
}

bool JackProbe::waitUntilRecorded (std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (framesRecorded() < length)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (pollInterval);
    }
    return true;
}

int JackProbe::processCallback (jack_nframes_t frames, void* self)
{
    static_cast<JackProbe*> (self)->process (frames);
    return 0;
}

void JackProbe::process (jack_nframes_t frames) noexcept
{
    const bool running = armed.load();
    if (! running)
        parked.store (true);

    for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (playPorts[ch], frames));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (recordPorts[ch], frames));
        for (std::size_t n = 0; n < frames; ++n)
        {
            const auto frame = position + n;
            out[n] = running && frame < signal[ch].size() ? signal[ch][frame] : 0.0f;
            if (running && frame < length)
                takes[ch][frame] = in[n];
        }
    }
    if (running && position < length)
    {
        position = std::min (position + frames, length);
        recorded.store (position);
    }
}
