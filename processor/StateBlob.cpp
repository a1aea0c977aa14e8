/*
 * Checks the blob's size, magic number and declared length, then hands the text to the strict XML
 * reader under the stateblob limits. The text is cut at the declared length, the bytes present, or
 * the first zero byte, whichever comes first. Every failed check answers null.
 */
#include "processor/StateBlob.h"

#include "processor/StrictXml.h"

#include <algorithm>
#include <cstring>
#include <limits>

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, std::size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateblob::headerBytes || sizeInBytes > stateblob::maxBlobBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateblob::magicNumber)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length == 0 || length > (juce::uint32) std::numeric_limits<juce::int32>::max())
        return {};

    const auto* text = bytes + stateblob::headerBytes;
    auto textBytes = std::min ((std::size_t) length, sizeInBytes - stateblob::headerBytes);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, textBytes)))
        textBytes = (std::size_t) (zero - text);

    return strictxml::read (text, textBytes, { stateblob::maxDepth, stateblob::maxElements, stateblob::maxAttributes },
                            strictxml::References::xml);
}
