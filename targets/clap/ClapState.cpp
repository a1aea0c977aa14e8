#include "targets/clap/ClapState.h"

namespace clapwrap
{
namespace
{
// Far above any real state; a stream that goes on past it is taken as broken.
constexpr size_t maxStateBytes = size_t { 64 } << 20;
constexpr size_t readChunk = 4096;

// The framework's XML blob: a magic number and the text's length, 32 bits each.
constexpr size_t headerBytes = 8;
} // namespace

bool writeWholeStream (const clap_ostream& stream, const juce::MemoryBlock& data)
{
    if (stream.write == nullptr)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    size_t done = 0;

    while (done < data.getSize())
    {
        const auto written = stream.write (&stream, bytes + done, static_cast<uint64_t> (data.getSize() - done));

        // Nothing written is no progress either: give up rather than spin.
        if (written <= 0)
            return false;

        done += static_cast<size_t> (written);
    }

    return true;
}

bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& data)
{
    if (stream.read == nullptr)
        return false;

    char chunk[readChunk];

    for (;;)
    {
        const auto got = stream.read (&stream, chunk, sizeof (chunk));

        if (got < 0)
            return false;

        if (got == 0)
            return true;

        if (static_cast<uint64_t> (got) > sizeof (chunk) || data.getSize() + static_cast<size_t> (got) > maxStateBytes)
            return false;

        data.append (chunk, static_cast<size_t> (got));
    }
}

StateFormat::StateFormat (juce::AudioProcessor& processor)
{
    juce::MemoryBlock own;
    processor.getStateInformation (own);

    if (own.getSize() > 0)
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), static_cast<int> (own.getSize())))
            rootTag = xml->getTagName();
}

bool StateFormat::accepts (const juce::MemoryBlock& blob) const
{
    if (blob.getSize() == 0 || blob.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    if (! isXmlBlob())
        return true;

    // The framework's reader takes whatever text there is and forgives a missing end, so a cut
    // blob is found by its own length field: all of the text must be there (the closing zero
    // byte may be missing).
    if (blob.getSize() <= headerBytes)
        return false;

    const auto textLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);

    if (textLength == 0 || textLength > static_cast<uint32_t> (std::numeric_limits<int>::max())
        || blob.getSize() - headerBytes < textLength)
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    return xml != nullptr && xml->hasTagName (rootTag);
}

} // namespace clapwrap
