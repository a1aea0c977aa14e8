#pragma once

#include "support/NullProcessor.h"

#include "kit/ArtSource.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <string>
#include <vector>

namespace vktest
{
/** An art source built in the test: named resources held in memory, served through one of a small
    pool of plain lookup functions (an ArtSource carries no context pointer). Counts lookups, so a
    test can see when the art is parsed. Must outlive every editor and cache that uses it. */
class TestArt
{
public:
    TestArt();
    ~TestArt();

    TestArt& add (const std::string& name, const std::string& bytes);
    TestArt& addPng (const std::string& name, const juce::Image& image);
    TestArt& addJson (const std::string& name, const std::string& json);

    /** The source; adding resources afterwards would move the names array. */
    [[nodiscard]] vk::ArtSource source();

    [[nodiscard]] int lookups() const noexcept { return lookupCount.load(); }

    const char* find (const char* name, int& size);

private:
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<const char*> names;
    std::atomic<int> lookupCount { 0 };
    int slot = -1;

    JUCE_DECLARE_NON_COPYABLE (TestArt)
};

/** The image encoded as PNG. */
std::string pngBytes (const juce::Image& image);

/** A solid image, or a horizontal strip of solid cells one colour each. */
juce::Image solidImage (int width, int height, juce::Colour colour);
juce::Image stripImage (int cellWidth, int height, const std::vector<juce::Colour>& cells);

/** Distinct opaque colours, easy to tell apart when read back. */
juce::Colour cellColour (int index);

/** Index of the nearest of the given colours to a pixel. */
int nearestCell (juce::Colour pixel, const std::vector<juce::Colour>& cells);

using NullProcessor = testsupport::NullProcessor;

/** Channel-wise distance between two colours, 0..255. */
int colourDistance (juce::Colour a, juce::Colour b);
} // namespace vktest
