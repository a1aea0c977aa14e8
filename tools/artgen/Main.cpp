// Draws the face's pictures and writes them, with the layout documents, into the repository.
//
//   KelvaroArtGen <repository root>                    write art/ and common/art/
//   KelvaroArtGen --check <repository root>            exit 1 unless the files match a fresh render
//   KelvaroArtGen --composite <repository root> <dir>  the panel with every part drawn in place

#include "ArtSets.h"

#include "face/FaceLayout.h"
#include "processor/Bands.h"

#include <iostream>

namespace
{
juce::File fileBelow (const juce::File& root, const std::string& path)
{
    return root.getChildFile (juce::String (path));
}

int write (const juce::File& root)
{
    int written = 0;

    // generateAll renders every picture and document afresh; each result pairs a path below root
    // with its bytes.
    for (const auto& file : artgen::generateAll())
    {
        const auto target = fileBelow (root, file.path);
        juce::MemoryBlock existing;

        // Leave identical files alone so the build does not re-embed unchanged art.
        if (target.loadFileAsData (existing) && existing == file.bytes)
            continue;

        // Stops at the first file it cannot write and returns 1; any earlier files have already
        // been replaced by then.
        if (! target.getParentDirectory().createDirectory() || ! target.replaceWithData (file.bytes.getData(), file.bytes.getSize()))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }

        ++written;
    }

    // Only changed files are counted, so the count is 0 when everything already matched.
    std::cout << written << " file(s) written\n";
    return 0;
}

int check (const juce::File& root)
{
    int stale = 0;

    for (const auto& file : artgen::generateAll())
    {
        juce::MemoryBlock existing;

        // A missing file also counts as stale. The loop checks every file before returning, so all
        // differences are reported.
        if (! fileBelow (root, file.path).loadFileAsData (existing) || existing != file.bytes)
        {
            std::cerr << file.path << " differs from a fresh render\n";
            ++stale;
        }
    }

    return stale == 0 ? 0 : 1;
}

//==============================================================================
// The composite: two copies of the face side by side, at rest and in use, painted from the files
// as the editor paints them, so a person can see that every part meets its place.

struct Face
{
    juce::File root;
    int scale;

    juce::Image image (const juce::String& name) const
    {
        const auto folder = name == "logo" ? root.getChildFile ("common/art") : root.getChildFile ("art");
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (name + "@" + juce::String (scale) + "x.png"));
    }

    void draw (juce::Graphics& g, const char* name, juce::Point<float> offset = {}) const
    {
        // Each image is stretched onto its layout rectangle in design space, moved by offset,
        // while the transform set in composite supplies the scale.
        g.drawImage (image (name), kelvaroui::defaultLayoutRect (name) + offset, juce::RectanglePlacement::stretchToFit);
    }

    void drawTurned (juce::Graphics& g, const char* name, float degrees) const
    {
        const auto r = kelvaroui::defaultLayoutRect (name);
        // The saved state restores the transform when the function returns, so the rotation
        // affects only this image.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), r.getCentreX(), r.getCentreY()));
        g.drawImage (image (name), r, juce::RectanglePlacement::stretchToFit);
    }

    void pressed (juce::Graphics& g, const char* name, juce::Point<float> offset) const
    {
        // Filling the rectangle dark first shows a dark gap wherever the moved part no longer
        // covers its place on the panel.
        g.setColour (juce::Colour (0xff0b0b0a));
        g.fillRect (kelvaroui::defaultLayoutRect (name));
        draw (g, name, offset);
    }

    void paint (juce::Graphics& g, bool inUse) const
    {
        // The drawing order sets the layering: the panel goes first, the parts on top of it, and
        // the fader caps last.
        g.drawImage (image ("panel"), { 0.0f, 0.0f, (float) kelvaroui::designWidth, (float) kelvaroui::designHeight },
                     juce::RectanglePlacement::stretchToFit);
        g.drawImage (image ("logo"), { 6.0f, 366.0f, 44.0f, 44.0f }, juce::RectanglePlacement::stretchToFit);
        drawTurned (g, "reelLeft", inUse ? -50.0f : 0.0f);
        drawTurned (g, "reelRight", inUse ? -80.0f : 0.0f);

        if (inUse)
        {
            pressed (g, "cdTray", { 0.5f, 4.0f });
            pressed (g, "ejectButton", { 0.0f, 1.2f });
            pressed (g, "onButton", { 0.0f, 1.2f });
            draw (g, "lampLit");
        }

        const auto turns = kelvaroui::defaultLayoutRect ("pointerTurns");
        // pointerTurns holds angles in its rectangle fields; x is used at rest and y in use.
        drawTurned (g, "pointer", inUse ? turns.getY() : turns.getX());

        // One sample setting per band, spread across the -3..+3 dB range.
        const float decibels[] = { 3.0f, -1.5f, 0.0f, 2.0f, -3.0f, 1.0f };

        for (int band = 0; band < numBands; ++band)
        {
            const auto key = "cap" + std::to_string (band);
            const auto travel = kelvaroui::defaultLayoutRect (("travel" + std::to_string (band)).c_str());
            // +3 dB moves the cap up by half the travel height; for example, -1.5 dB on a 60-unit
            // travel gives dy +15, which moves it down.
            const float dy = inUse ? -decibels[band] / 3.0f * travel.getHeight() * 0.5f : 0.0f;
            draw (g, key.c_str(), { 0.0f, dy });
        }
    }
};

int composite (const juce::File& root, const juce::File& outDir)
{
    if (! outDir.createDirectory())
        return 1;

    for (const int scale : { 1, 3 })
    {
        const Face face { root, scale };
        const int gap = 8;
        // The image is two faces side by side plus an 8-unit gap, each dimension multiplied by
        // scale.
        juce::Image out (juce::Image::ARGB, (2 * kelvaroui::designWidth + gap) * scale, kelvaroui::designHeight * scale, true);
        juce::Graphics g (out);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.fillAll (juce::Colours::white);

        for (const bool inUse : { false, true })
        {
            juce::Graphics::ScopedSaveState state (g);
            // The scale is applied first, so the translation is already in output pixels and is
            // multiplied by scale by hand.
            g.addTransform (juce::AffineTransform::scale ((float) scale)
                                .translated (inUse ? (float) ((kelvaroui::designWidth + gap) * scale) : 0.0f, 0.0f));
            face.paint (g, inUse);
        }

        const auto file = outDir.getChildFile ("composite-" + juce::String (scale) + "x.png");
        // FileOutputStream appends to an existing file, so the old composite is deleted first.
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (out, stream))
            return 1;

        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // argv + 1 skips the program name.
    const juce::StringArray args (argv + 1, argc - 1);

    // A single argument that does not start with '-' is the root to write into; relative paths
    // resolve against the working directory.
    if (args.size() == 1 && ! args[0].startsWith ("-"))
        return write (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));

    if (args.size() == 2 && args[0] == "--check")
        return check (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    if (args.size() == 3 && args[0] == "--composite")
        return composite (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                          juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

    std::cerr << "usage: KelvaroArtGen [--check] <repository root>\n"
                 "       KelvaroArtGen --composite <repository root> <output folder>\n";
    // Bad usage exits with 2, which keeps it apart from the 1 returned for a failed write or stale
    // files.
    return 2;
}
