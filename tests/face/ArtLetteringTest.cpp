// The panel's lettering under the faders is read back from the committed picture: what is inked
// there is each band's name and frequency as the band table gives them, not texts of the art's own.

#include "ArtTestSupport.h"

#include "processor/Bands.h"
#include "tools/artgen/BandLettering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int scale = 3;

// How closely a lettering's outline follows the ink of the panel over the box: the correlation of
// the outline's coverage with the panel's darkness, 1 for a perfect fit. Strokes off the ink and
// ink off the strokes both lower it.
double inkFit (const juce::Image& panel, const juce::Path& lettering, juce::Rectangle<int> box)
{
    juce::Image mask (juce::Image::SingleChannel, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g (mask);
        g.fillPath (lettering, juce::AffineTransform::scale ((float) scale).translated ((float) -box.getX(), (float) -box.getY()));
    }

    const auto n = (double) box.getWidth() * box.getHeight();
    double sm = 0.0, sd = 0.0, smm = 0.0, sdd = 0.0, smd = 0.0;

    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
        {
            const double m = mask.getPixelAt (x, y).getFloatAlpha();
            const double d = 1.0 - panel.getPixelAt (box.getX() + x, box.getY() + y).getBrightness();
            sm += m;
            sd += d;
            smm += m * m;
            sdd += d * d;
            smd += m * d;
        }

    const auto spread = (smm - sm * sm / n) * (sdd - sd * sd / n);
    return spread > 0.0 ? (smd - sm * sd / n) / std::sqrt (spread) : 0.0;
}

// Of several texts lettered in one place, the one the panel shows fits its ink stroke for stroke
// (the right text fits at about 0.99; one figure changed, as "1.3 KHZ" for "1.2 KHZ", at 0.95).
void expectPanelShows (const juce::Image& panel, const std::vector<std::string>& candidates, const std::string& expected,
                       const std::function<juce::Path (const std::string&)>& cut)
{
    juce::Rectangle<float> around;
    for (const auto& text : candidates)
        around = around.getUnion (cut (text).getBounds());
    const auto box = (around * (float) scale).getSmallestIntegerContainer().expanded (2 * scale);

    const auto fit = inkFit (panel, cut (expected), box);
    EXPECT_GT (fit, 0.97) << "\"" << expected << "\" is not inked there";

    for (const auto& other : candidates)
    {
        if (other == expected)
            continue;
        EXPECT_LT (inkFit (panel, cut (other), box), fit - 0.02) << "\"" << other << "\" fits as well as \"" << expected << "\"";
    }
}
} // namespace

TEST (ArtLettering, NamesAndFrequenciesUnderTheFadersAreTheBandTables)
{
    const auto panel = kelvarotest::embeddedImage ("panel", scale);
    ASSERT_TRUE (panel.isValid());

    std::vector<std::string> words, labels;
    for (const auto& b : bands)
    {
        words.push_back (juce::String (b.name).toUpperCase().toStdString());
        labels.push_back (frequencyLabel (b.frequency));
    }

    for (int i = 0; i < numBands; ++i)
    {
        SCOPED_TRACE (bands[(size_t) i].id);
        const auto& word = words[(size_t) i];
        const auto& label = labels[(size_t) i];

        expectPanelShows (panel, words, word, [&] (const std::string& text) { return artgen::bandLettering (i, text, label).word; });

        // Besides the other bands' labels, the labels of frequencies a step either side: a single
        // figure changed must not pass.
        auto nearLabels = labels;
        for (const double step : { 0.9, 1.1 })
            nearLabels.push_back (frequencyLabel (bands[(size_t) i].frequency * step));
        expectPanelShows (panel, nearLabels, label, [&] (const std::string& text) { return artgen::bandLettering (i, word, text).frequency; });
    }
}
