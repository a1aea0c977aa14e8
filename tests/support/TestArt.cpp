/*
 * Gives each live TestArt one of 16 global slots, each tied to its own compiled lookup function,
 * so a plain function pointer in an ArtSource reaches the right object without a context pointer.
 * source() hands out the resource names together with that slot's function; a lookup then goes
 * through the slot to find(), which counts the call and searches the entries by name. StoreArt
 * builds a real store and kit over one TestArt. The remaining functions make solid and striped
 * images, compare colours channel by channel, paint components into images and write PNGs to the
 * test output folder.
 */
#include "support/TestArt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace vktest
{
namespace
{
    // Up to 16 TestArt objects can be alive at once; while all 16 are, a further constructor
    // throws.
    constexpr int slotCount = 16;
    std::array<std::atomic<TestArt*>, slotCount> slots {};

    // One instantiation per index, so each function knows its slot from its template argument
    // alone; an empty slot answers null with size 0, the same as an unknown name.
    template <int I>
    const char* lookupAt (const char* name, int& size)
    {
        if (auto* art = slots[(size_t) I].load())
            return art->find (name, size);

        size = 0;
        return nullptr;
    }

    template <int... I>
    constexpr std::array<vk::ArtSource::Lookup, sizeof...(I)> makeLookups (std::integer_sequence<int, I...>)
    {
        // Expands to the addresses of lookupAt<0> through lookupAt<15>, so lookupTable[i] serves
        // slot i.
        return { &lookupAt<I>... };
    }

    const auto lookupTable = makeLookups (std::make_integer_sequence<int, slotCount> {});
} // namespace

TestArt::TestArt()
{
    for (int i = 0; i < slotCount; ++i)
    {
        TestArt* expected = nullptr;

        // compare_exchange claims a slot only if it is still empty, so two objects made on
        // different threads cannot take the same slot.
        if (slots[(size_t) i].compare_exchange_strong (expected, this))
        {
            slot = i;
            return;
        }
    }

    throw std::runtime_error ("too many TestArt sources alive");
}

TestArt::~TestArt()
{
    // Emptying the slot frees it for a later TestArt, and makes a lookup through it answer null.
    slots[(size_t) slot].store (nullptr);
}

TestArt& TestArt::add (const std::string& name, const std::string& bytes)
{
    // Duplicate names are kept; find returns the one added first.
    entries.emplace_back (name, bytes);
    return *this;
}

TestArt& TestArt::addPng (const std::string& name, const juce::Image& image)
{
    return add (name, pngBytes (image));
}

TestArt& TestArt::addJson (const std::string& name, const std::string& json)
{
    return add (name, json);
}

vk::ArtSource TestArt::source()
{
    // Rebuilt on each call, so each call lists every resource added so far; the pointers point
    // into the names held in entries.
    names.clear();

    for (const auto& entry : entries)
        names.push_back (entry.first.c_str());

    return { names.data(), (int) names.size(), lookupTable[(size_t) slot] };
}

const char* TestArt::find (const char* name, int& size)
{
    // Counted before the search, so lookups of unknown names count too.
    ++lookupCount;

    for (const auto& [entryName, bytes] : entries)
    {
        if (entryName == name)
        {
            size = (int) bytes.size();
            return bytes.data();
        }
    }

    size = 0;
    return nullptr;
}

void StoreArt::build()
{
    // The store is made from the source of resources already added, and the kit from the store, so
    // add resources before calling this.
    store = std::make_unique<vk::ArtStore> (art.source());
    kit = store->makeKit();
}

std::string pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::Image stripImage (int cellWidth, int height, const std::vector<juce::Colour>& cells)
{
    // Cell i covers x from cellWidth * i: three cells of width 10 give a strip 30 wide, with the
    // last cell at x 20 to 29.
    juce::Image image (juce::Image::ARGB, cellWidth * (int) cells.size(), height, true);

    for (size_t i = 0; i < cells.size(); ++i)
        image.clear ({ cellWidth * (int) i, 0, cellWidth, height }, cells[i]);

    return image;
}

// Index 1 gives hue 7/41 at brightness 0.55 and index 6 gives hue 1/41 at brightness 1; because 7
// and 41 share no factor, hues repeat only after 41 indices.
juce::Colour cellColour (int index)
{
    // Spread over hue and brightness so neighbours are far apart.
    return juce::Colour::fromHSV ((float) ((index * 7) % 41) / 41.0f, 0.9f, index % 2 == 0 ? 1.0f : 0.55f, 1.0f);
}

std::vector<juce::Colour> cellColours (int n)
{
    std::vector<juce::Colour> result;

    for (int i = 0; i < n; ++i)
        result.push_back (cellColour (i));

    return result;
}

int nearestCell (juce::Colour pixel, const std::vector<juce::Colour>& cells)
{
    // Stays -1 only when cells is empty; the strict comparison keeps the earlier index on a tie.
    int best = -1;
    int bestDistance = 1 << 30;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto d = colourDistance (pixel, cells[i]);

        if (d < bestDistance)
        {
            bestDistance = d;
            best = (int) i;
        }
    }

    return best;
}

// The largest of the four channel differences, alpha included: opaque (255, 0, 0) against opaque
// (250, 10, 0) gives 10.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()) });
}

juce::Image snapshot (juce::Component& component, float scale)
{
    // A scale of 2 gives an image twice the component's size in each direction.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image paintOverBlack (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    // Transparent parts of the component leave this black showing, so they read back as opaque
    // black.
    image.clear (image.getBounds(), juce::Colours::black);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;

    // A pixel counts when each of its channels, alpha included, is within tolerance of the colour;
    // with the default 40, a channel off by 41 excludes it.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += colourDistance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;

    return n;
}

juce::File savePng (const juce::Image& image, const juce::String& name)
{
    // The folder comes from a compile-time definition, so the path does not depend on the working
    // directory.
    const auto file = juce::File (KELVARO_TEST_OUTPUT_DIR).getChildFile (name);
    EXPECT_TRUE (file.getParentDirectory().createDirectory());
    // A JUCE FileOutputStream writes after any existing content, so the old file is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // EXPECT rather than ASSERT, so a failure is recorded and the file is still returned.
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
    return file;
}
} // namespace vktest
