/*
 * Tests the generated index of embedded resources and the art documents it carries. The first
 * group checks the index against the source tree: the names in order, distinct name hashes,
 * byte-identical contents, and null with size zero for names that are not in it. It also shows
 * that a lookup matches on the hash alone. The second group reads each PNG header directly, then
 * loads the whole set through the kit's ArtStore. The rest parse the three JSON documents, check
 * their member order and values, and check that the face's built-in layout defaults agree with the
 * document rectangle by rectangle.
 */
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
    // Multiply-by-31 hash: "ab" gives 97, then 97 × 31 + 98 = 3105. A byte of 0x80 counts as −128,
    // so it subtracts, and the unsigned arithmetic wraps modulo 2^32.
    std::uint32_t h = 0;

    // A null pointer stops the loop at once, so it hashes exactly like an empty name.
    for (; name != nullptr && *name != 0; ++name)
        h = h * 31u + (std::uint32_t) (std::int32_t) (signed char) *name;

    return h;
}

juce::MemoryBlock sourceFile (const char* relativePath)
{
    juce::MemoryBlock bytes;
    // A missing file leaves the block empty, and the caller's size assertion reports the path.
    juce::File (KELVARO_SOURCE_DIR).getChildFile (relativePath).loadFileAsData (bytes);
    return bytes;
}

// Parses an embedded JSON resource from exactly size bytes. A missing resource gives a void var,
// so callers fail on isObject() instead of crashing.
juce::var embeddedDocument (const char* name)
{
    int size = 0;
    const char* data = findEmbeddedResource (name, size);
    return data == nullptr ? juce::var() : juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

vk::ArtSource productSource()
{
    // The same index and lookup the product uses, so the kit is tested on the real embedded data.
    return { embeddedResourceNames, embeddedResourceCount, findEmbeddedResource };
}

// The defaults mean "not read". A buffer that is null or too short therefore fails every
// expectation, not just the size checks.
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

    // 33 bytes cover the PNG signature (8), the IHDR length and type (8), its 13 data bytes and
    // its CRC (4).
    if (data == nullptr || size < 33)
        return h;

    const auto* b = reinterpret_cast<const unsigned char*> (data);
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // Reads a big-endian 32-bit value, the byte order PNG uses for lengths and dimensions.
    auto be32 = [b] (int at) { return (std::uint32_t) b[at] << 24 | (std::uint32_t) b[at + 1] << 16 | (std::uint32_t) b[at + 2] << 8 | b[at + 3]; };

    h.signature = std::memcmp (b, signature, 8) == 0;
    // The first chunk must declare 13 data bytes at offset 8 and have the type "IHDR" at offset
    // 12.
    h.ihdrFirst = be32 (8) == 13 && std::memcmp (b + 12, "IHDR", 4) == 0;
    h.width = be32 (16);
    h.height = be32 (20);
    h.bitDepth = b[24];
    h.colourType = b[25];
    // Offsets 26 and 27 hold the compression and filter methods, which are not checked; offset 28
    // is the interlace method.
    h.interlace = b[28];
    return h;
}

//==============================================================================
TEST (EmbeddedResourceIndex, ListsTheFortyEightNamesInOrder)
{
    // Asserted rather than expected, so the loop below never indexes past the end of the index.
    ASSERT_EQ (embeddedResourceCount, (int) expectedResources.size());
    ASSERT_NE (embeddedResourceNames, nullptr);

    for (size_t i = 0; i < expectedResources.size(); ++i)
        EXPECT_STREQ (embeddedResourceNames[i], expectedResources[i].name) << "position " << i;
}

// The lookup compares hashes only (see the test further down), so two names with one hash would
// make one of them unreachable.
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

        // Starts at −1 so the test shows the lookup actually wrote the size.
        int size = -1;
        const char* data = findEmbeddedResource (resource.name, size);
        ASSERT_NE (data, nullptr) << resource.name;
        ASSERT_EQ ((size_t) size, expected.getSize()) << resource.name;
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << resource.name;
        // A second lookup must return the same pointer, not a fresh copy.
        EXPECT_EQ (findEmbeddedResource (resource.name, size), data) << "the bytes stay where they are";
    }
}

TEST (EmbeddedResourceIndex, AnswersNullAndNoBytesForAnyOtherName)
{
    // Covers null, empty, file names, other letter case, padding, a truncated name, a fourth scale
    // that does not exist, and a scale-less logo name.
    const char* const misses[] = {
        nullptr, "",
        "art.json", "cap0@1x.png",                 // file names, not resource names
        "Art_json", "ART_JSON", "cap01X_png",      // another letter case
        "art_json ", " art_json", "art_json\n",    // extra characters
        "art_jso", "cap04x_png", "logo_png",       // near misses
    };

    for (const char* name : misses)
    {
        // Starts non-zero to prove a miss resets the size to 0 rather than leaving it untouched.
        int size = 77;
        EXPECT_EQ (findEmbeddedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "(null)");
    }
}

TEST (EmbeddedResourceIndex, MatchesOnTheHashAloneWithBytesTakenAsSigned)
{
    // The lookup compares hashes, not names: a name with the hash of "art_json" finds its bytes.
    // The second pair only collides when a byte of 0x80 and above counts as negative.
    int expectedSize = 0;
    const char* expected = findEmbeddedResource ("art_json", expectedSize);
    ASSERT_NE (expected, nullptr);

    // Each alias is first asserted to share the hash of "art_json", so a failure here points at
    // the lookup and not at the alias.
    for (const char* alias : { "art_jspO", "art_jss\xf2" })
    {
        ASSERT_EQ (nameHash (alias), nameHash ("art_json"));
        int size = 0;
        EXPECT_EQ (findEmbeddedResource (alias, size), expected) << alias;
        EXPECT_EQ (size, expectedSize) << alias;
    }
}

//==============================================================================
TEST (EmbeddedArt, EveryPngHeaderGivesItsSizeAsEightBitRgbaNotInterlaced)
{
    for (const auto& set : expectedSets)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            // Built the same way embeddedImage builds it, for example "cap3" at scale 3 gives
            // "cap33x_png".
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
            // In PNG, colour type 6 is truecolour with alpha; with bit depth 8 that is 8-bit RGBA,
            // and interlace method 0 means not interlaced.
            EXPECT_EQ (header.colourType, 6);
            EXPECT_EQ (header.interlace, 0);
        }
    }
}

TEST (EmbeddedArt, EveryImageSetLoadsThroughTheKitCompleteAtThreeScales)
{
    const vk::ArtStore store (productSource());
    // Exactly fifteen sets, so the kit built no set beyond those listed.
    EXPECT_EQ (store.images.size(), expectedSets.size());

    for (const auto& set : expectedSets)
    {
        SCOPED_TRACE (set.base);
        const auto* images = store.find (set.base);
        ASSERT_NE (images, nullptr);
        // Each set has all three scales, so the largest scale the kit reports is 3.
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
    // The kit reads common.json first (it has "frames") and art.json second (it has "layout").
    // charset.json is the only document with "sheet", so its absence shows charset was skipped.
    ASSERT_EQ (store.manifests.size(), 2u);
    EXPECT_TRUE (store.manifests[0].hasProperty ("frames"));
    EXPECT_TRUE (store.manifests[1].hasProperty ("layout"));
    EXPECT_FALSE (store.manifests[0].hasProperty ("sheet"));
    EXPECT_FALSE (store.manifests[1].hasProperty ("sheet"));

    // The last argument is the fallback for a missing entry; 0 never matches the expected counts,
    // so a miss fails.
    EXPECT_EQ (vk::frameCount (store.manifests, "toggle", 0), 2);
    EXPECT_EQ (vk::frameCount (store.manifests, "button", 0), 2);
    EXPECT_EQ (vk::frameCount (store.manifests, "lamp", 0), 3);
    EXPECT_EQ (vk::frameCount (store.manifests, "selector", 0), 3);
    EXPECT_EQ (vk::glyphOrder (store.manifests, {}), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    // The document's −150 and +150 degrees come back in radians, about ±2.618. The zero fallback
    // would fail.
    const auto range = vk::knobRange (store.manifests, { 0.0f, 0.0f });
    EXPECT_FLOAT_EQ (range.first, -150.0f * 0.017453292f);
    EXPECT_FLOAT_EQ (range.second, 150.0f * 0.017453292f);
    EXPECT_EQ (vk::designSize (store.manifests, { 0, 0 }), std::make_pair (520, 416));
}

//==============================================================================
// The face's layout, in document order, written out here rather than taken from the face's own
// table: the generator writes the document from that table, so comparing the two would prove nothing.
struct ExpectedRect
{
    const char* key;
    float x, y, w, h;
    bool readByFace; // false for the kit's entries and the artist's notes
};

// Rectangles as x, y, width, height. The two centre entries are points of zero size. pointerTurns
// carries three numbers (0, 37.3, 73.9), the same values the pointer tests use as detent angles.
const ExpectedRect expectedLayout[] = {
    { "content", 0.0f, 0.0f, 520.0f, 416.0f, false },
    { "reelLeft", 281.9f, 1.1f, 17.8f, 17.8f, true },
    { "reelLeftCentre", 290.8f, 10.0f, 0.0f, 0.0f, false },
    { "reelRight", 357.2f, 1.5f, 17.8f, 17.8f, true },
    { "reelRightCentre", 366.1f, 10.2f, 0.0f, 0.0f, false },
    { "cdTray", 115.7f, 380.5f, 311.6f, 19.3f, true },
    { "ejectButton", 442.9f, 376.8f, 50.4f, 25.2f, true },
    { "onButton", 438.8f, 294.5f, 26.7f, 15.9f, true },
    { "lampLit", 441.6f, 272.9f, 22.3f, 22.3f, true },
    { "pointer", 409.7f, 176.2f, 87.5f, 87.5f, true },
    { "pointerTurns", 0.0f, 37.3f, 73.9f, 0.0f, true },
    { "knob", 411.3f, 177.7f, 84.4f, 84.4f, true },
    { "wordBoth", 407.2f, 167.6f, 20.8f, 12.6f, true },
    { "wordMid", 445.1f, 152.1f, 17.8f, 11.1f, true },
    { "wordSide", 482.2f, 167.6f, 21.5f, 12.6f, true },
    { "cap0", 98.8f, 220.9f, 30.4f, 32.3f, true },
    { "travel0", 102.6f, 194.4f, 23.0f, 83.8f, true },
    { "cap1", 143.7f, 220.5f, 31.5f, 33.0f, true },
    { "travel1", 147.4f, 194.4f, 24.1f, 83.8f, true },
    { "cap2", 191.0f, 220.1f, 29.7f, 33.8f, true },
    { "travel2", 194.7f, 194.4f, 22.3f, 83.8f, true },
    { "cap3", 239.4f, 221.1f, 29.7f, 31.9f, true },
    { "travel3", 243.1f, 194.4f, 22.3f, 83.8f, true },
    { "cap4", 287.3f, 221.1f, 30.4f, 31.9f, true },
    { "travel4", 291.0f, 194.4f, 23.0f, 83.8f, true },
    { "cap5", 336.2f, 220.3f, 30.8f, 33.4f, true },
    { "travel5", 339.9f, 194.4f, 23.4f, 83.8f, true },
    { "window", 95.7f, 134.3f, 289.3f, 23.7f, true },
    { "onHit", 436.5f, 278.1f, 31.2f, 48.3f, true },
    { "selectorHit", 404.3f, 150.2f, 100.9f, 115.0f, true },
    { "logo", 6.0f, 366.0f, 44.0f, 44.0f, false },
};

juce::Rectangle<float> rectOf (const ExpectedRect& e)
{
    return { e.x, e.y, e.w, e.h };
}

// Gives an object's member names in stored order, which is the document's order, so comparing
// whole arrays checks order as well as membership. A non-object gives an empty list.
juce::StringArray memberNames (const juce::var& object)
{
    juce::StringArray names;

    if (auto* o = object.getDynamicObject())
        for (const auto& property : o->getProperties())
            names.add (property.name.toString());

    return names;
}

TEST (ArtDocument, HoldsTheDesignSizeAndEveryRectangleInOrder)
{
    const auto document = embeddedDocument ("art_json");
    ASSERT_TRUE (document.isObject());
    // Exactly these three top-level members, in this order.
    EXPECT_EQ (memberNames (document), juce::StringArray ({ "_comment", "design", "layout" }));

    ASSERT_TRUE (document["_comment"].isArray());
    for (const auto& line : *document["_comment"].getArray())
        EXPECT_TRUE (line.isString());

    EXPECT_EQ (memberNames (document["design"]), juce::StringArray ({ "width", "height" }));
    EXPECT_EQ (document["design"]["width"], juce::var (520));
    EXPECT_EQ (document["design"]["height"], juce::var (416));

    const auto layout = document["layout"];
    juce::StringArray expectedKeys;

    for (const auto& e : expectedLayout)
        expectedKeys.add (e.key);

    EXPECT_EQ (memberNames (layout), expectedKeys);

    for (const auto& e : expectedLayout)
    {
        SCOPED_TRACE (e.key);
        const auto value = layout[e.key];
        ASSERT_TRUE (value.isArray());
        ASSERT_EQ (value.size(), 4);

        // Each element may parse as an integer or a double; both convert to float below.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (value[i].isDouble() || value[i].isInt()) << "element " << i;

        // Juce rectangles compare exactly, so each number must round to the same float as the
        // literal in the table.
        EXPECT_EQ (juce::Rectangle<float> ((float) value[0], (float) value[1], (float) value[2], (float) value[3]), rectOf (e))
            << "expected " << rectOf (e).toString();
    }
}

TEST (ArtDocument, ReadThroughTheKitGivesEveryRectangle)
{
    const vk::ArtStore store (productSource());
    // Returned when a key is missing, and equal to no real rectangle, so a missing key fails
    // visibly.
    const juce::Rectangle<float> sentinel { -1.0f, -1.0f, -1.0f, -1.0f };

    for (const auto& e : expectedLayout)
    {
        EXPECT_TRUE (vk::hasLayoutRect (store.manifests, e.key)) << e.key;
        EXPECT_EQ (vk::layoutRect (store.manifests, e.key, sentinel), rectOf (e)) << e.key << ", expected " << rectOf (e).toString();
    }
}

TEST (FaceLayoutDefaults, EveryKeyTheFaceReadsDefaultsToTheDocumentsRectangle)
{
    // Counts the rows the face reads; the face's own table must have exactly this many entries.
    size_t readByFace = 0;

    for (const auto& e : expectedLayout)
    {
        if (! e.readByFace)
            continue;

        ++readByFace;
        EXPECT_EQ (kelvaroui::defaultLayoutRect (e.key), rectOf (e)) << e.key << ": " << kelvaroui::defaultLayoutRect (e.key).toString()
                                                                    << ", expected " << rectOf (e).toString();
    }

    // Nothing beyond those: the kit keeps its own defaults for "content" and "logo".
    EXPECT_EQ (kelvaroui::layoutDefaults.size(), readByFace);
    // Keys the face does not own, and a null key, give an empty rectangle.
    EXPECT_TRUE (kelvaroui::defaultLayoutRect ("content").isEmpty());
    EXPECT_TRUE (kelvaroui::defaultLayoutRect ("logo").isEmpty());
    EXPECT_TRUE (kelvaroui::defaultLayoutRect (nullptr).isEmpty());

    EXPECT_EQ (kelvaroui::designWidth, 520);
    EXPECT_EQ (kelvaroui::designHeight, 416);
}

//==============================================================================
TEST (CommonDocument, HoldsTheKitsMembersInOrder)
{
    const auto document = embeddedDocument ("common_json");
    ASSERT_TRUE (document.isObject());
    // Here _comment comes last, unlike art.json, and the order check holds each document to its
    // own order.
    EXPECT_EQ (memberNames (document), juce::StringArray ({ "frames", "glyphs", "knob", "_comment" }));

    EXPECT_EQ (memberNames (document["frames"]), juce::StringArray ({ "toggle", "button", "lamp", "selector" }));
    EXPECT_EQ (document["frames"]["toggle"], juce::var (2));
    EXPECT_EQ (document["frames"]["button"], juce::var (2));
    EXPECT_EQ (document["frames"]["lamp"], juce::var (3));
    EXPECT_EQ (document["frames"]["selector"], juce::var (3));

    EXPECT_EQ (memberNames (document["glyphs"]), juce::StringArray ({ "order" }));
    // The same string the kit returned through glyphOrder above.
    EXPECT_EQ (document["glyphs"]["order"], juce::var ("0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ"));

    EXPECT_EQ (memberNames (document["knob"]), juce::StringArray ({ "startDegrees", "endDegrees" }));
    // Whole numbers in the file, so they parse as integers and compare equal to var(−150) and
    // var(150).
    EXPECT_EQ (document["knob"]["startDegrees"], juce::var (-150));
    EXPECT_EQ (document["knob"]["endDegrees"], juce::var (150));

    ASSERT_TRUE (document["_comment"].isArray());
    for (const auto& line : *document["_comment"].getArray())
        EXPECT_TRUE (line.isString());
}

TEST (CharsetDocument, DescribesTheGlyphStripForTheArtist)
{
    const auto document = embeddedDocument ("charset_json");
    ASSERT_TRUE (document.isObject());
    EXPECT_EQ (memberNames (document), juce::StringArray ({ "_comment", "sheet" }));
    EXPECT_TRUE (document["_comment"].isArray());
    EXPECT_EQ (memberNames (document["sheet"]), juce::StringArray ({ "glyphs" }));

    const auto glyphs = document["sheet"]["glyphs"];
    EXPECT_EQ (glyphs["characters"], juce::var ("0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The 41 characters match the 41 frames of the glyph strip declared on the next line.
    EXPECT_EQ (glyphs["characters"].toString().length(), 41);
    EXPECT_EQ (glyphs["frames"], juce::var (41));
    EXPECT_EQ (glyphs["boxMillimetres"], juce::var (18));
    EXPECT_DOUBLE_EQ ((double) glyphs["aspect"], 0.62);
}
} // namespace
