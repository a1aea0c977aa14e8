#pragma once

#include "face/FaceAnimation.h"
#include "face/Fader.h"
#include "face/OnButton.h"
#include "face/Selector.h"
#include "kit/EditorBase.h"

#include <array>
#include <functional>
#include <memory>

class KelvaroProcessor;

/** The product's face. With its art it is the pictured hi-fi stack: the controls are invisible hit
    areas placed from the "art" layout, and the editor paints the moving parts over the panel at
    60 Hz, in step with the display. Without it the controls draw themselves in a plain layout
    under the kit's header. */
class KelvaroEditor final : public vk::EditorBase
{
public:
    /** The eject button: a hit area only, its picture is part of the face. */
    class Eject final : public juce::Button
    {
    public:
        Eject();
        void paintButton (juce::Graphics&, bool, bool) override {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Eject)
    };

    /** Runs the 60 Hz tick from the vertical blanks of the window the face is in, so that the
        animation adds no timer of its own to the window's; off screen nothing ticks. */
    class Animator final
    {
    public:
        Animator (juce::Component& face, const kelvaroui::FaceClock& clock, std::function<void()> onTick);

        /** What each vertical blank runs: the ticks due by the clock. */
        void vBlank();

    private:
        const kelvaroui::FaceClock& clock;
        std::function<void()> onTick;
        kelvaroui::TickPhase phase;
        juce::VBlankAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE (Animator)
    };

    /** Each fader's help sentence, in band order. Its name is its parameter's, and its label in the
        plain layout is made from that name and the band's frequency. */
    static const std::array<const char*, numBands> faderHelp;

    /** The face on the product's embedded art. */
    explicit KelvaroEditor (KelvaroProcessor& processor);
    /** The face on other art; without the face art it is the plain layout. */
    KelvaroEditor (KelvaroProcessor& processor, const vk::ArtSource& art);

    void paint (juce::Graphics& g) override;
    void layoutFace (juce::Rectangle<int> content) override;

    /** True when the art holds the panel and the caps; fixed for the editor's life. */
    [[nodiscard]] bool hasFaceArt() const;

    /** The layout rectangle of that name in design pixels, or its compiled-in default. */
    [[nodiscard]] juce::Rectangle<float> artRect (const char* name) const;
    /** Design pixels to editor pixels, unrounded. */
    [[nodiscard]] juce::Rectangle<float> designToFace (juce::Rectangle<float> r) const;
    /** Where the pointer is heading: the chosen word, tilted while the knob is dragged. */
    [[nodiscard]] float pointerTargetDegrees() const;

    /** One step of the 60 Hz animation: repaints only what moved. */
    void animationTick();

    /** The animation's driver while the face has its art, else null. */
    [[nodiscard]] Animator* getAnimator() noexcept { return animator.get(); }

    /** Where the animation reads the time; the system's clock unless replaced. */
    void setClock (kelvaroui::FaceClock newClock);

private:
    void paintFace (juce::Graphics& g);
    void paintFallback (juce::Graphics& g);
    void layoutArt();
    void layoutFallback (juce::Rectangle<int> content);
    [[nodiscard]] juce::Rectangle<int> hit (const char* name) const;
    void repaintDesign (juce::Rectangle<float> region);

    void rebuildCurve();
    void faderValueChanged (int index);
    void stereoModeChanged();
    void bypassChanged();
    void ejectClicked();

    KelvaroProcessor& processorRef;
    std::array<std::unique_ptr<kelvaroui::Fader>, numBands> faders;
    std::array<juce::Rectangle<int>, numBands> labelAreas {};
    std::array<juce::String, numBands> capWords;
    kelvaroui::Selector selector;
    kelvaroui::OnButton onButton;
    Eject eject;
    juce::Path curve;
    float glow = 0.0f;
    kelvaroui::ReelState reels;
    kelvaroui::FaceClock faceClock { &kelvaroui::systemMilliseconds };
    double ejectStartMs = -1.0e9;
    bool ejectActive = false;
    kelvaroui::PointerState pointer;
    std::unique_ptr<Animator> animator; // last: it calls into all of the above

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaroEditor)
};
