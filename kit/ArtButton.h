#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
/** A text button drawn from the kit's "button" filmstrip, labelled with a cell of the "words" strip or
    with glyph text; without the button art it is the look-and-feel's text button. */
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton (const juce::String& name);
    ~ArtButton() override;

    /** Labels the button with cell of a "words" strip of cells equal cells; a negative cell: none. */
    void setWords (int cell, int cells);

    /** Where glyph text goes: the middle 80 % of the width and 40 % of the height. */
    [[nodiscard]] static juce::Rectangle<float> textArea (juce::Rectangle<float> bounds) noexcept;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Not owned; the owner assigns it and repaints. */
    const ArtKit* artKit = nullptr;

private:
    int wordsCell = -1;
    int wordsCells = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};
} // namespace vk
