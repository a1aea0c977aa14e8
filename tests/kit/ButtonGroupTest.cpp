/*
 * Checks vk::ButtonGroup, which turns a choice parameter in the rig's state into one connected
 * button per choice, each toggled by clicking and all under a shared radio id. It lays the buttons
 * out in a row or column, follows the host's value without writing back, and turns a click into a
 * single logged gesture. Every test builds groups against a vktest::ParameterRig, where "mode" has
 * the choices A, B, C with default B, "power" has two, "gain" is continuous and "missing" does not
 * exist. Radio ids come from a sequence running across the whole program, so the first test's
 * numbers hold only while it runs before any other group is built.
 */
#include "WidgetRig.h"

#include "kit/ButtonGroup.h"

#include <gtest/gtest.h>

namespace
{
using IntRect = juce::Rectangle<int>;

// First in this program: no group has been built before it.
TEST (ButtonGroup, RadioIdsStartAt0x9B00AndAreNeverShared)
{
    vktest::ParameterRig rig;
    // Ids are handed out in construction order, so these four declarations fix the numbers
    // expected below.
    vk::ButtonGroup first (rig.state, "mode", "Mode");
    vk::ButtonGroup second (rig.state, "power", "Power");
    vk::ButtonGroup empty (rig.state, "missing", "None");
    // Reusing "mode" still gets a fresh id: ids belong to groups, not to parameters.
    vk::ButtonGroup third (rig.state, "mode", "Mode");

    // 39680 is 0x9B00, the start named in the test's name; each later group with buttons takes the
    // next number.
    EXPECT_EQ (first.getButton (0)->getRadioGroupId(), 39680);
    EXPECT_EQ (second.getButton (0)->getRadioGroupId(), 39681);
    // A group without a parameter takes no id.
    EXPECT_EQ (third.getButton (0)->getRadioGroupId(), 39682);

    // Within each group every button carries button 0's id, which is what lets the framework's
    // radio handling switch the others off.
    for (auto* group : { &first, &second, &third })
        for (int i = 0; i < group->getNumButtons(); ++i)
            EXPECT_EQ (group->getButton (i)->getRadioGroupId(), group->getButton (0)->getRadioGroupId());
}

// Each test gets a fresh rig and a group over the three-choice "mode" parameter; rig is declared
// first because members are built in declaration order and the group reads rig.state.
struct ModeGroup : ::testing::Test
{
    vktest::ParameterRig rig;
    vk::ButtonGroup group { rig.state, "mode", "Mode" };
};

TEST_F (ModeGroup, ButtonsTextsAndEdges)
{
    EXPECT_EQ (group.getTitle(), "Mode");
    EXPECT_EQ (group.getDescription(), "Mode");
    EXPECT_TRUE (group.isFocusContainer());
    // ASSERT rather than EXPECT, because the loop below indexes three buttons and expected[] has
    // exactly three rows.
    ASSERT_EQ (group.getNumButtons(), 3);

    struct Expected
    {
        const char* text;
        int edges;
    };

    // Connected edges make the row draw as one strip: the first button joins only to its right,
    // the last only to its left, the middle on both sides.
    const Expected expected[] = {
        { "A", juce::Button::ConnectedOnRight },
        { "B", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { "C", juce::Button::ConnectedOnLeft },
    };

    for (int i = 0; i < 3; ++i)
    {
        auto* button = group.getButton (i);
        EXPECT_EQ (button->getButtonText(), expected[i].text);
        EXPECT_EQ (button->getTitle(), expected[i].text);
        // The description joins the group's title and the button text with ": ", so "Mode" and "B"
        // give "Mode: B".
        EXPECT_EQ (button->getDescription(), juce::String ("Mode: ") + expected[i].text);
        EXPECT_EQ (button->getConnectedEdgeFlags(), expected[i].edges);
        EXPECT_TRUE (button->getClickingTogglesState());
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (button->getParentComponent(), &group);
    }

    // The parameter's default, B, is on from the start.
    EXPECT_FALSE (group.getButton (0)->getToggleState());
    EXPECT_TRUE (group.getButton (1)->getToggleState());
    EXPECT_FALSE (group.getButton (2)->getToggleState());

    // A two-value parameter: on/off.
    vk::ButtonGroup power (rig.state, "power", "Power");
    ASSERT_EQ (power.getNumButtons(), 2);
    // With two choices there is no middle button, so each side has just one joined edge.
    EXPECT_EQ (power.getButton (0)->getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (power.getButton (1)->getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    // The "power" default picks its first choice.
    EXPECT_TRUE (power.getButton (0)->getToggleState());
}

TEST_F (ModeGroup, AccessibilityTexts)
{
    // The group is sized and placed on the desktop through OnDesktop before its accessibility
    // handler is read.
    group.setSize (90, 20);
    vktest::OnDesktop host (group);

    auto* handler = group.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Mode");
    EXPECT_EQ (handler->getDescription(), "Mode");
    // One accessibility child per button.
    ASSERT_EQ (handler->getChildren().size(), 3u);

    auto* middle = group.getButton (1)->getAccessibilityHandler();
    ASSERT_NE (middle, nullptr);
    EXPECT_EQ (middle->getTitle(), "B");
    EXPECT_EQ (middle->getDescription(), "Mode: B");
    EXPECT_EQ (middle->getRole(), juce::AccessibilityRole::radioButton);
}

TEST_F (ModeGroup, Layout)
{
    struct Case
    {
        int w, h;
        bool vertical;
        IntRect cells[3];
    };

    // Cell edges fall at floor(i × length / 3): for length 100 they are 33 and 66, giving 33, 33,
    // 34; for 50 they are 16 and 33, giving 16, 17, 17; for height 20 they are 6 and 13, giving 6,
    // 7, 7. The cases also show a column when the flag is set or when the height exceeds the
    // width, as at 20 by 100, and a row for a square.
    const Case cases[] = {
        { 100, 20, false, { { 0, 0, 33, 20 }, { 33, 0, 33, 20 }, { 66, 0, 34, 20 } } },
        { 20, 100, false, { { 0, 0, 20, 33 }, { 0, 33, 20, 33 }, { 0, 66, 20, 34 } } },
        { 50, 50, false, { { 0, 0, 16, 50 }, { 16, 0, 17, 50 }, { 33, 0, 17, 50 } } },
        { 100, 20, true, { { 0, 0, 100, 6 }, { 0, 6, 100, 7 }, { 0, 13, 100, 7 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " by " << c.h << (c.vertical ? ", vertical" : ""));
        // Each case starts horizontal so no flag left by the previous case applies while the size
        // changes.
        group.setVertical (false);
        group.setSize (c.w, c.h);
        // Laid out again at once, without waiting for a resize.
        group.setVertical (c.vertical);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (group.getButton (i)->getBounds(), c.cells[i]) << "button " << i;
    }
}

TEST_F (ModeGroup, FollowsTheHostWithoutAnsweringIt)
{
    // The log records what reaches the "mode" parameter; shape() sums it up as a string of
    // letters.
    vktest::ParameterLog log (rig.parameter ("mode"));

    struct Step
    {
        float value;
        int on; // -1: none
    };

    // Each value is an index: 2.0 selects C, 0.0 selects A, 1.0 selects B.
    const Step steps[] = { { 2.0f, 2 }, { 0.0f, 0 }, { 1.0f, 1 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.value);
        // Cleared every step so the shape shows only this step's traffic.
        log.clear();
        vktest::hostSets (rig.parameter ("mode"), step.value);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (group.getButton (i)->getToggleState(), i == step.on) << "button " << i;

        EXPECT_EQ (log.shape(), "V") << "only the host's own change";
    }

    // Values the attachment hands over that match no button leave every button off.
    for (const auto value : { -1.0f, 3.0f, 7.6f })
    {
        // Fed in directly rather than through the host: -1 and 3 lie outside indices 0 to 2, and
        // 7.6 rounds to 8.
        group.parameterChanged (value);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (group.getButton (i)->getToggleState()) << value;
    }

    // Values round to the nearest index, so 1.4 gives 1 (B) and 1.6 gives 2 (C).
    group.parameterChanged (1.4f);
    EXPECT_TRUE (group.getButton (1)->getToggleState());
    group.parameterChanged (1.6f);
    EXPECT_TRUE (group.getButton (2)->getToggleState());
}

TEST_F (ModeGroup, AClickIsOneCompleteGesture)
{
    // Starts from C so that clicking A is a real change.
    vktest::hostSets (rig.parameter ("mode"), 2.0f);
    // The log is made after the host's set, so that set is not counted.
    vktest::ParameterLog log (rig.parameter ("mode"));

    vktest::click (*group.getButton (0));
    // One click gives one gesture: the value change V arrives between a B and an E entry in a
    // single log.
    EXPECT_EQ (log.shape(), "BVE");
    EXPECT_FLOAT_EQ (rig.valueOf ("mode"), 0.0f);
    EXPECT_TRUE (group.getButton (0)->getToggleState());
    EXPECT_FALSE (group.getButton (2)->getToggleState());

    // The button already on stays on and sends nothing.
    log.clear();
    // Clicking toggles state on these buttons, yet the one already on does not turn off and
    // nothing is sent.
    vktest::click (*group.getButton (0));
    EXPECT_EQ (log.shape(), "");
    EXPECT_TRUE (group.getButton (0)->getToggleState());

    log.clear();
    vktest::click (*group.getButton (1));
    EXPECT_EQ (log.shape(), "BVE");
    EXPECT_FLOAT_EQ (rig.valueOf ("mode"), 1.0f);

    // A handler run for a button that is off changes nothing.
    log.clear();
    // Index 2 (C) is off here because B was chosen just above.
    group.choiceClicked (2);
    EXPECT_EQ (log.shape(), "");
}

TEST (ButtonGroup, ArtAndHelpReachEveryButton)
{
    vktest::ParameterRig rig;
    vk::ButtonGroup group (rig.state, "mode", "Mode");
    // A default-built kit, used only as an address to compare against.
    const vk::ArtKit kit;

    // Art and help set on the group are passed on to each button.
    group.setArt (&kit);
    group.setHelp ("Chooses the mode.");
    EXPECT_EQ (group.getHelpText(), "Chooses the mode.");
    for (int i = 0; i < group.getNumButtons(); ++i)
    {
        EXPECT_EQ (group.getButton (i)->artKit, &kit);
        EXPECT_EQ (group.getButton (i)->getHelpText(), "Chooses the mode.");
    }

    // Clearing the art clears it on the buttons as well.
    group.setArt (nullptr);
    EXPECT_EQ (group.getButton (2)->artKit, nullptr);
}

TEST (ButtonGroup, WithoutAChoiceItStaysEmpty)
{
    vktest::ParameterRig rig;

    // One id that does not exist and one continuous parameter: neither offers choices, so no
    // buttons are made.
    for (const auto* id : { "missing", "gain" })
    {
        SCOPED_TRACE (id);
        vk::ButtonGroup group (rig.state, id, "Nothing");
        EXPECT_EQ (group.getNumButtons(), 0);
        // Index 0 is out of range on an empty group and yields nullptr.
        EXPECT_EQ (group.getButton (0), nullptr);
        // Each setter below has to cope with having no buttons to pass anything to.
        group.setSize (100, 20);
        group.setVertical (true);
        group.setArt (nullptr);
        group.setHelp ("Help");
        EXPECT_EQ (group.getHelpText(), "Help");
        EXPECT_EQ (group.getNumChildComponents(), 0);

        // The continuous parameter keeps its attachment: a host change reaches the empty group harmlessly.
        vktest::hostSets (rig.parameter ("gain"), 1.0f);
    }
}

TEST (ButtonGroup, GoesBeforeItsParameterWithoutCallbacks)
{
    vktest::ParameterRig rig;
    {
        // The group is destroyed at the closing brace, before the parameter it was attached to.
        vk::ButtonGroup group (rig.state, "mode", "Mode");
    }
    // The attachment has let go of the parameter: the host's change reaches nothing that is gone.
    vktest::hostSets (rig.parameter ("mode"), 0.0f);
    // The set still takes effect with no group left to receive it.
    EXPECT_FLOAT_EQ (rig.valueOf ("mode"), 0.0f);
}
} // namespace
