#include "targets/clap/ClapState.h"

namespace clapwrap
{
namespace
{
// For a processor that does not give its own limit: far above any real state; a stream that goes
// on past it is taken as broken.
constexpr size_t fallbackMaxStateBytes = size_t { 64 } << 20;
constexpr size_t readChunk = 4096;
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

bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& data, size_t maxBytes)
{
    if (stream.read == nullptr || data.getSize() > maxBytes)
        return false;

    char chunk[readChunk];

    for (;;)
    {
        // Never more than one byte past the limit: that byte is enough to know the state is too long.
        const auto room = maxBytes - data.getSize();
        const auto wanted = room < sizeof (chunk) ? room + 1 : sizeof (chunk);
        const auto got = stream.read (&stream, chunk, wanted);

        if (got < 0)
            return false;

        if (got == 0)
            return true;

        if (static_cast<uint64_t> (got) > wanted || static_cast<size_t> (got) > room)
            return false;

        data.append (chunk, static_cast<size_t> (got));
    }
}

size_t maxStateBytes (const juce::AudioProcessor& processor)
{
    if (const auto* reader = dynamic_cast<const extensions::StateReader*> (&processor))
        return reader->maxStateBytes();

    return fallbackMaxStateBytes;
}

bool loadState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    if (blob.getSize() == 0 || blob.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    const auto size = static_cast<int> (blob.getSize());

    if (auto* reader = dynamic_cast<extensions::StateReader*> (&processor))
        return reader->readState (blob.getData(), size);

    processor.setStateInformation (blob.getData(), size);
    return true;
}

} // namespace clapwrap
