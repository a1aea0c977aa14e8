#pragma once

#include "targets/clap/ClapInterface.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace clapwrap
{

/** The host's transport as the framework's play head. A block is rendered in pieces between
    parameter events, so the position is reported for the first sample of the piece being
    rendered: a playing transport moves on by the piece's offset.
*/
class PlayHead final : public juce::AudioPlayHead
{
public:
    /** Starts a block with the host's transport, or none. */
    void beginBlock (const clap_event_transport* transport, double sampleRate) noexcept;

    /** A transport event inside the block, valid from the given sample on. */
    void updateTransport (const clap_event_transport& transport, uint32_t atSample) noexcept;

    /** The sample of the block at which the next piece starts. */
    void setRenderOffset (uint32_t sample) noexcept { renderOffset = sample; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport transport {};
    bool hasTransport = false;
    double rate = 44100.0;
    uint32_t transportOffset = 0;
    uint32_t renderOffset = 0;
};

} // namespace clapwrap
