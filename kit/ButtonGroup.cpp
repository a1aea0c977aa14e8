/*
 * Builds one toggle button per value string of an AudioProcessorValueTreeState parameter, puts
 * them all in one radio group, and keeps them in step with the parameter through a
 * ParameterAttachment. A click reaches choiceClicked, which writes the clicked button's index as
 * the value in one complete gesture. A parameter change reaches parameterChanged, which rounds the
 * value and turns on only the matching button. resized splits the area into equal cells along a
 * row or a column.
 */
#include "kit/ButtonGroup.h"

namespace vk
{
// The first group takes this id and each later one the next; fetch_add keeps ids distinct even
// when groups are built on different threads.
std::atomic<int> ButtonGroup::nextRadioGroupId { 0x9B00 };

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                          const juce::String& name)
{
    setTitle (name);
    setDescription (name);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    parameter = state.getParameter (parameterID);

    // An unknown parameter id leaves a titled but empty group with no attachment; resized then
    // does nothing and choiceClicked finds no button.
    if (parameter == nullptr)
        return;

    const auto values = parameter->getAllValueStrings();
    const auto groupId = nextRadioGroupId.fetch_add (1);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* button = buttons.add (std::make_unique<ArtButton> (values[i]));
        button->setButtonText (values[i]);
        button->setTitle (values[i]);
        button->setDescription (name + ": " + values[i]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (groupId, juce::dontSendNotification);

        // Inner buttons join on both sides and the end buttons on one; with three values, button 0
        // is joined right, 1 both ways, 2 left; a single button is joined on neither.
        int edges = 0;

        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i < values.size() - 1)
            edges |= juce::Button::ConnectedOnRight;

        button->setConnectedEdges (edges);
        // The index is captured by value; the group owns the buttons, so this outlives every
        // callback.
        button->onClick = [this, i] { choiceClicked (i); };
        addAndMakeVisible (button);
    }

    // Made after all buttons exist, because sendInitialUpdate calls parameterChanged at once and
    // sets every button's toggle state.
    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { parameterChanged (value); }, state.undoManager);
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup() = default;

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    resized();
}

void ButtonGroup::setArt (const ArtKit* kit)
{
    for (auto* button : buttons)
    {
        button->artKit = kit;
        button->repaint();
    }
}

void ButtonGroup::setHelp (const juce::String& help)
{
    setHelpText (help);

    for (auto* button : buttons)
        button->setHelpText (help);
}

void ButtonGroup::choiceClicked (int index)
{
    // The radio group also "clicks" the button it turns off; only the one now on speaks.
    auto* button = buttons[index];

    if (attachment != nullptr && button != nullptr && button->getToggleState())
        attachment->setValueAsCompleteGesture ((float) index);
}

void ButtonGroup::parameterChanged (float value)
{
    // The value is rounded to a button index, so 1.4 turns on button 1; a value outside 0 to size
    // - 1 turns every button off.
    const auto k = juce::roundToInt (value);

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == k, juce::dontSendNotification);
}

void ButtonGroup::resized()
{
    const auto n = buttons.size();

    if (n == 0)
        return;

    // A column when asked for, or when the group is taller than it is wide.
    const auto column = vertical || getHeight() > getWidth();
    auto area = getLocalBounds();

    for (int i = 0; i < n; ++i)
    {
        // The remaining length is divided among the remaining buttons, so leftovers go to later
        // cells: 100 pixels for three gives 33, 33 and 34.
        const auto cell = (column ? area.getHeight() : area.getWidth()) / (n - i);
        buttons[i]->setBounds (column ? area.removeFromTop (cell) : area.removeFromLeft (cell));
    }
}
} // namespace vk
