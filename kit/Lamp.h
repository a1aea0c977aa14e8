#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
/** A state lamp: unlit (0), amber (1), green (2) or, for any other state, the accent colour. Drawn
    from the kit's "lamp" filmstrip when there is one, else as a disc. Ignores the mouse. */
class Lamp : public juce::Component
{
public:
    explicit Lamp (const juce::String& name);

    /** Spoken as the title, a colon and the words ("off" when empty); repaints only on a change. */
    void setState (int newState, const juce::String& words);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The strip cell that shows a state, for a strip of frames cells. */
    [[nodiscard]] static int frameFor (int state, int frames) noexcept;

    /** The drawn lamp's disc inside bounds; the halo grows it by haloGrowth of the shorter side. */
    [[nodiscard]] static juce::Rectangle<float> discBounds (juce::Rectangle<float> bounds) noexcept;
    [[nodiscard]] static juce::Colour colourFor (int state) noexcept;

    static constexpr float haloGrowth = 0.14f;

    /** Not owned; the owner assigns it and repaints. */
    const ArtKit* artKit = nullptr;
    int state = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
} // namespace vk
