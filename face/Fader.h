#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvaroui
{
/** The vertical fader of one band gain. The cap never jumps to the pointer: a press away from the
    cap, or a plain drag, sets a target that the value glides toward at 60 ticks a second. The cap
    can be caught within grabRadius of its centre; Ctrl or Alt at the press makes a fine drag, a
    quarter of a plain drag's travel; a dead zone of three track pixels around 0 snaps to 0; a
    double-click or an Alt-only press returns to 0. */
class Fader : public juce::Slider, public juce::Timer
{
public:
    Fader (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& name,
           const juce::String& help);
    ~Fader() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    /** One glide step; runs at 60 Hz while the fader glides. */
    void timerCallback() override;

    /** Set when the editor paints this fader from the face art; the fader then draws nothing. */
    bool artMode = false;

private:
    double deadZone = 0.2;
    double glideTarget = 0.0;
    bool gliding = false;
    bool fineDrag = false;

public:
    /** How far, in pixels of height, a press may lie from the cap centre and still catch the cap. */
    float grabRadius = 9.0f;

private:
    [[nodiscard]] float capY() const;
    [[nodiscard]] bool isOnCap (float y) const;
    [[nodiscard]] juce::MouseEvent withGrabOffset (const juce::MouseEvent& e) const;
    [[nodiscard]] double valueAtHeight (float y) const;
    [[nodiscard]] int trackIndent() const;
    void fineMove (float fromY, float toY);
    void startGlide();
    void updateCursor (float y);

    float grabOffset = 0.0f;
    float lastDragY = 0.0f;

    // Last, so it lets go of the parameter before the slider and timer go.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
};
} // namespace kelvaroui
