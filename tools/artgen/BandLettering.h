#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace artgen
{
/** The two lines lettered under a band's fader, in design pixels of the face. */
struct BandLettering
{
    juce::Path word;      // the band's name, in capitals
    juce::Path frequency; // its frequency, as frequencyLabel writes it
};

/** Two texts cut and placed under the fader of band (0..5). Apart from the art, a test reads the
    committed panel through them, so the lettering cannot drift from the band table unseen. */
[[nodiscard]] BandLettering bandLettering (int band, const std::string& word, const std::string& frequency);
} // namespace artgen
