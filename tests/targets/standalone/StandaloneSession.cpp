/*
 * Helpers for the Standalone tests. A TemporaryFolder makes a fresh folder in the temp directory
 * and deletes it with everything in it when it goes. processorState builds a processor, sets
 * parameters in natural units and returns its saved state, which readable turns into a message.
 * The settings helpers locate and read the saved "filterState". findFace locates the embedded
 * panel picture in a window capture by sampling pixels.
 */
#include "StandaloneSession.h"

#include "face/EmbeddedResources.h"
#include "face/FaceLayout.h"
#include "processor/KelvaroProcessor.h"

#include <algorithm>

namespace standalone
{
// getNonexistentChildFile picks a name not yet taken, so concurrent instances never share a
// folder.
TemporaryFolder::TemporaryFolder (const char* prefix)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, {}, false))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

std::string readable (const juce::MemoryBlock& block)
{
    // The header is at most 8 bytes: a 300-byte block shows 8 bytes in hex and 292 as text; a
    // 5-byte block shows all 5 in hex and no text.
    const auto headerSize = std::min ((size_t) 8, block.getSize());
    return std::to_string (block.getSize()) + " bytes: "
         + juce::String::toHexString (block.getData(), (int) headerSize, 1).toStdString() + " | "
         + juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + headerSize, (int) (block.getSize() - headerSize)).toStdString();
}

juce::MemoryBlock processorState (const std::vector<std::pair<const char*, float>>& values)
{
    KelvaroProcessor processor;
    for (const auto& [id, value] : values)
    {
        auto* p = processor.apvts.getParameter (id);
        // convertTo0to1 maps the natural value into the parameter's normalised range, which
        // setValueNotifyingHost expects.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::File settingsFileIn (const juce::File& home)
{
    return home.getChildFile (".config").getChildFile (juce::String (windowTitle) + ".settings");
}

juce::MemoryBlock savedFilterState (const juce::File& settings)
{
    juce::PropertiesFile properties (settings, juce::PropertiesFile::Options {});
    juce::MemoryBlock state;
    state.fromBase64Encoding (properties.getValue ("filterState"));
    return state;
}
std::optional<juce::Point<int>> findFace (const juce::Image& window)
{
    // Decoded once, on the first call; a missing resource leaves an invalid image, and every call
    // then returns nothing.
    static const auto panel = []
    {
        int size = 0;
        const auto* png = findEmbeddedResource ("panel1x_png", size);
        return png != nullptr ? juce::ImageFileFormat::loadFrom (png, (size_t) size) : juce::Image();
    }();

    if (! panel.isValid() || ! window.isValid())
        return std::nullopt;

    std::vector<juce::Point<int>> points;
    // One sample every 16 pixels from (8, 8): a 64x48 panel gives 4 x 3 = 12 points.
    for (int y = 8; y < panel.getHeight(); y += 16)
        for (int x = 8; x < panel.getWidth(); x += 16)
            points.emplace_back (x, y);

    const auto close = [] (juce::Colour a, juce::Colour b)
    {
        // The three channel differences summed stay under 24.
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 24;
    };

    std::optional<juce::Point<int>> found;
    // A match must beat nine in ten of the points: with 100 points it needs 91. Later offsets
    // replace it only with strictly more, so the first best offset wins.
    auto best = (int) points.size() * 9 / 10;
    // Every offset where the whole panel fits is tried; a window smaller than the panel gives
    // nothing.
    for (int oy = 0; oy + panel.getHeight() <= window.getHeight(); ++oy)
        for (int ox = 0; ox + panel.getWidth() <= window.getWidth(); ++ox)
        {
            auto shown = 0;
            for (const auto& p : points)
                shown += close (window.getPixelAt (ox + p.x, oy + p.y), panel.getPixelAt (p.x, p.y)) ? 1 : 0;
            if (shown > best)
            {
                best = shown;
                found = juce::Point<int> (ox, oy);
            }
        }

    return found;
}

juce::Point<int> faceCentreOf (const char* layoutKey)
{
    return kelvaroui::defaultLayoutRect (layoutKey).getCentre().roundToInt();
}
} // namespace standalone
