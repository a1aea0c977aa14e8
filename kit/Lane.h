#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vk
{
/** A horizontal value bar, from the left edge or (bipolar) from the centre, with up to four markers,
    in a bezel like ValueWindow's. Cheap to feed at a high rate: tiny moves without text are dropped. */
class Lane : public juce::Component
{
public:
    struct Marker
    {
        float position = 0.0f;
        juce::Colour colour { 0x00000000 };
        juce::String label; // kept for the owner; not drawn
        bool shown = false;
    };

    static constexpr int markerSlots = 4;
    /** Moves smaller than this, without text, are not worth a repaint. */
    static constexpr float valueTolerance = 0.002f;

    explicit Lane (const juce::String& name);
    ~Lane() override;

    /** newValue limited to 0..1; a non-empty text is spoken as the title, a colon and the text. */
    void setValue (float newValue, const juce::String& text);
    void setMarker (int index, float position, juce::Colour colour, const juce::String& label);
    void clearMarkers();

    [[nodiscard]] float getValue() const noexcept { return value; }
    [[nodiscard]] const Marker& getMarker (int index) const { return markers[(size_t) index]; }

    /** Where the bar may run inside bounds: inset on every side by a share of the height. */
    [[nodiscard]] static juce::Rectangle<float> barArea (juce::Rectangle<float> bounds) noexcept;
    /** The filled part of the bar area for a value. */
    [[nodiscard]] static juce::Rectangle<float> barFill (juce::Rectangle<float> area, float value, bool bipolar) noexcept;
    /** A marker: 2 pixels wide, centred on its position along the bar area, as tall as bounds. */
    [[nodiscard]] static juce::Rectangle<float> markerStrip (juce::Rectangle<float> bounds, juce::Rectangle<float> area,
                                                             float position) noexcept;

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Not owned; the owner assigns it and repaints. */
    const ArtKit* artKit = nullptr;
    /** The bar grows from the centre (0.5 is empty) instead of from the left. The owner repaints. */
    bool bipolar = false;
    juce::Colour barColour;

private:
    float value = 0.0f;
    std::array<Marker, markerSlots> markers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};
} // namespace vk
