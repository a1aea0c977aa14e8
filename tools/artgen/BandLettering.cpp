/*
 * Builds a band's two lines of lettering, its name and its frequency, both centred on the x-centre
 * of that band's travel rectangle at fixed heights, the frequency smaller and lower.
 */
#include "BandLettering.h"

#include "Lettering.h"

#include "face/FaceLayout.h"

namespace artgen
{
BandLettering bandLettering (int band, const std::string& word, const std::string& frequency)
{
    const auto cx = kelvaroui::defaultLayoutRect (("travel" + std::to_string (band)).c_str()).getCentreX();
    return { Lettering::centred (word, { cx, 302.6f }, { 5.0f, 0.8f, 2.4f, 1.0f }),
             Lettering::centred (frequency, { cx, 312.0f }, { 3.5f, 0.56f, 2.4f, 1.0f }) };
}
} // namespace artgen
