#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
/** A value readout in a bezel: the text in glyph art or plain type over the kit's "bezel" picture, or
    over a drawn box when neither bezel nor panel art is there. */
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& name);
    ~ValueWindow() override;

    /** Shows newText and speaks spokenText (newText when empty); repaints only on a change. */
    void setText (const juce::String& newText, const juce::String& spokenText);
    void setDim (bool shouldBeDim);

    [[nodiscard]] const juce::String& getText() const noexcept { return text; }
    [[nodiscard]] bool isDim() const noexcept { return dim; }

    /** The band the text is drawn into. */
    [[nodiscard]] juce::Rectangle<float> textBand (juce::Rectangle<float> bounds) const noexcept;

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Not owned; the owner assigns it and repaints. */
    const ArtKit* artKit = nullptr;
    /** Height of the text band as a fraction of the window's height. */
    float textHeight = 0.62f;

private:
    juce::String text;
    bool dim = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};
} // namespace vk
