/*
 * Builds the list of image sets the generator emits, renders each one at densities 1x to 3x and
 * bundles the results with three JSON documents as path and byte pairs. imageSets pairs each name
 * with a folder, a design rectangle (from the default layout, or fixed for the panel and logo) and
 * a draw callback. render sizes a Canvas from that rectangle and scale, then runs the callback.
 * generateAll encodes each rendering as PNG next to the documents.
 */
#include "ArtSets.h"

#include "Documents.h"
#include "Stack.h"

#include "face/FaceLayout.h"
#include "processor/Bands.h"

#include <cmath>

namespace artgen
{
namespace
{
const std::string faceFolder = "art";
const std::string kitFolder = "common/art";

// Encodes into a memory stream so the PNG bytes can be returned without writing a file.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock textBytes (const std::string& text)
{
    // Copies exactly size() characters, so no terminating null ends up in the file.
    return { text.data(), text.size() };
}
} // namespace

std::vector<ImageSetPlan> imageSets()
{
    auto layout = [] (const char* key) { return kelvaroui::defaultLayoutRect (key); };

    std::vector<ImageSetPlan> sets;

    // One cap set per band, named cap0, cap1 and so on; each lambda captures band by value so it
    // still draws its own band when called later.
    for (int band = 0; band < numBands; ++band)
    {
        const auto key = "cap" + std::to_string (band);
        sets.push_back ({ key, faceFolder, layout (key.c_str()), [band] (Canvas& c) { stack::cap (c, band); } });
    }

    sets.push_back ({ "cdTray", faceFolder, layout ("cdTray"), stack::cdTray });
    sets.push_back ({ "ejectButton", faceFolder, layout ("ejectButton"), stack::ejectButtonPressed });
    sets.push_back ({ "lampLit", faceFolder, layout ("lampLit"), stack::lampLit });
    sets.push_back ({ "onButton", faceFolder, layout ("onButton"), stack::onButtonLatched });
    // The panel spans the whole design area from the origin instead of a layout rectangle.
    sets.push_back ({ "panel", faceFolder, { 0.0f, 0.0f, (float) kelvaroui::designWidth, (float) kelvaroui::designHeight }, stack::panel });
    sets.push_back ({ "pointer", faceFolder, layout ("pointer"), stack::pointer });
    sets.push_back ({ "reelLeft", faceFolder, layout ("reelLeft"), [] (Canvas& c) { stack::reel (c, true); } });
    sets.push_back ({ "reelRight", faceFolder, layout ("reelRight"), [] (Canvas& c) { stack::reel (c, false); } });
    // The logo lives in the kit folder with a fixed 44 by 44 design square, which matches the
    // badge drawn around (22, 22).
    sets.push_back ({ "logo", kitFolder, { 0.0f, 0.0f, 44.0f, 44.0f }, logoBadge });
    return sets;
}

int pixelLength (float designLength, int scale) noexcept
{
    // Adding 0.5 before floor rounds halves up: 10.5 at scale 1 gives floor(11.0) = 11, and 44 at
    // scale 3 gives 132.
    return (int) std::floor ((double) designLength * scale + 0.5);
}

juce::Image render (const ImageSetPlan& set, int scale)
{
    // The canvas gets both the design area and its pixel size, so draw code keeps working in
    // design units at every scale.
    Canvas canvas (set.area, pixelLength (set.area.getWidth(), scale), pixelLength (set.area.getHeight(), scale), scale);
    set.draw (canvas);
    return canvas.image();
}

std::vector<ArtFile> generateAll()
{
    std::vector<ArtFile> files;
    files.push_back ({ faceFolder + "/art.json", textBytes (artDocument()) });
    files.push_back ({ kitFolder + "/common.json", textBytes (commonDocument()) });
    files.push_back ({ kitFolder + "/charset.json", textBytes (charsetDocument()) });

    for (const auto& set : imageSets())
        for (int scale = 1; scale <= 3; ++scale)
            files.push_back ({ set.folder + "/" + set.name + "@" + std::to_string (scale) + "x.png",
                               encodePng (render (set, scale)) });

    return files;
}
} // namespace artgen
