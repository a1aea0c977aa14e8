#include "WidgetRig.h"

#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Selector.h"

#include <gtest/gtest.h>

namespace
{
using vktest::nearestCell;

constexpr int left = vktest::Mouse::left;
constexpr int right = vktest::Mouse::right;

void addItems (juce::ComboBox& box, int n)
{
    for (int i = 0; i < n; ++i)
        box.addItem (juce::String::charToString ((juce::juce_wchar) ('A' + i)), i + 1);
}

TEST (Selector, NameAndColours)
{
    vk::Selector selector ("Mode", 1);
    EXPECT_TRUE (selector.getName().isEmpty());
    EXPECT_EQ (selector.getTitle(), "Mode");
    EXPECT_EQ (selector.getDescription(), "Mode");
    EXPECT_FALSE (selector.hasArt());

    vktest::StoreArt s;
    s.art.addPng ("modes1x_png", vktest::solidImage (6, 2, juce::Colours::red));
    s.build();

    // With its picture the box's own text turns invisible; without, it is the palette's text colour.
    selector.setArt (&s.kit, "modes");
    EXPECT_TRUE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colours::transparentBlack);

    selector.setArt (&s.kit, "selector");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), vk::palette::text);
}

TEST (Selector, StepsOnClickInStepMode)
{
    struct Case
    {
        int mode, items, selectedBefore;
        int mods;
        int selectedAfter, changes;
        bool menu;
    };

    const Case cases[] = {
        { 1, 3, 2, left, 0, 1, false },   // from the last item it wraps to the first
        { 1, 3, 0, left, 1, 1, false },
        { 1, 3, -1, left, 0, 1, false },  // from no selection to the first
        { 1, 1, 0, left, 0, 0, false },   // the only item: selected again, nothing changes
        { 1, 3, 2, right, 2, 0, false },  // neither steps nor opens the menu
        { 1, 0, -1, left, -1, 0, true },  // without items, a plain combo box
        { 0, 3, 1, left, 1, 0, true },
        { 2, 3, 1, left, 1, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", " << c.items << " items, from " << c.selectedBefore
                                         << (c.mods == right ? ", right click" : ""));
        vk::Selector selector ("Mode", c.mode);
        selector.setSize (60, 20);
        addItems (selector, c.items);
        selector.setSelectedItemIndex (c.selectedBefore, juce::dontSendNotification);

        int changes = 0;
        selector.onChange = [&changes] { ++changes; };
        vktest::Mouse (selector).press (30.0f, 10.0f, c.mods);

        // The change callback has run by the time the click returns.
        EXPECT_EQ (changes, c.changes);
        EXPECT_EQ (selector.getSelectedItemIndex(), c.selectedAfter);
        EXPECT_EQ (selector.isPopupActive(), c.menu);
        selector.hidePopup();
    }
}

TEST (Selector, FilmstripFrames)
{
    struct Case
    {
        const char* manifest;
        int items, selected, frames, frame;
    };

    // Without a "frames." key the strip has one cell per item; 0 or 1 counts as one cell.
    const Case cases[] = {
        { "", 3, -1, 3, 0 },
        { "", 3, 1, 3, 1 },
        { "", 3, 2, 3, 2 },
        { R"({ "frames": { "modes": 2 } })", 3, 2, 2, 1 },
        { R"({ "frames": { "modes": 0 } })", 3, 2, 1, 0 },
        { R"({ "frames": { "modes": 1 } })", 3, 1, 1, 0 },
        { "", 0, -1, 1, 0 },
    };

    const auto colours = vktest::cellColours (3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.manifest << " " << c.items << " items, " << c.selected << " selected");
        EXPECT_EQ (vk::Selector::frameFor (c.selected, c.frames), c.frame);

        vktest::StoreArt s;
        s.art.addPng ("modes1x_png", vktest::stripImage (10, 4, colours));
        if (*c.manifest != 0)
            s.art.addJson ("common_json", c.manifest);
        s.build();

        vk::Selector selector ("Mode", 1);
        selector.setArt (&s.kit, "modes");
        selector.setSize (60, 24);
        addItems (selector, c.items);
        selector.setSelectedItemIndex (c.selected, juce::dontSendNotification);

        // The chosen cell is stretched over the whole box; with one frame the whole strip is.
        const auto image = vktest::paintOverBlack (selector);
        const auto firstStripCell = c.frame * 3 / c.frames;
        EXPECT_EQ (nearestCell (image.getPixelAt (2, 12), colours), firstStripCell);
        EXPECT_EQ (nearestCell (image.getPixelAt (57, 12), colours), (c.frame + 1) * 3 / c.frames - 1);
        EXPECT_EQ (vktest::countNear (image, image.getBounds(), vk::palette::text, 60), 0) << "no text over the art";
    }
}

TEST (Selector, ComboBoxLookWithoutArt)
{
    // A kit without the picture: the look-and-feel's combo box, its text in the palette's colour.
    vktest::StoreArt s;
    s.build();
    vk::LookAndFeel lf;
    lf.artKit = &s.kit;

    vk::Selector selector ("Mode", 1);
    selector.setLookAndFeel (&lf);
    selector.setArt (&s.kit, "modes");
    selector.setSize (80, 24);
    addItems (selector, 3);
    selector.setSelectedItemIndex (1, juce::dontSendNotification);

    const auto image = vktest::paintOverBlack (selector);
    EXPECT_EQ (image.getPixelAt (40, 3), vk::palette::panel);
    EXPECT_GT (vktest::countNear (image, { 0, 0, 50, 24 }, vk::palette::text, 40), 5);
    selector.setLookAndFeel (nullptr);
}
} // namespace
