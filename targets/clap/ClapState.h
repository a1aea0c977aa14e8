#pragma once

#include "extensions/StateReader.h"
#include "targets/clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace clapwrap
{

/** Moves a state blob through the host's streams, whole, however short the host's reads and
    writes are. Reading fails as soon as the stream goes past maxBytes, without reading the rest. */
bool writeWholeStream (const clap_ostream& stream, const juce::MemoryBlock& data);
bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& data, size_t maxBytes);

/** The largest state the processor can take (see extensions::StateReader), or the layer's own
    bound for a processor that does not say. */
size_t maxStateBytes (const juce::AudioProcessor& processor);

/** Hands a state blob to the processor and answers whether it was taken (see extensions::StateReader). */
bool loadState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob);

} // namespace clapwrap
