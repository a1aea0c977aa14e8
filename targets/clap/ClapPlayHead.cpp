/*
 * Turns the host's CLAP transport into the framework's position info. beginBlock stores the
 * block's transport, or none, together with the sample rate. updateTransport replaces that
 * transport from an event inside the block and records the sample it applies from. setRenderOffset
 * marks where the current piece starts, and getPosition moves a playing transport forward by the
 * samples between those two offsets.
 */
#include "targets/clap/ClapPlayHead.h"

#include <cmath>

namespace clapwrap
{

void PlayHead::beginBlock (const clap_event_transport* newTransport, double sampleRate) noexcept
{
    hasTransport = newTransport != nullptr;

    if (hasTransport)
        transport = *newTransport;

    // Falls back to 44100 when the rate is not positive, so the division in getPosition never uses
    // zero.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // Both offsets restart each block because they count samples from the block's start.
    transportOffset = 0;
    renderOffset = 0;
}

void PlayHead::updateTransport (const clap_event_transport& newTransport, uint32_t atSample) noexcept
{
    transport = newTransport;
    hasTransport = true;
    transportOffset = atSample;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    const auto flags = transport.flags;
    const auto playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    // Example: a transport given at sample 64 and a piece starting at 256 at 48000 Hz gives 192 /
    // 48000 = 0.004 s; a stopped transport, or a piece before the transport's sample, does not
    // move.
    const auto elapsed = playing && renderOffset > transportOffset ? (renderOffset - transportOffset) / rate : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        // Positions arrive in fixed point and are divided by the interface's factor before the
        // elapsed time is added.
        const auto seconds = static_cast<double> (transport.song_pos_seconds) / static_cast<double> (CLAP_SECTIME_FACTOR) + elapsed;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples (static_cast<int64_t> (std::llround (seconds * rate)));
    }

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
        info.setBpm (transport.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        constexpr auto factor = static_cast<double> (CLAP_BEATTIME_FACTOR);
        // Without a tempo, the beat position cannot be moved forward, so it stays at the host's
        // value.
        const auto beatsPerSecond = (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 ? transport.tempo / 60.0 : 0.0;

        info.setPpqPosition (static_cast<double> (transport.song_pos_beats) / factor + elapsed * beatsPerSecond);
        // The bar start and loop points are reported as the host gave them, without the elapsed
        // time.
        info.setPpqPositionOfLastBarStart (static_cast<double> (transport.bar_start) / factor);
        info.setBarCount (transport.bar_number);

        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints { static_cast<double> (transport.loop_start_beats) / factor,
                                             static_cast<double> (transport.loop_end_beats) / factor });
    }

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (TimeSignature { transport.tsig_num, transport.tsig_denom });

    return info;
}

} // namespace clapwrap
