#include "face/Selector.h"

#include "face/FiniteBinding.h"

#include "kit/Palette.h"

#include <cmath>

namespace kelvaroui
{
namespace
{
const juce::String stereoHelp ("Which part of the stereo image the six faders move. Both: the whole mix. "
                               "Mid: only what is in the middle. Side: only the width. Click the switch to "
                               "step, or click a word to go straight there.");
const juce::String monoHelp ("A mono track has no sides, so the faders move everything.");

constexpr int choices = 3;

// Proportion shown at each detent, and the band of proportions that selects it.
constexpr std::array<double, choices> detentProportion { 0.1, 0.5, 0.9 };
constexpr double midBandStart = 0.2;
constexpr double midBandEnd = 0.8;
constexpr std::array<std::array<double, 2>, choices> detentBand { { { 0.0, midBandStart },
                                                                    { midBandStart, midBandEnd },
                                                                    { midBandEnd, 1.0 } } };

// 300 and 420 degrees: the pointer points at BOTH, MID and SIDE, the same directions as the words.
constexpr float rotaryStart = 5.2359877f;
constexpr float rotaryEnd = 7.3303833f;
constexpr int dragPixels = 110;

constexpr float wordSpacing = 1.0471976f; // 60 degrees between words
constexpr float wordDistanceBeyondKnob = 22.0f;
constexpr float wordWidth = 48.0f;
constexpr float wordHeight = 18.0f;
constexpr float wordHitMargin = 4.0f;
constexpr float monoAlpha = 0.35f;

int nearestChoice (double value)
{
    return juce::roundToInt (value);
}

/** The point at a distance along a direction measured clockwise from straight up. */
juce::Point<float> along (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}
} // namespace

//==============================================================================
Selector::Knob::Knob() = default;
Selector::Knob::~Knob() = default;

double Selector::Knob::valueToProportionOfLength (double value)
{
    return detentProportion[(std::size_t) juce::jlimit (0, choices - 1, nearestChoice (value))];
}

double Selector::Knob::proportionOfLengthToValue (double proportion)
{
    lastProportion = proportion;
    if (proportion < midBandStart)
        return 0.0;
    return proportion > midBandEnd ? 2.0 : 1.0;
}

float Selector::Knob::wobble() const
{
    // A disabled knob (mono track) does not drag, so it has nothing to tilt by.
    if (! pressed || ! isEnabled())
        return 0.0f;

    const auto& band = detentBand[(std::size_t) juce::jlimit (0, choices - 1, nearestChoice (getValue()))];
    const auto centre = (band[0] + band[1]) * 0.5;
    const auto halfWidth = (band[1] - band[0]) * 0.5;
    return (float) juce::jlimit (-1.0, 1.0, (lastProportion - centre) / halfWidth);
}

void Selector::Knob::mouseDown (const juce::MouseEvent& e)
{
    // Tracked here rather than asked of the mouse sources, so wobble follows the events this
    // knob was given.
    pressed = true;
    // The press sits on the detent's centre; a velocity-mode press (Ctrl, Alt) maps no proportion
    // of its own, so the last drag's would otherwise linger.
    lastProportion = valueToProportionOfLength (getValue());
    juce::Slider::mouseDown (e);
}

void Selector::Knob::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    juce::Slider::mouseUp (e);

    // A disabled knob (mono track) changes nothing.
    if (isEnabled() && e.mouseWasClicked() && ! e.mods.isRightButtonDown())
        setValue ((nearestChoice (getValue()) + 1) % choices, juce::sendNotificationSync);
}

void Selector::Knob::paint (juce::Graphics& g)
{
    if (artMode)
        return;

    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    const auto r = box.getWidth() * 0.5f;
    const auto centre = box.getCentre();
    const auto rotary = getRotaryParameters();
    const auto angle = rotary.startAngleRadians
                       + (float) juce::jlimit (0, choices - 1, nearestChoice (getValue())) * 0.5f
                             * (rotary.endAngleRadians - rotary.startAngleRadians);

    g.setColour (vk::palette::panel.brighter (isMouseOver (true) ? 0.25f : 0.1f));
    g.fillEllipse (box);
    g.setColour (vk::palette::outline);
    g.drawEllipse (box, 1.5f);

    g.setColour (vk::palette::text);
    g.drawLine (juce::Line<float> (along (centre, angle, -0.12f * r), along (centre, angle, 0.9f * r)), 5.0f);

    const auto hubDiameter = 0.42f * r;
    const auto hub = juce::Rectangle<float> (hubDiameter, hubDiameter).withCentre (centre);
    g.setColour (vk::palette::panel);
    g.fillEllipse (hub);
    g.setColour (vk::palette::outline);
    g.drawEllipse (hub, 1.0f);

    g.setColour (vk::palette::accent);
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (along (centre, angle, 0.8f * r)));
}

//==============================================================================
Selector::Selector (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
    : helpText (stereoHelp),
      attachment (state, parameterId, knob),
      words ("BOTH", "MID", "SIDE")
{
    showFiniteValues (knob, state.getParameter (parameterId));
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRotaryParameters (rotaryStart, rotaryEnd, true);
    knob.setMouseDragSensitivity (dragPixels);
    // The attachment's Alt-click reset to BOTH would be followed by the click's own step, landing
    // on MID; without it an Alt-click steps like a plain one. Double-click still returns to BOTH.
    knob.setDoubleClickReturnValue (true, knob.getDoubleClickReturnValue(), {});

    knob.setTitle ("Stereo");
    knob.setDescription ("Which part of the stereo image the six faders move: both, the middle only, or the sides only.");
    knob.setHelpText (helpText);
    // JUCE 7's slider accessibility handler reports the tooltip as the help text.
    knob.setTooltip (helpText);

    knob.onValueChange = [this]
    {
        repaint();
        if (onChange != nullptr)
            onChange();
    };
    addAndMakeVisible (knob);
}

Selector::~Selector() = default;

void Selector::setStereo (bool isStereo)
{
    stereo = isStereo;
    setEnabled (isStereo);
    if (! hasGeometry)
        setAlpha (isStereo ? 1.0f : monoAlpha);

    const auto& help = isStereo ? helpText : monoHelp;
    knob.setHelpText (help);
    knob.setTooltip (help);
}

void Selector::setGeometry (juce::Rectangle<int> knobBounds, const std::array<juce::Rectangle<int>, 3>& wordBounds)
{
    hasGeometry = true;
    knobRect = knobBounds;
    knob.artMode = true;
    wordRects = wordBounds;
    resized();
    repaint();
}

juce::Point<float> Selector::wordAnchor (int index) const
{
    const auto knobBounds = knob.getBounds().toFloat();
    return along (knobBounds.getCentre(), (float) (index - 1) * wordSpacing,
                  knobBounds.getWidth() * 0.5f + wordDistanceBeyondKnob);
}

juce::Rectangle<float> Selector::wordRect (int index) const
{
    if (hasGeometry)
        return wordRects[(std::size_t) juce::jlimit (0, choices - 1, index)].toFloat();

    const auto anchor = wordAnchor (index);
    return { anchor.x - wordWidth * 0.5f, anchor.y - wordHeight * 0.5f, wordWidth, wordHeight };
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    // A disabled selector (mono track) changes nothing.
    if (! isEnabled())
        return;

    for (int i = 0; i < choices; ++i)
    {
        if (wordRect (i).expanded (wordHitMargin).contains (e.position))
        {
            knob.setValue (i, juce::sendNotificationSync);
            return;
        }
    }
}

void Selector::resized()
{
    if (hasGeometry)
    {
        knob.setBounds (knobRect);
        return;
    }

    const auto area = getLocalBounds();
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto side = (int) ((float) s * 0.46f);
    const auto drop = (int) ((float) s * 0.46f * 0.18f);
    knob.setBounds (area.getX() + area.getWidth() / 2 - side / 2, area.getY() + area.getHeight() / 2 + drop - side / 2,
                    side, side);
}

void Selector::paint (juce::Graphics& g)
{
    if (hasGeometry)
        return;

    const auto selected = nearestChoice (knob.getValue());
    const auto knobBounds = knob.getBounds().toFloat();
    const auto centre = knobBounds.getCentre();
    const auto inner = knobBounds.getWidth() * 0.5f + 6.0f;
    const auto outer = inner + 7.0f;

    g.setFont (vk::plainFont (13.0f));
    for (int i = 0; i < choices; ++i)
    {
        const auto angle = (float) (i - 1) * wordSpacing;
        g.setColour (i == selected ? vk::palette::accent : vk::palette::textDim);
        g.drawLine (juce::Line<float> (along (centre, angle, inner), along (centre, angle, outer)), 2.0f);

        g.setColour (i == selected ? vk::palette::text : vk::palette::textDim);
        g.drawText (words[i], wordRect (i), juce::Justification::centred, false);
    }
}
} // namespace kelvaroui
