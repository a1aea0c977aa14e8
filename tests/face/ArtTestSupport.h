/*
 * Lists what the embedded resource index must hold and what size each image should decode to, for
 * the tests to check against. The resource table gives the exact index order, pairing each
 * resource name with its source file. The set table gives each image's width and height at three
 * scales. embeddedImage rebuilds a resource name from a set's base name and a scale, looks it up
 * through findEmbeddedResource and decodes the bytes with JUCE, so tests can compare real pixels.
 */
#pragma once

#include "face/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string>

namespace kelvarotest
{
/** One embedded resource as the index must list it: its name and the file it is made from. */
struct ExpectedResource
{
    const char* name;
    // Path under the source directory, which the tests load from disk to compare byte for byte.
    const char* file;
};

/** The 48 resources in index order: the face's folder by file name, then the kit's. */
inline constexpr std::array<ExpectedResource, 48> expectedResources { {
    { "art_json", "art/art.json" },
    { "cap01x_png", "art/cap0@1x.png" }, { "cap02x_png", "art/cap0@2x.png" }, { "cap03x_png", "art/cap0@3x.png" },
    { "cap11x_png", "art/cap1@1x.png" }, { "cap12x_png", "art/cap1@2x.png" }, { "cap13x_png", "art/cap1@3x.png" },
    { "cap21x_png", "art/cap2@1x.png" }, { "cap22x_png", "art/cap2@2x.png" }, { "cap23x_png", "art/cap2@3x.png" },
    { "cap31x_png", "art/cap3@1x.png" }, { "cap32x_png", "art/cap3@2x.png" }, { "cap33x_png", "art/cap3@3x.png" },
    { "cap41x_png", "art/cap4@1x.png" }, { "cap42x_png", "art/cap4@2x.png" }, { "cap43x_png", "art/cap4@3x.png" },
    { "cap51x_png", "art/cap5@1x.png" }, { "cap52x_png", "art/cap5@2x.png" }, { "cap53x_png", "art/cap5@3x.png" },
    { "cdTray1x_png", "art/cdTray@1x.png" }, { "cdTray2x_png", "art/cdTray@2x.png" }, { "cdTray3x_png", "art/cdTray@3x.png" },
    { "ejectButton1x_png", "art/ejectButton@1x.png" }, { "ejectButton2x_png", "art/ejectButton@2x.png" },
    { "ejectButton3x_png", "art/ejectButton@3x.png" },
    { "lampLit1x_png", "art/lampLit@1x.png" }, { "lampLit2x_png", "art/lampLit@2x.png" }, { "lampLit3x_png", "art/lampLit@3x.png" },
    { "onButton1x_png", "art/onButton@1x.png" }, { "onButton2x_png", "art/onButton@2x.png" }, { "onButton3x_png", "art/onButton@3x.png" },
    { "panel1x_png", "art/panel@1x.png" }, { "panel2x_png", "art/panel@2x.png" }, { "panel3x_png", "art/panel@3x.png" },
    { "pointer1x_png", "art/pointer@1x.png" }, { "pointer2x_png", "art/pointer@2x.png" }, { "pointer3x_png", "art/pointer@3x.png" },
    { "reelLeft1x_png", "art/reelLeft@1x.png" }, { "reelLeft2x_png", "art/reelLeft@2x.png" }, { "reelLeft3x_png", "art/reelLeft@3x.png" },
    { "reelRight1x_png", "art/reelRight@1x.png" }, { "reelRight2x_png", "art/reelRight@2x.png" },
    { "reelRight3x_png", "art/reelRight@3x.png" },
    { "charset_json", "common/art/charset.json" }, { "common_json", "common/art/common.json" },
    { "logo1x_png", "common/art/logo@1x.png" }, { "logo2x_png", "common/art/logo@2x.png" }, { "logo3x_png", "common/art/logo@3x.png" },
} };

/** An image set with its pixel size at 1x, 2x and 3x. */
struct ExpectedSet
{
    // Base name shared by the three scales; appending the scale digit and "x_png" gives the
    // resource name.
    const char* base;
    // Width and height, indexed by scale minus one. The larger scales are not always exact
    // multiples of 1x: cap0 is 30 wide at 1x but 61 at 2x.
    std::array<std::array<int, 2>, 3> sizes;
};

// Fifteen sets, the 45 PNG entries of the resource table taken three at a time. They are ordered
// with panel first rather than in index order, since only the names are matched.
inline constexpr std::array<ExpectedSet, 15> expectedSets { {
    { "panel", { { { 520, 416 }, { 1040, 832 }, { 1560, 1248 } } } },
    { "cap0", { { { 30, 32 }, { 61, 65 }, { 91, 97 } } } },
    { "cap1", { { { 32, 33 }, { 63, 66 }, { 95, 99 } } } },
    { "cap2", { { { 30, 34 }, { 59, 68 }, { 89, 101 } } } },
    { "cap3", { { { 30, 32 }, { 59, 64 }, { 89, 96 } } } },
    { "cap4", { { { 30, 32 }, { 61, 64 }, { 91, 96 } } } },
    { "cap5", { { { 31, 33 }, { 62, 67 }, { 92, 100 } } } },
    { "cdTray", { { { 312, 19 }, { 623, 39 }, { 935, 58 } } } },
    { "ejectButton", { { { 50, 25 }, { 101, 50 }, { 151, 76 } } } },
    { "lampLit", { { { 22, 22 }, { 45, 45 }, { 67, 67 } } } },
    { "onButton", { { { 27, 16 }, { 53, 32 }, { 80, 48 } } } },
    { "pointer", { { { 88, 88 }, { 175, 175 }, { 263, 263 } } } },
    { "reelLeft", { { { 18, 18 }, { 36, 36 }, { 53, 53 } } } },
    { "reelRight", { { { 18, 18 }, { 36, 36 }, { 53, 53 } } } },
    { "logo", { { { 44, 44 }, { 88, 88 }, { 132, 132 } } } },
} };

/** An embedded image decoded, or an invalid image when the resource is missing or not an image. */
[[nodiscard]] inline juce::Image embeddedImage (const std::string& base, int scale)
{
    int size = 0;
    const auto name = base + std::to_string (scale) + "x_png";
    // size is written by the lookup and gives the byte count, because the data carries no
    // terminator.
    const char* data = findEmbeddedResource (name.c_str(), size);
    // A failed lookup gives a null image, and so does a failed JUCE decode, so callers test
    // isValid() for both cases.
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}
} // namespace kelvarotest
