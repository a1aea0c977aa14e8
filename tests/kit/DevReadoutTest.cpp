/*
 * Checks that vk::DevReadout, which takes text through post(), stays hidden from users: it is
 * invisible, left out of the accessibility tree and takes no clicks, and even when forced visible
 * it lets clicks fall to its parent and leaves every pixel of a black image untouched.
 */
#include "WidgetRig.h"

#include "kit/DevReadout.h"

#include <gtest/gtest.h>

namespace
{
TEST (DevReadout, StaysOutOfSightAndOutOfTheAccessibilityTree)
{
    juce::Component parent;
    parent.setSize (100, 40);
    parent.setVisible (true);
    vk::DevReadout readout;
    parent.addChildComponent (readout);
    readout.setBounds (0, 0, 100, 40);
    readout.post ("frame 12 ms");

    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());
    EXPECT_FALSE (vktest::interceptsClicks (readout).first);
    EXPECT_FALSE (vktest::interceptsClicks (readout).second);

    // Even made visible by mistake it lets clicks through and paints nothing.
    readout.setVisible (true);
    // The readout covers the whole parent, so finding the parent at its centre shows the click
    // passes through.
    EXPECT_EQ (parent.getComponentAt (50, 20), &parent);
    const auto image = vktest::paintOverBlack (readout);
    // All 100 × 40 = 4000 pixels must stay exactly black.
    EXPECT_EQ (vktest::countNear (image, image.getBounds(), juce::Colours::black, 0), 100 * 40);
}
} // namespace
