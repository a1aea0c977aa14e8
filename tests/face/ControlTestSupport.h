#pragma once

#include "support/ControlInput.h"
#include "support/OnDesktop.h"
#include "support/TestArt.h"

#include "processor/KelvaroProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace kelvarotest
{
using vktest::colourDistance;

using testsupport::hostSets;
using testsupport::Mouse;
using testsupport::OnDesktop;
using testsupport::ParameterLog;

/** The texts a screen reader gets for a control. */
inline void expectAccessibleTexts (juce::Component& c, const juce::String& title, const juce::String& description,
                                   const juce::String& help)
{
    OnDesktop shown (c);
    auto* handler = c.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), title);
    EXPECT_EQ (handler->getDescription(), description);
    EXPECT_EQ (handler->getHelp(), help);
}

/** The component painted on its own at a pixel density, written into the build tree so a person
    can look at it. */
inline juce::Image snapshot (juce::Component& c, float scale, const juce::String& fileName)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    vktest::savePng (image, fileName);
    return image;
}

/** The pixel under a point given in component coordinates, at a snapshot's density. */
inline juce::Colour pixelAt (const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
}

/** How many pixels of an area (component coordinates) lie near a colour. */
inline int countNear (const juce::Image& image, float scale, juce::Rectangle<float> area, juce::Colour colour,
                      int tolerance = 24)
{
    const auto r = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 200 && colourDistance (image.getPixelAt (x, y), colour) <= tolerance
                     ? 1
                     : 0;
    return n;
}

/** True when nothing at all was painted. */
inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

inline juce::RangedAudioParameter& parameter (KelvaroProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *param;
}
} // namespace kelvarotest
