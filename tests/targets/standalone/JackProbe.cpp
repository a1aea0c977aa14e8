/*
 * Joins an already running JACK server by name as a client with two output and two input ports,
 * and from JACK's process thread plays a stored signal while recording the inputs into buffers of
 * its own. The test thread and the callback share the signal, the recording buffers and the
 * position. start() disarms the callback, waits until a cycle has seen it disarmed, replaces the
 * buffers and re-arms. The atomic recorded count tells waitUntilRecorded how far the callback has
 * got.
 */
#include "JackProbe.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <thread>

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds (50);
}

JackProbe::JackProbe (const std::string& serverName, const char* clientName)
{
    jack_status_t status {};
    // JackNoStartServer makes the open fail rather than launch a server. JackUseExactName makes it
    // fail rather than take a changed name when this client name is already in use.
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
    // Activation is tried only when every port registered. So when a port is null, error() is not
    // empty and no callback is ever started.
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
    // Cleared before the wait so that only a cycle running after the disarm can set it again.
    parked.store (false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! parked.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (pollInterval);

    signal = newSignal;
    // Each recording is zero-filled and is signal plus extraFrames long; for example a 300-frame
    // signal with 100 extra frames gives 400 frames. length is then taken from channel 0.
    for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        takes[ch].assign (signal[ch].size() + extraFrames, 0.0f);
    length = takes[0].size();
    position = 0;
    recorded.store (0);
    // Arming comes last, after the buffers, position and count are all set, so a cycle that loads
    // true sees the new take.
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
            // Example with position 256, a 256-frame cycle, a 300-frame signal and length 400.
            // Frames 256 to 299 play the signal and 300 to 511 play silence. Frames 256 to 399 are
            // recorded and 400 to 511 are dropped.
            const auto frame = position + n;
            out[n] = running && frame < signal[ch].size() ? signal[ch][frame] : 0.0f;
            if (running && frame < length)
                takes[ch][frame] = in[n];
        }
    }
    if (running && position < length)
    {
        // In that example position becomes min (512, 400) = 400. recorded is stored only after the
        // frames are written, so a waiter that sees it can read them.
        position = std::min (position + frames, length);
        recorded.store (position);
    }
}
