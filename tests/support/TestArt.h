#pragma once

#include "support/NullProcessor.h"

#include "kit/ArtKit.h"
#include "kit/ArtSource.h"
#include "kit/ArtStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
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

/** Art served through a real store, so widgets find their sets through ArtKit::find as they do in
    an editor. Add resources to art, then build(). */
struct StoreArt
{
    TestArt art;
    std::unique_ptr<vk::ArtStore> store;
    vk::ArtKit kit;

    void build();
};

/** The image encoded as PNG. */
std::string pngBytes (const juce::Image& image);

/** A solid image, or a horizontal strip of solid cells one colour each. */
juce::Image solidImage (int width, int height, juce::Colour colour);
juce::Image stripImage (int cellWidth, int height, const std::vector<juce::Colour>& cells);

/** Distinct opaque colours, easy to tell apart when read back. */
juce::Colour cellColour (int index);
/** The first n of them. */
std::vector<juce::Colour> cellColours (int n);

/** Index of the nearest of the given colours to a pixel. */
int nearestCell (juce::Colour pixel, const std::vector<juce::Colour>& cells);

using NullProcessor = testsupport::NullProcessor;

/** Channel-wise distance between two colours, 0..255. */
int colourDistance (juce::Colour a, juce::Colour b);

/** The component painted into an image at a density. */
juce::Image snapshot (juce::Component& component, float scale = 1.0f);

/** The component and its children painted over an opaque black canvas at density 1. */
juce::Image paintOverBlack (juce::Component& component);

/** How many pixels of an area lie within tolerance of a colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 40);

/** Writes the image as a PNG into the build tree's test-output folder, wherever the test runs
    from, and answers the file. */
juce::File savePng (const juce::Image& image, const juce::String& name);
} // namespace vktest
