#include "face/Fader.h"

#include "face/FaceAnimation.h"
#include "face/FiniteBinding.h"

#include "kit/Palette.h"

#include <cmath>
#include <utility>

namespace kelvaroui
{
namespace
{
constexpr double glideTimeConstantSeconds = 0.09;
constexpr double landingDistance = 0.002;
constexpr double deadZonePixels = 3.0;
constexpr int deadZoneMinimumTrack = 20;
constexpr double fineShare = 0.25;
constexpr int fineKeys = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

// Share of the remaining distance each tick closes: 1 - exp(-(1/60) / 0.09). The glide moves at
// the face's animation rate.
const double glideStep = 1.0 - std::exp (-(1.0 / animationHz) / glideTimeConstantSeconds);
} // namespace

Fader::Fader (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& name,
              const juce::String& help)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      attachment (state, parameterId, *this)
{
    showFiniteValues (*this, state.getParameter (parameterId));
    setTitle (name);
    setDescription (help);
    const juce::String helpText ("Double-click for zero; Ctrl-drag for fine moves.");
    setHelpText (helpText);
    // JUCE 7's slider accessibility handler reports the tooltip as the help text.
    setTooltip (helpText);

    setSliderSnapsToMousePosition (true);
    // After the attachment, which set a plain double-click return without the Alt press.
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    // The fine keys put the slider in its velocity mode, so a fine press moves nothing (nor snaps);
    // the fine drag itself is the fader's own.
    setVelocityModeParameters (fineShare, 1, 0.0, true, static_cast<juce::ModifierKeys::Flags> (fineKeys));
    setScrollWheelEnabled (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    onValueChange = [this] { repaint(); };
}

Fader::~Fader() = default;

int Fader::trackIndent() const
{
    // The framework's own vertical slider region, so a height means the same value to both.
    return juce::jmin (12, (int) ((float) getWidth() * 0.5f));
}

float Fader::capY() const
{
    return getPositionOfValue (getValue());
}

bool Fader::isOnCap (float y) const
{
    return grabRadius >= std::abs (y - capY());
}

juce::MouseEvent Fader::withGrabOffset (const juce::MouseEvent& e) const
{
    return e.withNewPosition (juce::Point<float> (e.position.x, e.position.y - grabOffset));
}

double Fader::valueAtHeight (float y) const
{
    const auto indent = trackIndent();
    const auto track = getHeight() - 2 * indent;
    const float t = (y - (float) indent) / (float) juce::jmax (track, 1);
    const float p = juce::jlimit (0.0f, 1.0f, 1.0f - t);
    const double v = getMinimum() + (getMaximum() - getMinimum()) * p;
    return std::abs (v) < deadZone ? 0.0 : v;
}

void Fader::startGlide()
{
    gliding = true;
    startTimerHz (animationHz);
}

void Fader::updateCursor (float y)
{
    setMouseCursor (isOnCap (y) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void Fader::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);
    updateCursor (e.position.y);
}

void Fader::mouseDown (const juce::MouseEvent& e)
{
    const auto cap = capY();
    const auto onCap = isOnCap (e.position.y);
    fineDrag = e.mods.testFlags (fineKeys);
    lastDragY = e.position.y;
    grabOffset = (onCap || fineDrag) ? e.position.y - cap : 0.0f;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    // The slider starts its drag at the cap's own height, so the press itself moves nothing
    // (beyond the dead-zone snap) and only opens the gesture.
    juce::Slider::mouseDown (e.withNewPosition (juce::Point<float> (e.position.x, cap)));
    glideTarget = getValue();

    // A running glide would pull the fine moves back to where this press found the value.
    if (fineDrag)
    {
        stopTimer();
        gliding = false;
    }
    else if (! onCap)
    {
        glideTarget = valueAtHeight (e.position.y);
        startGlide();
    }
}

void Fader::fineMove (float fromY, float toY)
{
    // A steady share of a plain drag's value per pixel, whatever the pointer's speed: the slider's
    // own velocity mode barely moves at a real mouse's few pixels per event, and hides the cursor.
    const auto perPixel = (getMaximum() - getMinimum()) / juce::jmax (getHeight() - 2 * trackIndent(), 1);
    const auto moved = getValue() + (double) (fromY - toY) * perPixel * fineShare;
    setValue (juce::jlimit (getMinimum(), getMaximum(), moved), juce::sendNotificationSync);
}

void Fader::mouseDrag (const juce::MouseEvent& e)
{
    const auto fromY = std::exchange (lastDragY, e.position.y);

    // An Alt-only press returned to 0 and opened no drag of the slider's: it moves nothing.
    if (fineDrag && getThumbBeingDragged() >= 0 && e.mods.testFlags (fineKeys))
    {
        fineMove (fromY, e.position.y);
        return;
    }

    if (fineDrag || e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDrag (withGrabOffset (e));
        return;
    }

    glideTarget = valueAtHeight (e.position.y - grabOffset);
    if (! gliding)
        startGlide();
}

void Fader::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (withGrabOffset (e));
    fineDrag = false;
    grabOffset = 0.0f;
    updateCursor (e.position.y);
}

void Fader::mouseDoubleClick (const juce::MouseEvent& e)
{
    stopTimer();
    gliding = false;
    glideTarget = 0.0;
    juce::Slider::mouseDoubleClick (e);
}

void Fader::timerCallback()
{
    const auto v = getValue();
    auto next = glideStep * (glideTarget - v) + v;
    if (std::abs (glideTarget - next) < landingDistance)
        next = glideTarget;

    if (next != v)
        setValue (next, juce::sendNotificationSync);

    if (next == glideTarget)
    {
        gliding = false;
        stopTimer();
    }
}

void Fader::resized()
{
    juce::Slider::resized();
    const auto track = getHeight() - 2 * trackIndent();
    deadZone = (getMaximum() - getMinimum()) * (deadZonePixels / juce::jmax (track, deadZoneMinimumTrack));
}

double Fader::snapValue (double attemptedValue, DragMode dragMode)
{
    return dragMode == absoluteDrag && std::abs (attemptedValue) < deadZone ? 0.0 : attemptedValue;
}

void Fader::paint (juce::Graphics& g)
{
    if (artMode)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto width = bounds.getWidth();
    const auto cx = bounds.getX() + width * 0.5f;
    const auto pos = [this] (double v) { return getPositionOfValue (v); };

    g.setColour (vk::palette::textDim);
    for (int v = -3; v <= 3; ++v)
    {
        const auto half = width * (v == 0 ? 0.42f : 0.22f);
        g.fillRect (juce::Rectangle<float> (cx - half, pos (v) - 0.5f, 2.0f * half, 1.0f));
    }

    const auto slotTop = pos (getMaximum());
    const juce::Rectangle<float> slot (cx - 3.0f, slotTop, 6.0f, pos (getMinimum()) - slotTop);
    g.setColour (vk::palette::background.darker (0.4f));
    g.fillRoundedRectangle (slot, 3.0f);
    g.setColour (vk::palette::outline);
    g.drawRoundedRectangle (slot, 3.0f, 1.0f);

    const auto cap = capY();
    const auto zero = pos (0.0);
    if (std::abs (cap - zero) > 0.5f)
    {
        const auto top = juce::jmin (cap, zero);
        g.setColour (vk::palette::accentDim);
        g.fillRect (juce::Rectangle<float> (cx - 2.0f, top, 4.0f, juce::jmax (cap, zero) - top));
    }

    const auto capWidth = juce::jmin (42.0f, width - 6.0f);
    const juce::Rectangle<float> capBox (cx - capWidth * 0.5f, cap - 9.0f, capWidth, 18.0f);
    const auto lit = isMouseOver (true) || hasKeyboardFocus (false);
    g.setColour (lit ? vk::palette::text : vk::palette::text.darker (0.15f));
    g.fillRoundedRectangle (capBox, 3.0f);
    g.setColour (vk::palette::outline.darker (0.3f));
    g.drawRoundedRectangle (capBox, 3.0f, 1.0f);

    g.setColour (getValue() != 0.0 ? vk::palette::accent : vk::palette::outline.darker (0.2f));
    g.fillRect (juce::Rectangle<float> (cx - capWidth * 0.5f + 4.0f, cap - 1.0f, capWidth - 8.0f, 2.0f));
}
} // namespace kelvaroui
