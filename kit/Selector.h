#pragma once

#include "kit/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
/** A combo box shown as one cell of a filmstrip per item when the art is there. In step mode a left
    click selects the next item (wrapping) instead of opening the menu. */
class Selector : public juce::ComboBox
{
public:
    static constexpr int stepMode = 1;

    Selector (const juce::String& name, int mode);
    ~Selector() override;

    /** kit may be null; it must outlive the selector or be replaced before the selector goes. */
    void setArt (const ArtKit* kit, const juce::String& artName);
    [[nodiscard]] bool hasArt() const;

    /** The strip cell that shows a selected index (-1 for none), for a strip of frames cells. */
    [[nodiscard]] static int frameFor (int selectedIndex, int frames) noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const ArtKit* artKit = nullptr;
    juce::String artName { "selector" };
    int mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace vk
