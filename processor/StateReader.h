#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** The root element of a saved-state blob in the framework's format: the magic number 0x21324356
    and the text's length, both little-endian 32-bit, then the XML text in UTF-8.

    The text is the first `length` bytes after the header, or all of them when fewer follow, up
    to the first zero byte. Answers null unless that text is valid UTF-8 and one well-formed XML
    document without a document type declaration, nested at most maxDepth deep, with at most
    maxElements elements and maxAttributes attributes in all. The text never reaches the
    framework's own XML parser, which trusts its input: it can read past the end of text that
    ends inside a UTF-8 sequence, loop for ever on some well-formed documents and accept text
    that is not XML at all. Bounded work for any input, linear in its size.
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

/** True when the bytes are UTF-8 as the standard defines it: no overlong forms, no surrogates,
    nothing above U+10FFFF, no sequence cut short. */
[[nodiscard]] bool isValidUtf8 (const char* text, std::size_t numBytes) noexcept;
} // namespace stateblob
