/*
 * Builds a rotary knob that binds a slider to one parameter, with a name label above it and a
 * hidden value readout over it. setArt switches between two modes. When the kit has a usable image
 * set for the slider's "vkKnobArt" name, the text box goes, the manifests may replace the turning
 * range, and the readout shows while the mouse hovers. Otherwise the text box under the slider
 * comes back and the readout stays hidden. The knob listens to the slider's mouse events to track
 * hovering, and value changes refresh the readout, whose text band shrinks to fit. resized lays
 * out the label, slider and readout, then refits the text.
 */
#include "kit/Knob.h"

#include "kit/GlyphText.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"

#include <cmath>

namespace vk
{
namespace
{
    constexpr int textBoxWidth = 72;
    constexpr int textBoxHeight = 18;
    constexpr int labelHeight = 18;
} // namespace

// slider is declared before attachment, so it already exists when the attachment binds it to
// parameterID here.
Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name)
    : attachment (state, parameterID, slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    slider.setTitle (name);
    slider.setDescription (name);
    addAndMakeVisible (slider);

    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (plainFont (14.0f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    readout.setTitle (name);
    readout.setInterceptsMouseClicks (false, false);
    readout.setVisible (false);
    // Added hidden; only mouseEnter shows it, and only while readoutActive.
    addChildComponent (readout);

    // The slider covers the knob, so its enter and leave are the knob's.
    slider.addMouseListener (this, true);
    // updateReadout returns at once while the readout is inactive, so plain knobs pay nothing per
    // change.
    slider.onValueChange = [this] { updateReadout(); };
}

Knob::~Knob()
{
    // Drops the registration made in the constructor so the slider no longer holds a pointer to
    // this knob.
    slider.removeMouseListener (this);
}

bool Knob::hasArt() const
{
    if (artKit == nullptr)
        return false;

    const auto& properties = slider.getProperties();
    // The "knob" default matches LookAndFeel::drawRotarySlider, so both agree on which set the
    // slider is drawn from.
    const auto name = properties.contains ("vkKnobArt") ? properties["vkKnobArt"].toString() : juce::String ("knob");
    return usable (artKit->find (name)) != nullptr;
}

std::optional<std::pair<float, float>> Knob::turningRange (const std::vector<juce::var>& manifests,
                                                           float currentStart, float currentEnd)
{
    // end is raised to at least start before the lookup, so the fallback range never runs
    // backwards.
    auto [start, end] = knobRange (manifests, { currentStart, std::max (currentEnd, currentStart) });

    if (! std::isfinite (start) || ! std::isfinite (end))
        return std::nullopt;

    // Whole turns at once: adding one turn at a time never ends for a start far below zero.
    if (start < 0.0f)
    {
        constexpr auto turn = juce::MathConstants<float>::twoPi;
        // Example: start −2.356 and end 2.356 (±135°) give turns = ceil(2.356 / 6.283) = 1, so the
        // range becomes 3.927 to 8.639.
        const auto turns = std::ceil (-start / turn);
        start += turns * turn;
        end += turns * turn;

        // Rounding in turns * turn can leave start a hair below zero; one more turn lifts it.
        if (start < 0.0f)
        {
            start += turn;
            end += turn;
        }
    }

    // A zero-width range, such as a manifest end at or below its start, gives nothing.
    if (! (end > start))
        return std::nullopt;

    return std::pair { start, end };
}

void Knob::setArt (const ArtKit* kit, const juce::String& artName)
{
    artKit = kit;
    // Must be stored before hasArt below, which reads this property to find the set.
    slider.getProperties().set ("vkKnobArt", artName);
    readout.artKit = kit;
    readout.repaint();

    if (hasArt())
    {
        label.setVisible (usable (kit->panel) == nullptr);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Restores whatever setReadoutEnabled last asked for now that art makes the readout
        // possible.
        readoutActive = readoutWanted;

        const auto current = slider.getRotaryParameters();

        // The third argument stops the knob at its ends; the current angles stay when the
        // manifests give no valid range.
        if (const auto range = turningRange (kit->manifests, current.startAngleRadians, current.endAngleRadians))
            slider.setRotaryParameters (range->first, range->second, true);
    }
    else
    {
        label.setVisible (true);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
        readoutActive = false;
        readout.setVisible (false);
    }

    // Label visibility and text box style both change the layout, so bounds are recomputed.
    resized();
    repaint();
}

void Knob::setLabelVisible (bool shouldShow)
{
    label.setVisible (shouldShow);
    resized();
}

void Knob::setReadoutEnabled (bool shouldEnable)
{
    readoutWanted = shouldEnable;
    // readoutWanted keeps the request across later setArt calls, even while no art allows it.
    readoutActive = shouldEnable && hasArt();

    if (! readoutActive)
        readout.setVisible (false);
}

void Knob::updateReadout()
{
    if (! readoutActive)
        return;

    // The slider's own value-to-text conversion keeps the readout's format the same as the text
    // box's.
    readout.setText (slider.getTextFromValue (slider.getValue()), {});
    fitReadoutText();
}

void Knob::fitReadoutText()
{
    // Glyph cells are as wide as the band is high, so a long value ("+1.50 dB") at the full height
    // would run out of the bezel (plain text, without a strip, would lose its last letters): the band
    // gets lower until the text fits its width.
    const auto before = readout.textHeight;
    // Starting again from full height lets a short value grow back after a long one shrank the
    // band.
    readout.textHeight = fullReadoutTextHeight;
    const auto band = readout.textBand (readout.getLocalBounds().toFloat());

    if (artKit != nullptr && readout.getText().isNotEmpty() && band.getWidth() > 0.0f)
    {
        const auto width = glyphTextWidth (*artKit, readout.getText(), band.getHeight(), 1.0f);

        // Example: a band 60 wide and 18 high with text 90 wide gives a height of 18 × 60 / 90 =
        // 12.
        if (width > band.getWidth())
            readout.textHeight *= band.getWidth() / width;
    }

    if (readout.textHeight != before)
        readout.repaint();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! readoutActive)
        return;

    // Refreshes the text and its fit before it is shown.
    updateReadout();
    readout.setVisible (true);
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    // Leaving the slider for the label strip (or the other way) is still hovering the knob.
    if (! isMouseOver (true))
        readout.setVisible (false);
}

juce::Rectangle<int> Knob::readoutBounds (juce::Rectangle<int> sliderArea) noexcept
{
    const auto rx = (float) sliderArea.getX();
    const auto ry = (float) sliderArea.getY();
    const auto rw = (float) sliderArea.getWidth();
    const auto rh = (float) sliderArea.getHeight();
    // Example: a 100 × 100 slider at the origin gives x = 19, y = round(38 + 22) = 60, width 62,
    // height 24.
    return { juce::roundToInt (rx + (rw - 0.62f * rw) / 2.0f), juce::roundToInt (ry + (rh - 0.24f * rh) / 2.0f + 0.22f * rh),
             juce::roundToInt (0.62f * rw), juce::roundToInt (0.24f * rh) };
}

void Knob::resized()
{
    auto r = getLocalBounds();

    // The label takes at most 18 pixels from the top, and only while shown; the slider gets the
    // rest.
    if (label.isVisible())
        label.setBounds (r.removeFromTop (std::min (r.getHeight(), labelHeight)));

    slider.setBounds (r);
    readout.setBounds (readoutBounds (r));
    // The readout's width may have changed, so the text band is fitted again.
    fitReadoutText();
}
} // namespace vk
