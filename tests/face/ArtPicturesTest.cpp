// The pictures are read back from the embedded data and checked pixel by pixel: every part that the
// face draws over the panel must meet its place in the panel.

#include "ArtTestSupport.h"

#include "face/FaceLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kelvarotest;

juce::Rectangle<float> layout (const std::string& key)
{
    return kelvaroui::defaultLayoutRect (key.c_str());
}

juce::Rectangle<int> pixelsOf (juce::Rectangle<float> design, int scale)
{
    return (design * (float) scale).getSmallestIntegerContainer();
}

// Mean difference of the colour channels over an area, 0..255.
double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            count += 3;
        }

    return count > 0 ? sum / count : 0.0;
}

// The panel at a scale with one part drawn over it, as the face draws it: stretched into its
// rectangle, moved by an offset in design pixels.
juce::Image panelWith (const char* part, int scale, juce::Point<float> offset)
{
    auto image = embeddedImage ("panel", scale).createCopy();
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (embeddedImage (part, scale), (layout (part) + offset) * (float) scale, juce::RectanglePlacement::stretchToFit);
    return image;
}

// The same for many offsets, on a small copy of the panel around the part.
class PartOverPanel
{
public:
    PartOverPanel (const char* partName, int scaleToUse)
        : scale (scaleToUse),
          area (pixelsOf (layout (partName), scaleToUse)),
          around (area.expanded (4 * scaleToUse)),
          part (embeddedImage (partName, scaleToUse)),
          rect (layout (partName)),
          panel (embeddedImage ("panel", scaleToUse).getClippedImage (around).createCopy())
    {
    }

    // Mean colour difference from the bare panel over the part's rectangle.
    double differenceAt (juce::Point<float> offset) const
    {
        auto image = panel.createCopy();
        {
            juce::Graphics g (image);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (part, (rect + offset) * (float) scale - around.getPosition().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        return meanDifference (panel, image, area - around.getPosition());
    }

private:
    int scale;
    juce::Rectangle<int> area, around;
    juce::Image part;
    juce::Rectangle<float> rect;
    juce::Image panel;
};

// Centre of the pixels at least this opaque, in design pixels relative to the image's own centre.
juce::Point<double> opaqueCentre (const juce::Image& image, int scale, float minAlpha)
{
    double sx = 0.0, sy = 0.0;
    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getFloatAlpha() >= minAlpha)
            {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }

    if (n == 0)
        return { 1.0e9, 1.0e9 };

    return { (sx / n - image.getWidth() * 0.5) / scale, (sy / n - image.getHeight() * 0.5) / scale };
}

// Bearing in degrees clockwise from straight up.
double bearing (juce::Point<double> v)
{
    return juce::radiansToDegrees (std::atan2 (v.x, -v.y));
}

// How much the picture changes from one pixel to the next, on average.
double pixelDetail (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    int count = 0;

    for (int y = area.getY(); y + 1 < area.getBottom(); ++y)
        for (int x = area.getX(); x + 1 < area.getRight(); ++x)
        {
            const float here = image.getPixelAt (x, y).getPerceivedBrightness();
            sum += std::abs (here - image.getPixelAt (x + 1, y).getPerceivedBrightness())
                 + std::abs (here - image.getPixelAt (x, y + 1).getPerceivedBrightness());
            count += 2;
        }

    return sum / count;
}

//==============================================================================
TEST (FacePictures, PanelIsOpaqueEverywhere)
{
    for (int scale = 1; scale <= 3; ++scale)
    {
        const auto panel = embeddedImage ("panel", scale);
        ASSERT_TRUE (panel.isValid());
        const juce::Image::BitmapData data (panel, juce::Image::BitmapData::readOnly);
        int translucent = 0;

        for (int y = 0; y < panel.getHeight(); ++y)
            for (int x = 0; x < panel.getWidth(); ++x)
                translucent += data.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;

        EXPECT_EQ (translucent, 0) << "scale " << scale;
    }
}

TEST (FacePictures, PartsThatMoveMeetThePanelAtRestAndShowWhenMoved)
{
    // Each of these is drawn over a recess only while it is pressed or moving; at rest the panel
    // shows it, so drawn in place it must look like the panel, and drawn as the face moves it, not.
    const struct { const char* part; juce::Point<float> moved; } parts[] = {
        { "onButton", { 0.0f, 1.2f } },
        { "ejectButton", { 0.0f, 1.2f } },
        { "cdTray", { 0.7f, 4.0f } },
    };

    for (const auto& p : parts)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (std::string (p.part) + " at " + std::to_string (scale) + "x");
            const PartOverPanel over (p.part, scale);
            const double atRest = over.differenceAt ({});

            EXPECT_LT (atRest, 8.0);
            EXPECT_GT (over.differenceAt (p.moved), atRest * 1.5 + 2.0);

            // No other placement nearby fits the panel better than the part's own rectangle.
            for (float dx = -1.5f; dx <= 1.5f; dx += 0.5f)
            {
                for (float dy = -1.5f; dy <= 1.5f; dy += 0.5f)
                {
                    if (dx != 0.0f || dy != 0.0f)
                    {
                        EXPECT_GT (over.differenceAt ({ dx, dy }), atRest) << "offset " << dx << ", " << dy;
                    }
                }
            }
        }
    }
}

TEST (FacePictures, CapsSitCentredOnTheMiddleOfTheirTravel)
{
    for (int band = 0; band < 6; ++band)
    {
        const auto key = "cap" + std::to_string (band);
        const auto cap = layout (key);
        const auto travel = layout ("travel" + std::to_string (band));

        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (key + " at " + std::to_string (scale) + "x");
            const auto image = embeddedImage (key, scale);
            ASSERT_TRUE (image.isValid());

            // The body is opaque; its shadow is not.
            const auto body = opaqueCentre (image, scale, 0.95f);
            EXPECT_NEAR (cap.getCentreX() + body.x, travel.getCentreX(), 0.5);
            EXPECT_NEAR (cap.getCentreY() + body.y, travel.getCentreY(), 0.5);
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the corners show the panel";
        }
    }
}

TEST (FacePictures, PointerAsPaintedTurnsOntoEachWord)
{
    const auto pointer = layout ("pointer");
    const auto turns = layout ("pointerTurns");
    const struct { const char* word; float turn; } words[] = {
        { "wordBoth", turns.getX() }, { "wordMid", turns.getY() }, { "wordSide", turns.getWidth() },
    };

    for (int scale = 1; scale <= 3; ++scale)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        const auto image = embeddedImage ("pointer", scale);
        ASSERT_TRUE (image.isValid());
        const double painted = bearing (opaqueCentre (image, scale, 0.5f));

        for (const auto& w : words)
        {
            const auto centre = layout (w.word).getCentre() - pointer.getCentre();
            EXPECT_NEAR (painted + w.turn, bearing ({ centre.x, centre.y }), 5.0) << w.word;
        }
    }
}

TEST (FacePictures, ReelsAreRoundAndTurnAboutTheirCentres)
{
    for (const char* reel : { "reelLeft", "reelRight" })
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (std::string (reel) + " at " + std::to_string (scale) + "x");
            const auto image = embeddedImage (reel, scale);
            ASSERT_TRUE (image.isValid());
            const int w = image.getWidth();
            const int h = image.getHeight();

            for (const auto corner : { juce::Point<int> (0, 0), { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
                EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0);

            const auto centre = opaqueCentre (image, scale, 0.5f);
            EXPECT_NEAR (centre.x, 0.0, 0.25);
            EXPECT_NEAR (centre.y, 0.0, 0.25);
        }
    }
}

TEST (FacePictures, LitLampOutshinesTheDarkLampOnTheSameSpot)
{
    for (int scale = 1; scale <= 3; ++scale)
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        const auto centre = (layout ("lampLit").getCentre() * (float) scale).roundToInt();
        const auto dark = embeddedImage ("panel", scale).getPixelAt (centre.x, centre.y);
        const auto lit = panelWith ("lampLit", scale, {}).getPixelAt (centre.x, centre.y);

        EXPECT_LT (dark.getPerceivedBrightness(), 0.3f);
        EXPECT_GT (lit.getPerceivedBrightness(), 0.75f);
        EXPECT_GT (lit.getRed(), lit.getBlue()) << "a warm lamp";
    }
}

TEST (FacePictures, EachDensityIsDrawnAtItsOwnResolution)
{
    // An enlarged picture changes little from one pixel to the next; a picture drawn at its own
    // resolution keeps its fine grain at every density.
    const auto one = embeddedImage ("panel", 1);
    const auto three = embeddedImage ("panel", 3);
    const auto enlarged = one.rescaled (three.getWidth(), three.getHeight(), juce::Graphics::highResamplingQuality);
    const juce::Rectangle<float> eqFront { 100.0f, 330.0f, 300.0f, 6.0f };

    const double drawn = pixelDetail (three, pixelsOf (eqFront, 3));
    EXPECT_GT (drawn, pixelDetail (one, pixelsOf (eqFront, 1)) * 0.5);
    EXPECT_GT (drawn, pixelDetail (enlarged, pixelsOf (eqFront, 3)) * 1.5);
}
} // namespace
