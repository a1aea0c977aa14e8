#pragma once

#include "targets/clap/ClapInterface.h"
#include "targets/clap/ClapStateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace clapwrap
{

/** Moves a state blob through the host's streams, whole, however short the host's reads and
    writes are. */
bool writeWholeStream (const clap_ostream& stream, const juce::MemoryBlock& data);
bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& data);

/** Hands a state blob to the processor and answers whether it was taken (see StateReader). */
bool loadState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob);

} // namespace clapwrap
