#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** The root element of a saved-state blob in the framework's format: the magic number 0x21324356
    and the text's length, both little-endian 32-bit, then the XML text in UTF-8.

    The text is the first `length` bytes after the header, or all of them when fewer follow, up
    to the first zero byte. A blob longer than stateblob::maxBlobBytes is refused on its length,
    before anything is read. Answers null unless the strict reader (processor/StrictXml.h) takes
    that text within the limits below; the text never reaches the framework's own XML parser.
*/
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, std::size_t sizeInBytes);

namespace stateblob
{
constexpr juce::uint32 magicNumber = 0x21324356;
constexpr std::size_t headerBytes = 8;

// Far beyond any state this product writes (one root and eight parameters), near enough that the
// framework's tree building (a linear search per attribute and per child) stays quick.
constexpr int maxDepth = 16;
constexpr int maxElements = 1024;
constexpr int maxAttributes = 4096;

// The largest blob any path takes (the processor, and through it the CLAP layer and the
// Standalone). The product writes about 300 bytes; larger ones are refused on their length
// alone, before any parsing, so a host never waits on one.
constexpr std::size_t maxBlobBytes = std::size_t { 1 } << 20;
} // namespace stateblob
