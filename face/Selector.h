#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kelvaroui
{
/** The three-way stereo selector: a rotary knob with detents for BOTH, MID and SIDE, and the three
    words around its top, each a click target of its own. A plain click on the knob steps to the
    next choice. Disabled for a mono track. */
class Selector : public juce::Component
{
public:
    /** The selector's knob: three detents, each owning a band of the drag proportion. */
    class Knob : public juce::Slider
    {
    public:
        Knob();
        ~Knob() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        double proportionOfLengthToValue (double proportion) override;
        double valueToProportionOfLength (double value) override;

        /** How far the last drag position lies from the present detent's centre toward either edge
            of its band, -1 to 1; 0 while no button is down on the knob. */
        [[nodiscard]] float wobble() const;

        /** Set by Selector::setGeometry; the knob then draws nothing. */
        bool artMode = false;

    private:
        double lastProportion = 0.5;
        bool pressed = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
    };

    Selector (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    ~Selector() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Enables the selector for a stereo track, disables it for a mono one. */
    void setStereo (bool isStereo);

    /** Hands over the face art's knob and word rectangles, in the selector's coordinates; from
        then on neither the selector nor its knob draws anything. */
    void setGeometry (juce::Rectangle<int> knobBounds, const std::array<juce::Rectangle<int>, 3>& wordBounds);

    /** Called after every change of the knob's value, whatever made it. */
    std::function<void()> onChange;

private:
    juce::String helpText;

public:
    Knob knob;

private:
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;
    juce::StringArray words;

public:
    /** The track is stereo; set only by setStereo. */
    bool stereo = true;

private:
    [[nodiscard]] juce::Point<float> wordAnchor (int index) const;
    [[nodiscard]] juce::Rectangle<float> wordRect (int index) const;

    bool hasGeometry = false;
    juce::Rectangle<int> knobRect;
    std::array<juce::Rectangle<int>, 3> wordRects {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace kelvaroui
