#include "ArtTestSupport.h"

#include "face/FaceLayout.h"
#include "kit/ArtStore.h"
#include "kit/Manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace
{
using namespace kelvarotest;

// The lookup's hash: every byte taken as a signed 8-bit value, modulo 2^32.
std::uint32_t nameHash (const char* name)
{
    std::uint32_t h = 0;

    for (; name != nullptr && *name != 0; ++name)
        h = h * 31u + (std::uint32_t) (std::int32_t) (signed char) *name;

    return h;
}

juce::MemoryBlock sourceFile (const char* relativePath)
{
    juce::MemoryBlock bytes;
    juce::File (KELVARO_SOURCE_DIR).getChildFile (relativePath).loadFileAsData (bytes);
    return bytes;
}

juce::var embeddedDocument (const char* name)
{
    int size = 0;
    const char* data = findEmbeddedResource (name, size);
    return data == nullptr ? juce::var() : juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

vk::ArtSource productSource()
{
    return { embeddedResourceNames, embeddedResourceCount, findEmbeddedResource };
}

struct PngHeader
{
    bool signature = false;
    bool ihdrFirst = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = -1, colourType = -1, interlace = -1;
};

PngHeader readPngHeader (const char* data, int size)
{
    PngHeader h;

    if (data == nullptr || size < 33)
        return h;

    const auto* b = reinterpret_cast<const unsigned char*> (data);
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    auto be32 = [b] (int at) { return (std::uint32_t) b[at] << 24 | (std::uint32_t) b[at + 1] << 16 | (std::uint32_t) b[at + 2] << 8 | b[at + 3]; };

    h.signature = std::memcmp (b, signature, 8) == 0;
    h.ihdrFirst = be32 (8) == 13 && std::memcmp (b + 12, "IHDR", 4) == 0;
    h.width = be32 (16);
    h.height = be32 (20);
    h.bitDepth = b[24];
    h.colourType = b[25];
    h.interlace = b[28];
    return h;
}

//==============================================================================
TEST (EmbeddedResourceIndex, ListsTheFortyEightNamesInOrder)
{
    ASSERT_EQ (embeddedResourceCount, (int) expectedResources.size());
    ASSERT_NE (embeddedResourceNames, nullptr);

    for (size_t i = 0; i < expectedResources.size(); ++i)
        EXPECT_STREQ (embeddedResourceNames[i], expectedResources[i].name) << "position " << i;
}

TEST (EmbeddedResourceIndex, NamesHashToDistinctValues)
{
    std::set<std::uint32_t> hashes;

    for (int i = 0; i < embeddedResourceCount; ++i)
        hashes.insert (nameHash (embeddedResourceNames[i]));

    EXPECT_EQ (hashes.size(), (size_t) embeddedResourceCount);
}

TEST (EmbeddedResourceIndex, EveryNameFindsTheBytesOfItsOwnFile)
{
    for (const auto& resource : expectedResources)
    {
        const auto expected = sourceFile (resource.file);
        ASSERT_GT (expected.getSize(), 0u) << resource.file;

        int size = -1;
        const char* data = findEmbeddedResource (resource.name, size);
        ASSERT_NE (data, nullptr) << resource.name;
        ASSERT_EQ ((size_t) size, expected.getSize()) << resource.name;
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << resource.name;
        EXPECT_EQ (findEmbeddedResource (resource.name, size), data) << "the bytes stay where they are";
    }
}

TEST (EmbeddedResourceIndex, AnswersNullAndNoBytesForAnyOtherName)
{
    const char* const misses[] = {
        nullptr, "",
        "art.json", "cap0@1x.png",                 // file names, not resource names
        "Art_json", "ART_JSON", "cap01X_png",      // another letter case
        "art_json ", " art_json", "art_json\n",    // extra characters
        "art_jso", "cap04x_png", "logo_png",       // near misses
    };

    for (const char* name : misses)
    {
        int size = 77;
        EXPECT_EQ (findEmbeddedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "(null)");
    }
}

//==============================================================================
TEST (EmbeddedArt, EveryPngHeaderGivesItsSizeAsEightBitRgbaNotInterlaced)
{
    for (const auto& set : expectedSets)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            const auto name = std::string (set.base) + std::to_string (scale) + "x_png";
            int size = 0;
            const char* data = findEmbeddedResource (name.c_str(), size);
            const auto header = readPngHeader (data, size);
            const auto& expected = set.sizes[(size_t) scale - 1];

            SCOPED_TRACE (name);
            EXPECT_TRUE (header.signature);
            EXPECT_TRUE (header.ihdrFirst);
            EXPECT_EQ (header.width, (std::uint32_t) expected[0]);
            EXPECT_EQ (header.height, (std::uint32_t) expected[1]);
            EXPECT_EQ (header.bitDepth, 8);
            EXPECT_EQ (header.colourType, 6);
            EXPECT_EQ (header.interlace, 0);
        }
    }
}

TEST (EmbeddedArt, EveryImageSetLoadsThroughTheKitCompleteAtThreeScales)
{
    const vk::ArtStore store (productSource());
    EXPECT_EQ (store.images.size(), expectedSets.size());

    for (const auto& set : expectedSets)
    {
        SCOPED_TRACE (set.base);
        const auto* images = store.find (set.base);
        ASSERT_NE (images, nullptr);
        EXPECT_EQ (images->maxScale, 3);

        for (int scale = 1; scale <= 3; ++scale)
        {
            const auto& image = images->imageAt (scale);
            ASSERT_TRUE (image.isValid()) << "scale " << scale;
            EXPECT_EQ (image.getWidth(), set.sizes[(size_t) scale - 1][0]);
            EXPECT_EQ (image.getHeight(), set.sizes[(size_t) scale - 1][1]);
        }
    }
}

TEST (EmbeddedArt, KitReadsCommonThenArtAndLeavesCharsetAlone)
{
    const vk::ArtStore store (productSource());
    ASSERT_EQ (store.manifests.size(), 2u);
    EXPECT_TRUE (store.manifests[0].hasProperty ("frames"));
    EXPECT_TRUE (store.manifests[1].hasProperty ("layout"));
    EXPECT_FALSE (store.manifests[0].hasProperty ("sheet"));
    EXPECT_FALSE (store.manifests[1].hasProperty ("sheet"));

    EXPECT_EQ (vk::frameCount (store.manifests, "toggle", 0), 2);
    EXPECT_EQ (vk::frameCount (store.manifests, "button", 0), 2);
    EXPECT_EQ (vk::frameCount (store.manifests, "lamp", 0), 3);
    EXPECT_EQ (vk::frameCount (store.manifests, "selector", 0), 3);
    EXPECT_EQ (vk::glyphOrder (store.manifests, {}), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    const auto range = vk::knobRange (store.manifests, { 0.0f, 0.0f });
    EXPECT_FLOAT_EQ (range.first, -150.0f * 0.017453292f);
    EXPECT_FLOAT_EQ (range.second, 150.0f * 0.017453292f);
    EXPECT_EQ (vk::designSize (store.manifests, { 0, 0 }), std::make_pair (520, 416));
}

//==============================================================================
TEST (ArtDocument, EveryRectangleEqualsTheFacesCompiledInDefault)
{
    const auto layout = embeddedDocument ("art_json")["layout"];
    ASSERT_TRUE (layout.isObject());

    for (const auto& entry : kelvaroui::layoutDefaults)
    {
        SCOPED_TRACE (entry.key);
        const auto value = layout[entry.key];
        ASSERT_TRUE (value.isArray());
        ASSERT_EQ (value.size(), 4);
        EXPECT_EQ ((float) value[0], entry.x);
        EXPECT_EQ ((float) value[1], entry.y);
        EXPECT_EQ ((float) value[2], entry.w);
        EXPECT_EQ ((float) value[3], entry.h);
    }
}

TEST (ArtDocument, ReadThroughTheKitGivesTheFacesDefaults)
{
    const vk::ArtStore store (productSource());
    const juce::Rectangle<float> sentinel { -1.0f, -1.0f, -1.0f, -1.0f };

    for (const auto& entry : kelvaroui::layoutDefaults)
        EXPECT_EQ (vk::layoutRect (store.manifests, entry.key, sentinel), kelvaroui::defaultLayoutRect (entry.key)) << entry.key;

    EXPECT_EQ (vk::layoutRect (store.manifests, "content", sentinel), juce::Rectangle<float> (0.0f, 0.0f, 520.0f, 416.0f));
    EXPECT_EQ (vk::layoutRect (store.manifests, "logo", sentinel), juce::Rectangle<float> (6.0f, 366.0f, 44.0f, 44.0f));
}

TEST (ArtDocument, HoldsItsMembersAndLayoutKeysInOrder)
{
    const auto document = embeddedDocument ("art_json");
    auto* root = document.getDynamicObject();
    ASSERT_NE (root, nullptr);

    juce::StringArray members;

    for (const auto& property : root->getProperties())
        members.add (property.name.toString());

    EXPECT_EQ (members, juce::StringArray ({ "_comment", "design", "layout" }));
    EXPECT_TRUE (document["_comment"].isArray());
    EXPECT_EQ ((int) document["design"]["width"], kelvaroui::designWidth);
    EXPECT_EQ ((int) document["design"]["height"], kelvaroui::designHeight);

    const juce::StringArray expectedKeys {
        "content", "reelLeft", "reelLeftCentre", "reelRight", "reelRightCentre", "cdTray", "ejectButton",
        "onButton", "lampLit", "pointer", "pointerTurns", "knob", "wordBoth", "wordMid", "wordSide",
        "cap0", "travel0", "cap1", "travel1", "cap2", "travel2", "cap3", "travel3", "cap4", "travel4",
        "cap5", "travel5", "window", "onHit", "selectorHit", "logo",
    };

    juce::StringArray keys;

    for (const auto& property : document["layout"].getDynamicObject()->getProperties())
        keys.add (property.name.toString());

    EXPECT_EQ (keys, expectedKeys);

    // The entries that are not the face's own: the kit's and the artist's.
    const struct { const char* key; float x, y, w, h; } others[] = {
        { "content", 0.0f, 0.0f, 520.0f, 416.0f },
        { "reelLeftCentre", 290.8f, 10.0f, 0.0f, 0.0f },
        { "reelRightCentre", 366.1f, 10.2f, 0.0f, 0.0f },
        { "logo", 6.0f, 366.0f, 44.0f, 44.0f },
    };

    for (const auto& other : others)
    {
        const auto value = document["layout"][other.key];
        ASSERT_EQ (value.size(), 4) << other.key;
        EXPECT_EQ (juce::Rectangle<float> ((float) value[0], (float) value[1], (float) value[2], (float) value[3]),
                   juce::Rectangle<float> (other.x, other.y, other.w, other.h)) << other.key;
    }
}

TEST (CharsetDocument, DescribesTheGlyphStripOfTheCommonDocument)
{
    const auto glyphs = embeddedDocument ("charset_json")["sheet"]["glyphs"];
    ASSERT_TRUE (glyphs.isObject());

    const auto characters = glyphs["characters"].toString();
    EXPECT_EQ (characters, embeddedDocument ("common_json")["glyphs"]["order"].toString());
    EXPECT_EQ (characters.length(), 41);
    EXPECT_EQ ((int) glyphs["frames"], 41);
    EXPECT_DOUBLE_EQ ((double) glyphs["aspect"], 0.62);
    EXPECT_TRUE (embeddedDocument ("charset_json")["_comment"].isArray());
}
} // namespace
