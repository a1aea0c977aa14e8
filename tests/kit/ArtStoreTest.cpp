/*
 * Tests for the art store and its parts, using resources added to vktest::TestArt. Names such as
 * "knob2x_png" are split into a base, a scale and an extension, and vk::ArtStore groups PNG
 * variants by base into vk::ImageSet objects and keeps JSON objects as manifests. A set decodes
 * lazily only the variant chosen for a pixel density, and draws whole pictures, strip frames or
 * rotated pictures. Manifests are searched path by path, with later ones winning. Glyph text draws
 * characters as cells of a glyph strip. vk::ArtStoreCache shares one store per source for as long
 * as some caller holds the cache.
 */
#include "support/TestArt.h"

#include "kit/ArtStore.h"
#include "kit/ArtStoreCache.h"
#include "kit/GlyphText.h"
#include "kit/Manifest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using vktest::cellColour;
using vktest::colourDistance;
using vktest::nearestCell;
using vktest::pngBytes;
using vktest::solidImage;
using vktest::stripImage;

// Documents are added in the given order, which matters because later manifests win. Documents
// that are not JSON objects are dropped.
std::vector<juce::var> manifestsOf (std::initializer_list<const char*> documents)
{
    std::vector<juce::var> manifests;

    for (const auto* doc : documents)
        vk::addManifest (manifests, doc, (int) std::strlen (doc));

    return manifests;
}

// The glyph order holds 41 characters: ten digits, four signs, a space and 26 letters.
// GlyphFixture's default cell count matches it. The knob's plus and minus 150 degrees come back
// from knobRange as plus and minus 2.6179938 radians.
const char* const commonDocument = R"({
    "frames": { "toggle": 2, "button": 2, "lamp": 3, "selector": 3 },
    "glyphs": { "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
    "knob": { "startDegrees": -150, "endDegrees": 150 },
    "_comment": [ "prose" ]
})";

juce::Image blank (int w, int h)
{
    // The image is created cleared, so any pixel nothing draws on keeps alpha zero, and the tests
    // read that as "not drawn".
    return juce::Image (juce::Image::ARGB, w, h, true);
}

//==============================================================================
TEST (ResourceName, SplitsBaseScaleAndExtension)
{
    struct Case
    {
        const char* name;
        bool ok;
        const char* base;
        int scale;
        const char* extension;
    };

    // Traced cases: "cap01x_png" ends in a digit 1 and an x before "_png", so it gives base "cap0"
    // at scale 1. In "cap04x", a scale of 4 is not taken, so the whole stem stays the base at
    // scale 1; "cap0_4x" behaves the same way. An upper-case X is no scale marker, though the
    // extension comes out lower-case. "2x" would leave an empty base, so it stays whole. "_2x_png"
    // fails yet still writes its empty base, scale 2 and "png".
    const Case cases[] = {
        { "cap01x_png", true, "cap0", 1, "png" },
        { "logo3x_png", true, "logo", 3, "png" },
        { "panel_2x_png", true, "panel", 2, "png" },
        { "a2x_png", true, "a", 2, "png" },
        { "2x_png", true, "2x", 1, "png" },
        { "cap04x_png", true, "cap04x", 1, "png" },
        { "cap0_4x_png", true, "cap0_4x", 1, "png" },
        { "cap02X_PNG", true, "cap02X", 1, "png" },
        { "common_json", true, "common", 1, "json" },
        { "_2x_png", false, "", 2, "png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String base ("old"), extension ("old");
        int scale = 9;
        EXPECT_EQ (vk::parseResourceName (c.name, base, scale, extension), c.ok);
        EXPECT_EQ (base, juce::String (c.base));
        EXPECT_EQ (scale, c.scale);
        EXPECT_EQ (extension, juce::String (c.extension));
    }

    // Names that cannot be split into a stem and an extension fail and leave every output at its
    // sentinel value.
    for (const auto* name : { "_png", "png", "" })
    {
        SCOPED_TRACE (name);
        juce::String base ("old"), extension ("old");
        int scale = 9;
        EXPECT_FALSE (vk::parseResourceName (name, base, scale, extension));
        EXPECT_EQ (base, "old");
        EXPECT_EQ (scale, 9);
        EXPECT_EQ (extension, "old");
    }
}

//==============================================================================
struct Variants
{
    // Widths 4, 8 and 12 tell the variants apart.
    std::string x1 = pngBytes (solidImage (4, 4, juce::Colours::red));
    std::string x2 = pngBytes (solidImage (8, 8, juce::Colours::green));
    std::string x3 = pngBytes (solidImage (12, 9, juce::Colours::blue));
};

TEST (ImageSet, BestPicksTheDensityAndDecodesOnlyThat)
{
    const Variants v;
    // The 1x variant serves densities up to slightly above 1, so 1.0005 still takes it. Past that,
    // the next larger scale is taken: 1.25 and 2.0 take 2x, and 2.5 takes 3x. Densities beyond the
    // largest scale take the largest.
    const std::pair<float, int> cases[] = {
        { 0.5f, 4 }, { 1.0f, 4 }, { 1.0005f, 4 }, { 1.25f, 8 }, { 2.0f, 8 }, { 2.5f, 12 }, { 4.0f, 12 },
    };

    for (const auto& [density, width] : cases)
    {
        SCOPED_TRACE (density);
        vk::ImageSet set;
        set.add (1, v.x1.data(), (int) v.x1.size());
        set.add (2, v.x2.data(), (int) v.x2.size());
        set.add (3, v.x3.data(), (int) v.x3.size());

        EXPECT_EQ (set.best (density).getWidth(), width);

        // Each slot is indexed by scale. After one call to best, exactly one of the three is
        // decoded.
        int decoded = 0;
        for (int s = 1; s <= 3; ++s)
            decoded += set.slots[(size_t) s].image.isValid() ? 1 : 0;
        EXPECT_EQ (decoded, 1);
    }
}

TEST (ImageSet, BestFallsBackToTheNearestPresentVariant)
{
    const Variants v;

    vk::ImageSet only2x;
    only2x.add (2, v.x2.data(), (int) v.x2.size());
    EXPECT_EQ (only2x.best (1.0f).getWidth(), 8);

    vk::ImageSet only1x;
    only1x.add (1, v.x1.data(), (int) v.x1.size());
    EXPECT_EQ (only1x.best (3.0f).getWidth(), 4);

    // With only 1x and 3x present, density 2 takes the larger 3x rather than falling back to 1x.
    vk::ImageSet ends;
    ends.add (1, v.x1.data(), (int) v.x1.size());
    ends.add (3, v.x3.data(), (int) v.x3.size());
    EXPECT_EQ (ends.best (2.0f).getWidth(), 12);
}

TEST (ImageSet, AddIgnoresBadInputAndTracksMaxScale)
{
    const Variants v;
    vk::ImageSet set;
    // Scales 0 and 4 lie outside the slots, and a null pointer or a zero size is refused, so none
    // of these four adds counts.
    set.add (0, v.x1.data(), (int) v.x1.size());
    set.add (4, v.x1.data(), (int) v.x1.size());
    set.add (1, nullptr, 10);
    set.add (1, v.x1.data(), 0);
    EXPECT_EQ (set.maxScale, 0);
    EXPECT_FALSE (set.best (1.0f).isValid());
    EXPECT_EQ (set.baseSize(), std::make_pair (0, 0));

    set.add (2, v.x2.data(), (int) v.x2.size());
    // Adding a smaller scale after a larger one does not lower maxScale.
    set.add (1, v.x1.data(), (int) v.x1.size());
    EXPECT_EQ (set.maxScale, 2);
}

TEST (ImageSet, BaseSizeIsTheLargestVariantOverItsScale)
{
    const Variants v;
    vk::ImageSet set;
    set.add (1, v.x1.data(), (int) v.x1.size());
    set.add (3, v.x3.data(), (int) v.x3.size());
    // The 3x variant is 12 by 9, and 12/3 and 9/3 give (4, 3). A scale that was never added yields
    // an invalid image.
    EXPECT_EQ (set.baseSize(), std::make_pair (4, 3));
    EXPECT_EQ (set.imageAt (1).getWidth(), 4);
    EXPECT_FALSE (set.imageAt (2).isValid());
}

TEST (ImageSet, UndecodableDataDrawsNothing)
{
    const std::string junk = "not a png at all";
    vk::ImageSet set;
    set.add (1, junk.data(), (int) junk.size());
    // Undecodable bytes still occupy a slot and raise maxScale, but every lookup yields an invalid
    // image and every draw returns false.
    EXPECT_EQ (set.maxScale, 1);
    EXPECT_FALSE (set.best (1.0f).isValid());
    EXPECT_EQ (set.baseSize(), std::make_pair (0, 0));

    auto image = blank (8, 8);
    juce::Graphics g (image);
    EXPECT_FALSE (set.draw (g, { 0, 0, 8, 8 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (set.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 1));
    EXPECT_FALSE (set.drawRotated (g, { 0, 0, 8, 8 }, 1.0f, 0.0f));
}

//==============================================================================
struct Strip
{
    // Three cells, one per colour from cellColour. Tests pass a frame count of 3 to cut the strip.
    std::vector<juce::Colour> cells { cellColour (0), cellColour (1), cellColour (2) };
    std::string bytes = pngBytes (stripImage (4, 4, cells));
    vk::ImageSet set;

    Strip() { set.add (1, bytes.data(), (int) bytes.size()); }
};

TEST (ImageSet, DrawFrameClampsTheFrameAndFillsTheArea)
{
    const Strip strip;
    // Pairs of requested frame and expected cell. The frame is clamped into 0..2: -1 gives 0 and 7
    // gives 2.
    const std::pair<int, int> cases[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 7, 2 } };

    for (const auto& [frame, cell] : cases)
    {
        SCOPED_TRACE (frame);
        auto image = blank (16, 8);
        juce::Graphics g (image);
        // The area {4, 0, 8, 8} inside a 16 by 8 image must be opaque throughout, while columns 2
        // and 13, outside the area, stay untouched.
        ASSERT_TRUE (strip.set.drawFrame (g, { 4, 0, 8, 8 }, 1.0f, frame, 3));
        EXPECT_EQ (nearestCell (image.getPixelAt (8, 4), strip.cells), cell);
        EXPECT_EQ (image.getPixelAt (5, 1).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (2, 4).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (13, 4).getAlpha(), 0);
    }
}

TEST (ImageSet, DrawFrameRefusesWhatCannotBeCut)
{
    const auto fiveWide = pngBytes (solidImage (5, 4, juce::Colours::red));
    vk::ImageSet narrow;
    narrow.add (1, fiveWide.data(), (int) fiveWide.size());
    const Strip strip;

    auto image = blank (8, 8);
    {
        juce::Graphics g (image);
        // Five pixels cannot be cut into six frames. A frame count of zero, a zero-width area or a
        // zero-height area are refused too. Five frames of one pixel each succeed, and the red
        // pixel checked after the block shows that this draw happened.
        EXPECT_FALSE (narrow.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 6));
        EXPECT_FALSE (strip.set.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 0));
        EXPECT_FALSE (strip.set.drawFrame (g, { 0, 0, 0, 8 }, 1.0f, 0, 3));
        EXPECT_FALSE (strip.set.draw (g, { 0, 0, 8, 0 }, 1.0f, juce::RectanglePlacement::stretchToFit));
        EXPECT_TRUE (narrow.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 5));
    }
    EXPECT_EQ (image.getPixelAt (4, 4), juce::Colours::red);
}

TEST (ImageSet, DrawRotatedTurnsAboutTheCentreAndKeepsTheAspect)
{
    // Top half red, bottom half blue: where red lands shows the turn.
    auto picture = solidImage (10, 10, juce::Colours::blue);
    picture.clear ({ 0, 0, 10, 5 }, juce::Colours::red);
    const auto bytes = pngBytes (picture);
    vk::ImageSet set;
    set.add (1, bytes.data(), (int) bytes.size());

    struct Case
    {
        float angle;
        juce::Point<int> red, blue;
    };

    const auto pi = juce::MathConstants<float>::pi;
    // Sample points lie 7 pixels above and below or beside the centre (10, 10) of a 20 by 20 area.
    // At angle pi the red and blue halves swap places.
    const Case cases[] = {
        { 0.0f, { 10, 3 }, { 10, 16 } },
        { pi, { 10, 16 }, { 10, 3 } },
        { pi / 2.0f, { 16, 10 }, { 3, 10 } }, // clockwise: the top turns to the right
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.angle);
        auto image = blank (20, 20);
        juce::Graphics g (image);
        ASSERT_TRUE (set.drawRotated (g, { 0, 0, 20, 20 }, 1.0f, c.angle));
        EXPECT_LE (colourDistance (image.getPixelAt (c.red.x, c.red.y), juce::Colours::red), 2);
        EXPECT_LE (colourDistance (image.getPixelAt (c.blue.x, c.blue.y), juce::Colours::blue), 2);
    }

    // The width sets the size, the height only the centre.
    auto tall = blank (20, 40);
    juce::Graphics g (tall);
    // In the 20 by 40 area, the picture is drawn 20 by 20 about the centre y = 20. It spans rows
    // 10 to 30: red on 10 to 20, blue on 20 to 30. Rows 5 and 34 stay empty.
    ASSERT_TRUE (set.drawRotated (g, { 0, 0, 20, 40 }, 1.0f, 0.0f));
    EXPECT_EQ (tall.getPixelAt (10, 5).getAlpha(), 0);
    EXPECT_LE (colourDistance (tall.getPixelAt (10, 13), juce::Colours::red), 2);
    EXPECT_LE (colourDistance (tall.getPixelAt (10, 26), juce::Colours::blue), 2);
    EXPECT_EQ (tall.getPixelAt (10, 34).getAlpha(), 0);
}

//==============================================================================
TEST (ArtStore, ReadsManifestsInPrecedenceOrderAndImagesByBase)
{
    vktest::TestArt art;
    // Only the "common" and "art" documents count, and only when they hold objects. Arrays and
    // broken JSON are dropped. "Art" is refused by case, and "charset" is not read as a manifest.
    // "knob1x" and "knob_1x" both name the 1x knob. An empty PNG makes no set, and a txt file is
    // ignored.
    art.addJson ("art_json", R"({ "who": "art" })")
        .addJson ("common2x_json", R"([ "an array is dropped" ])")
        .addJson ("Art_json", R"({ "who": "wrong case" })")
        .addJson ("common_json", R"({ "who": "common", "only": "common" })")
        .addJson ("common_3x_json", "{ not json")
        .addJson ("charset_json", R"({ "who": "charset" })")
        .addPng ("knob1x_png", solidImage (4, 4, juce::Colours::red))
        .addPng ("knob_1x_png", solidImage (6, 6, juce::Colours::green))
        .addPng ("knob2x_png", solidImage (8, 8, juce::Colours::blue))
        .add ("empty2x_png", "")
        .add ("notes_txt", "text");

    const vk::ArtStore store (art.source());

    // The common manifest comes before the art one whatever order the resources were added in.
    ASSERT_EQ (store.manifests.size(), 2u);
    EXPECT_EQ (store.manifests[0]["who"].toString(), "common");
    EXPECT_EQ (store.manifests[1]["who"].toString(), "art");
    // manifestValue looks in the latest manifest first. A key found only in common still falls
    // through to it.
    EXPECT_EQ (vk::manifestValue (store.manifests, "who").toString(), "art");
    EXPECT_EQ (vk::manifestValue (store.manifests, "only").toString(), "common");

    ASSERT_NE (store.find ("knob"), nullptr);
    EXPECT_EQ (store.find ("knob")->maxScale, 2);

    // Nothing is decoded while the store is built.
    EXPECT_FALSE (store.find ("knob")->slots[1].image.isValid());
    EXPECT_FALSE (store.find ("knob")->slots[2].image.isValid());
    EXPECT_EQ (store.find ("knob")->imageAt (1).getWidth(), 6); // the later 1x wins
    EXPECT_EQ (store.find ("empty"), nullptr);
    EXPECT_EQ (store.find ("notes"), nullptr);
    EXPECT_EQ (store.find ("Knob"), nullptr);
    // Only "knob" makes a set, and base names are matched case-sensitively.
    EXPECT_EQ (store.images.size(), 1u);
}

TEST (ArtStore, KitNamesTheKitsSetsAndFindsTheRest)
{
    vktest::TestArt art;
    art.addJson ("common_json", commonDocument)
        .addPng ("panel1x_png", solidImage (4, 4, juce::Colours::red))
        .addPng ("logo1x_png", solidImage (4, 4, juce::Colours::red))
        .addPng ("glyphs1x_png", solidImage (4, 4, juce::Colours::red));

    const vk::ArtStore store (art.source());
    // makeKit fills its named members from the sets of the same base and leaves the rest null. Any
    // other base is still reachable through find.
    const auto kit = store.makeKit();

    EXPECT_EQ (kit.panel, store.find ("panel"));
    EXPECT_EQ (kit.glyphs, store.find ("glyphs"));
    EXPECT_NE (kit.panel, nullptr);
    for (auto* absent : { kit.knob, kit.toggle, kit.button, kit.lamp, kit.bezel, kit.lettering, kit.selector })
        EXPECT_EQ (absent, nullptr);

    EXPECT_EQ (kit.find ("logo"), store.find ("logo"));
    EXPECT_NE (kit.find ("logo"), nullptr);
    EXPECT_EQ (kit.find ("cap0"), nullptr);
    EXPECT_EQ (kit.store, &store);
    EXPECT_EQ (kit.scale, 1.0f);
    ASSERT_EQ (kit.manifests.size(), 1u);
    // The kit holds the store's own manifest objects, not separate copies, and its scale starts at
    // 1.
    EXPECT_EQ (kit.manifests[0].getDynamicObject(), store.manifests[0].getDynamicObject());
}

TEST (ArtStore, EmptySourcesGiveAnEmptyStore)
{
    vktest::TestArt art;
    art.addJson ("common_json", commonDocument).addPng ("panel1x_png", solidImage (4, 4, juce::Colours::red));
    const auto full = art.source();

    // A null names array, a zero or negative count, and a null lookup function each give an empty
    // store. None of these calls lookup even once.
    const vk::ArtSource empties[] = {
        {},
        { nullptr, full.count, full.lookup },
        { full.names, 0, full.lookup },
        { full.names, -1, full.lookup },
        { full.names, full.count, nullptr },
    };

    for (const auto& source : empties)
    {
        const vk::ArtStore store (source);
        const auto kit = store.makeKit();
        EXPECT_TRUE (store.images.empty());
        EXPECT_TRUE (store.manifests.empty());
        EXPECT_EQ (kit.find ("panel"), nullptr);
        EXPECT_EQ (kit.panel, nullptr);
        // Without manifests, layoutRect answers its fallback rectangle unchanged.
        EXPECT_EQ (vk::layoutRect (kit.manifests, "content", { 1, 2, 3, 4 }), juce::Rectangle<float> (1, 2, 3, 4));
    }

    EXPECT_EQ (art.lookups(), 0);
    EXPECT_EQ (vk::ArtKit().find ("panel"), nullptr);
}

TEST (ArtKit, PixelScaleIsTheContextScaleTimesTheEditorScale)
{
    vk::ArtKit kit;
    auto image = blank (4, 4);
    juce::Graphics g (image);
    EXPECT_FLOAT_EQ (kit.pixelScale (g), 1.0f);

    kit.scale = 1.5f;
    g.addTransform (juce::AffineTransform::scale (2.0f));
    // An editor scale of 1.5 under a context transform of 2 gives 1.5 × 2 = 3 pixels per unit.
    EXPECT_FLOAT_EQ (kit.pixelScale (g), 3.0f);
}

//==============================================================================
TEST (Manifest, AddManifestKeepsObjectsOnly)
{
    std::vector<juce::var> manifests;
    const char* const rejected[] = { "{ broken", "[1, 2]", "\"text\"", "42", "null", "" };

    for (const auto* text : rejected)
        vk::addManifest (manifests, text, (int) std::strlen (text));

    vk::addManifest (manifests, nullptr, 10);
    // A null pointer is refused, and so is a size of zero, even over valid text.
    vk::addManifest (manifests, "{}", 0);
    EXPECT_TRUE (manifests.empty());

    const std::string ok = "{ \"a\": 1 }trailing";
    // The first ten bytes are exactly "{ "a": 1 }", so the trailing text after them is never
    // parsed.
    vk::addManifest (manifests, ok.data(), 10); // only size bytes are read
    ASSERT_EQ (manifests.size(), 1u);
    EXPECT_EQ ((int) vk::manifestValue (manifests, "a"), 1);
}

TEST (Manifest, LaterManifestsWinPathByPath)
{
    struct Case
    {
        const char* art;
        int expectedLamp;
    };

    // Every path is looked up whole in each manifest from the last one back. An art manifest that
    // names only "toggle" therefore leaves common's "lamp" visible.
    const Case cases[] = {
        { R"({ "frames": { "lamp": 5 } })", 5 },
        { R"({ "frames": 4 })", 3 },              // runs into a number: look in "common"
        { R"({ "frames": { "lamp": null } })", 3 }, // null counts as absent
        { R"({ "frames": { "toggle": 9 } })", 3 },
        { R"({})", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.art);
        const auto manifests = manifestsOf ({ commonDocument, c.art });
        EXPECT_EQ (vk::frameCount (manifests, "lamp", 99), c.expectedLamp);
        EXPECT_EQ (vk::frameCount (manifests, "button", 99), 2);
    }

    const auto manifests = manifestsOf ({ commonDocument, R"({ "x": 1 })" });
    // An empty path answers the latest manifest's root. A trailing or doubled dot, or an empty
    // list, answers void.
    EXPECT_TRUE (vk::manifestValue (manifests, "").getDynamicObject()->hasProperty ("x"));
    EXPECT_TRUE (vk::manifestValue (manifests, "frames.").isVoid());
    EXPECT_TRUE (vk::manifestValue (manifests, "frames..lamp").isVoid());
    EXPECT_TRUE (vk::manifestValue ({}, "frames.lamp").isVoid());
}

TEST (Manifest, LayoutRectTakesArraysOfFourOrMore)
{
    const juce::Rectangle<float> fallback (7, 8, 9, 10);

    struct Case
    {
        const char* json;
        bool taken;
        juce::Rectangle<float> expected;
    };

    // layoutRect reads the array at "layout.<name>", and hasLayoutRect agrees with whether the
    // array was taken. At least four entries are needed and extras are ignored. Each entry is
    // converted to a number: "10" gives 10, true gives 1, "x" gives 0. Anything that is not an
    // array falls back.
    const Case cases[] = {
        { R"({ "layout": { "r": [1, 2, 3] } })", false, fallback },
        { R"({ "layout": { "r": [1, 2, 3, 4, 5] } })", true, { 1, 2, 3, 4 } },
        { R"({ "layout": { "r": ["10", 2, 3, 4] } })", true, { 10, 2, 3, 4 } },
        { R"({ "layout": { "r": [1.5, -2, true, "x"] } })", true, { 1.5f, -2, 1, 0 } },
        { R"({ "layout": { "r": null } })", false, fallback },
        { R"({ "layout": { "r": { "x": 1 } } })", false, fallback },
        { R"({ "layout": 3 })", false, fallback },
        { R"({})", false, fallback },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto manifests = manifestsOf ({ c.json });
        EXPECT_EQ (vk::layoutRect (manifests, "r", fallback), c.expected);
        EXPECT_EQ (vk::hasLayoutRect (manifests, "r"), c.taken);
    }
}

TEST (Manifest, TypedLookups)
{
    struct FrameCase
    {
        const char* json;
        int fallback, expected;
    };

    // A found count below 1 is raised to 1, but a missing count returns the fallback as given,
    // even 0 or -3.
    const FrameCase frames[] = {
        { R"({ "frames": { "f": 0 } })", 5, 1 },
        { R"({ "frames": { "f": -2 } })", 5, 1 },
        { R"({ "frames": { "f": 12 } })", 5, 12 },
        { R"({ "frames": { "f": "4" } })", 5, 4 },
        { R"({})", 0, 0 },
        { R"({})", -3, -3 },
    };

    for (const auto& c : frames)
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (vk::frameCount (manifestsOf ({ c.json }), "f", c.fallback), c.expected);
    }

    const auto common = manifestsOf ({ commonDocument });
    const auto range = vk::knobRange (common, { 0.0f, 0.0f });
    EXPECT_NEAR (range.first, -2.6179938f, 1e-6f);
    EXPECT_NEAR (range.second, 2.6179938f, 1e-6f);

    // When the end angle comes before the start, the end is set equal to the start: both 90
    // degrees, or halfPi.
    const auto reversed = vk::knobRange (manifestsOf ({ R"({ "knob": { "startDegrees": 90, "endDegrees": 45 } })" }), {});
    EXPECT_NEAR (reversed.first, juce::MathConstants<float>::halfPi, 1e-6f);
    EXPECT_EQ (reversed.second, reversed.first);

    const std::pair<float, float> fallbackRange { -1.0f, 2.0f };
    // A knob entry with only one of its two angles gives the whole fallback range.
    EXPECT_EQ (vk::knobRange (manifestsOf ({ R"({ "knob": { "startDegrees": 90 } })" }), fallbackRange), fallbackRange);

    EXPECT_EQ (vk::glyphOrder (common, "x"), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ (vk::glyphOrder ({}, "x"), "x");

    const auto design = manifestsOf ({ R"({ "design": { "width": 520, "height": 416.7 } })" });
    // designSize needs both dimensions, and a fractional height of 416.7 is truncated to 416.
    EXPECT_EQ (vk::designSize (design, { 1, 2 }), std::make_pair (520, 416));
    EXPECT_EQ (vk::designSize (manifestsOf ({ R"({ "design": { "width": 520 } })" }), { 1, 2 }), std::make_pair (1, 2));
}

//==============================================================================
struct GlyphFixture
{
    static constexpr const char* order = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<juce::Colour> cells;
    std::string bytes;
    vk::ImageSet glyphs;
    vk::ArtKit kit;

    // Each character of the order gets its own cell colour. The strip is cut from 4 by 8 cells and
    // added as the 1x glyph set of a kit with no manifests.
    explicit GlyphFixture (int cellCount = 41)
    {
        for (int i = 0; i < cellCount; ++i)
            cells.push_back (cellColour (i));

        bytes = pngBytes (stripImage (4, 8, cells));
        glyphs.add (1, bytes.data(), (int) bytes.size());
        kit.glyphs = &glyphs;
    }

    int cellAt (const juce::Image& image, float x, float y) const
    {
        const auto pixel = image.getPixelAt ((int) x, (int) y);
        // -1 means a transparent pixel, where no glyph was drawn.
        return pixel.getAlpha() == 0 ? -1 : nearestCell (pixel, cells);
    }
};

TEST (GlyphText, DrawsOneCellPerCharacterAcrossTheAreaHeight)
{
    GlyphFixture f;
    f.kit.manifests = manifestsOf ({ commonDocument });

    // A cell is 4 by 8; in a 16-high area each character advances 8.
    const std::pair<juce::Justification, float> placements[] = {
        { juce::Justification::centredLeft, 0.0f },
        { juce::Justification::centred, 26.0f },
        { juce::Justification::centredRight, 52.0f },
        { juce::Justification::topRight, 52.0f },
    };

    // "-3.0dB" is six characters of 8 pixels, 48 in all. Centred starts at (100 − 48) / 2 = 26,
    // and right-aligned at 100 − 48 = 52. topRight lands where centredRight does, because the
    // cells fill the area's height.
    for (const auto& [justification, x0] : placements)
    {
        SCOPED_TRACE (x0);
        auto image = blank (100, 20);
        juce::Graphics g (image);
        const auto used = vk::drawGlyphText (g, f.kit, "-3.0dB", { 0, 2, 100, 16 }, justification, 1.0f,
                                             juce::Colours::white);
        EXPECT_FLOAT_EQ (used, 48.0f);
        EXPECT_FLOAT_EQ (vk::glyphTextWidth (f.kit, "-3.0dB", 16.0f, 1.0f), used); // measured without drawing

        // In the common order, '-' is cell 11, '3' is cell 3, '.' is cell 10 and '0' is cell 0.
        // 'd' is looked up as 'D' at 15 + 3 = 18, and 'B' at 16.
        const int expected[] = { 11, 3, 10, 0, 18, 16 }; // "d" through its upper-case form
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (f.cellAt (image, x0 + 8.0f * (float) i + 4.0f, 10.0f), expected[i]) << "character " << i;

        EXPECT_EQ (image.getPixelAt ((int) x0 + 4, 1).getAlpha(), 0); // the cells span the area's height only
        EXPECT_EQ (image.getPixelAt ((int) x0 + 4, 18).getAlpha(), 0);
    }
}

TEST (GlyphText, UnknownCharactersLeaveAGap)
{
    GlyphFixture f;
    f.kit.manifests = manifestsOf ({ commonDocument });

    auto image = blank (40, 16);
    juce::Graphics g (image);
    // '#' is not in the order, but it still advances 8 pixels, so three characters use 24 and the
    // middle one stays transparent.
    EXPECT_FLOAT_EQ (vk::drawGlyphText (g, f.kit, "1#2", { 0, 0, 40, 16 }, juce::Justification::left, 1.0f,
                                        juce::Colours::white),
                     24.0f);
    EXPECT_EQ (f.cellAt (image, 4, 8), 1);
    EXPECT_EQ (f.cellAt (image, 12, 8), -1);
    EXPECT_EQ (f.cellAt (image, 20, 8), 2);
}

TEST (GlyphText, WithoutAnOrderUsesTheShortDefault)
{
    GlyphFixture f (14);

    auto image = blank (40, 16);
    juce::Graphics g (image);
    vk::drawGlyphText (g, f.kit, "+ 9", { 0, 0, 40, 16 }, juce::Justification::left, 1.0f, juce::Colours::white);
    // With no manifest, '+' maps to cell 12, the space to cell 13 and '9' to cell 9.
    EXPECT_EQ (f.cellAt (image, 4, 8), 12);
    EXPECT_EQ (f.cellAt (image, 12, 8), 13);
    EXPECT_EQ (f.cellAt (image, 20, 8), 9);
}

TEST (GlyphText, FallsBackToPlainText)
{
    const auto countNear = [] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += colourDistance (image.getPixelAt (x, y), colour) < 40 ? 1 : 0;
        return n;
    };

    GlyphFixture tooSmall;   // 41 characters over a 4-pixel-wide strip: less than a pixel per cell
    tooSmall.kit.manifests = manifestsOf ({ commonDocument });
    tooSmall.bytes = pngBytes (solidImage (4, 8, juce::Colours::red));
    tooSmall.glyphs = {};
    tooSmall.glyphs.add (1, tooSmall.bytes.data(), (int) tooSmall.bytes.size());

    GlyphFixture emptyOrder;
    emptyOrder.kit.manifests = manifestsOf ({ R"({ "glyphs": { "order": "" } })" });

    const vk::ArtKit noGlyphs;

    // These three kits have no glyph set, a strip too narrow to cut, or an empty order. Each draws
    // plain yellow text and reports the whole area width of 60, and the red strip never shows.
    for (const vk::ArtKit* kit : { &noGlyphs, static_cast<const vk::ArtKit*> (&tooSmall.kit), static_cast<const vk::ArtKit*> (&emptyOrder.kit) })
    {
        auto image = blank (60, 24);
        juce::Graphics g (image);
        EXPECT_FLOAT_EQ (vk::drawGlyphText (g, *kit, "88", { 0, 0, 60, 24 }, juce::Justification::centred, 1.0f,
                                            juce::Colours::yellow),
                         60.0f);
        EXPECT_GT (countNear (image, juce::Colours::yellow), 20);
        EXPECT_EQ (countNear (image, juce::Colours::red), 0);
    }

    // An empty text takes the plain path too, and draws nothing.
    GlyphFixture f;
    auto image = blank (60, 24);
    juce::Graphics g (image);
    EXPECT_FLOAT_EQ (vk::drawGlyphText (g, f.kit, "", { 0, 0, 60, 24 }, juce::Justification::centred, 1.0f,
                                        juce::Colours::yellow),
                     60.0f);
    EXPECT_EQ (countNear (image, juce::Colours::yellow), 0);
}

//==============================================================================
struct CacheArt
{
    vktest::TestArt art;
    vk::ArtSource source;

    CacheArt()
    {
        art.addJson ("common_json", commonDocument)
            .addJson ("art_json", R"({ "layout": { "content": [0, 0, 10, 10] } })")
            .addPng ("panel1x_png", solidImage (4, 4, juce::Colours::red));
        // The source is taken after all three resources are added, so building from it reads every
        // one of them.
        source = art.source();
    }
};

TEST (ArtStoreCache, SharedWhileHeldAndParsedAgainAfterwards)
{
    CacheArt a;
    vk::ArtStore* first = nullptr;
    int perBuild = 0;

    {
        // The lookups counted during this first get give the cost of one build, which later checks
        // compare against.
        auto one = vk::ArtStoreCache::shared();
        first = one->get (a.source);
        perBuild = a.art.lookups();
        ASSERT_GT (perBuild, 0);

        auto two = vk::ArtStoreCache::shared();
        EXPECT_EQ (one, two);
        EXPECT_EQ (two->get (a.source), first);

        // Only the names array identifies a source.
        EXPECT_EQ (two->get ({ a.source.names, 1, nullptr }), first);
        EXPECT_EQ (a.art.lookups(), perBuild);

        // A second source with the same content still builds its own store, at the same lookup
        // cost.
        CacheArt b;
        EXPECT_NE (two->get (b.source), first);
        EXPECT_EQ (b.art.lookups(), perBuild);
        EXPECT_EQ (two->stores.size(), 2u);
    }

    // Once every holder of the cache has let it go, shared() hands out an empty cache, and getting
    // the same source parses it again.
    auto again = vk::ArtStoreCache::shared();
    EXPECT_TRUE (again->stores.empty());
    EXPECT_NE (again->get (a.source), nullptr);
    EXPECT_EQ (a.art.lookups(), 2 * perBuild);
}

TEST (ArtStoreCache, ConcurrentFirstUseBuildsOneCacheAndOneStore)
{
    CacheArt a;
    int perBuild = 0;
    {
        const vk::ArtStore probe (a.source);
        // The probe store counts one build's lookups, so the counter starts the rounds at perBuild
        // rather than zero.
        perBuild = a.art.lookups();
    }

    constexpr int rounds = 40;
    constexpr int threads = 8;

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> go { false };
        std::vector<std::shared_ptr<vk::ArtStoreCache>> caches ((size_t) threads);
        std::vector<vk::ArtStore*> stores ((size_t) threads);
        std::vector<std::thread> workers;

        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&, t]
            {
                while (! go.load())
                    std::this_thread::yield();

                caches[(size_t) t] = vk::ArtStoreCache::shared();
                stores[(size_t) t] = caches[(size_t) t]->get (a.source);
            });

        // Set only after all eight workers exist, so they race on first use together.
        go = true;

        for (auto& w : workers)
            w.join();

        for (int t = 1; t < threads; ++t)
        {
            ASSERT_EQ (caches[(size_t) t], caches[0]);
            ASSERT_EQ (stores[(size_t) t], stores[0]);
        }

        ASSERT_EQ (stores[0]->manifests.size(), 2u);
        // The caches are released at the end of each round, so each round builds exactly once
        // more. After round 0 the count is 2 × perBuild, one build for the probe and one for the
        // round.
        ASSERT_EQ (a.art.lookups(), (round + 2) * perBuild);
    }
}
} // namespace
