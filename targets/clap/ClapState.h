#pragma once

#include "targets/clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace clapwrap
{

/** Moves a state blob through the host's streams, whole, however short the host's reads and
    writes are. */
bool writeWholeStream (const clap_ostream& stream, const juce::MemoryBlock& data);
bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& data);

/** Which state blobs the processor would take.

    A processor that saves its state as the framework's XML blob (the framework's magic number,
    a length and the XML text) ignores any blob that is not one, or whose root element is not
    its own, and takes a cut one for as much as it can parse; the host must hear that such a
    load failed, and nothing may change. The format is learnt from the processor's own state
    when the instance is made. For a processor that saves anything else, only an empty blob is
    refused.
*/
class StateFormat
{
public:
    explicit StateFormat (juce::AudioProcessor& processor);

    [[nodiscard]] bool accepts (const juce::MemoryBlock& blob) const;
    [[nodiscard]] bool isXmlBlob() const noexcept { return rootTag.isNotEmpty(); }

private:
    juce::String rootTag;
};

} // namespace clapwrap
