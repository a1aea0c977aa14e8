/*
 * Turns a combo box into a filmstrip picker. setArt records the kit and strip name and makes the
 * box's own text transparent while art is usable. paint draws the strip cell for the selected
 * index, or falls back to the stock box when the art is missing or drawFrame fails. In step mode a
 * left click advances the selection instead of opening the menu.
 */
#include "kit/Selector.h"

#include "kit/Manifest.h"
#include "kit/Palette.h"

namespace vk
{
Selector::Selector (const juce::String& name, int modeToUse) : mode (modeToUse)
{
    setTitle (name);
    setDescription (name);
}

Selector::~Selector() = default;

void Selector::setArt (const ArtKit* kit, const juce::String& name)
{
    artKit = kit;
    artName = name;

    // With art the picture carries the item's name; the box's own text would sit on top of it.
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colours::transparentBlack : palette::text);
    repaint();
}

bool Selector::hasArt() const
{
    return artKit != nullptr && usable (artKit->find (artName)) != nullptr;
}

int Selector::frameFor (int selectedIndex, int frames) noexcept
{
    // Clamps into [0, frames - 1]: with 3 frames, index -1 (nothing selected) gives cell 0 and
    // index 5 gives cell 2.
    return std::min (frames - 1, std::max (0, selectedIndex));
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    const auto items = getNumItems();

    if (mode == stepMode && ! e.mods.isRightButtonDown() && items > 0)
    {
        setSelectedItemIndex ((getSelectedItemIndex() + 1) % items, juce::sendNotificationSync);
        return;
    }

    juce::ComboBox::mouseDown (e);
}

void Selector::paint (juce::Graphics& g)
{
    if (hasArt())
    {
        const auto frames = frameCount (artKit->manifests, artName, std::max (1, getNumItems()));

        if (artKit->find (artName)->drawFrame (g, getLocalBounds().toFloat(), artKit->pixelScale (g),
                                               frameFor (getSelectedItemIndex(), frames), frames))
            return;
    }

    juce::ComboBox::paint (g);
}
} // namespace vk
