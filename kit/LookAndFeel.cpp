/*
 * A LookAndFeel_V4 subclass that puts the palette's colours onto the framework's colour ids. It
 * draws rotary sliders, button backgrounds and toggles from the art kit when the kit has a usable
 * image set for them. Each draw method finds its set and its frame count in the manifests and asks
 * the set to draw at the context's pixel scale. It falls back to vector drawing when art is absent
 * or drawing returns false. Knob art is either a filmstrip, whose cell follows the slider
 * position, or a single image turned to the rotary angle.
 */
#include "kit/LookAndFeel.h"

#include "kit/GlyphText.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"
#include "kit/WidgetArt.h"

namespace vk
{
namespace
{
    // Draws a knob without art: a track arc over the whole rotary range, a value arc from the
    // start to the current angle, and, when there is room, a round body with a pointer.
    void drawVectorKnob (juce::Graphics& g, float cx, float cy, float radius, float sliderPos,
                         float startAngle, float endAngle, float angle, bool enabled)
    {
        // Example: radius 40 gives a stroke of 5.6, an arc radius of 37.2 (kept inside the radius)
        // and a body radius of 37.2 − 7.84 = 29.36.
        const auto t = std::max (0.14f * radius, 3.0f);
        const auto r = radius - t / 2.0f;
        const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path track;
        track.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
        g.setColour (enabled ? palette::accentDim : palette::outline);
        g.strokePath (track, stroke);

        // At position 0 the value arc would have no length, so it is skipped.
        if (sliderPos > 0.0f)
        {
            juce::Path value;
            value.addCentredArc (cx, cy, r, r, 0.0f, startAngle, angle, true);
            g.setColour (enabled ? palette::accent : palette::textDim);
            g.strokePath (value, stroke);
        }

        const auto b = r - 1.4f * t;

        // A knob too small for a body keeps just its arcs.
        if (b <= 0.0f)
            return;

        const juce::Rectangle<float> body (cx - b, cy - b, 2.0f * b, 2.0f * b);
        g.setColour (palette::panel);
        g.fillEllipse (body);
        g.setColour (palette::outline);
        g.drawEllipse (body, 1.5f);

        const auto p = std::max (0.12f * b, 3.0f);
        juce::Path pointer;
        // The pointer is built around the origin, reaching up from 4 pixels inside the body's
        // edge, so rotation by angle followed by translation places it on the knob.
        pointer.addRoundedRectangle (-p / 2.0f, 4.0f - b, p, 0.45f * b, p / 2.0f);
        g.setColour (palette::text);
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
    }
} // namespace

LookAndFeel::LookAndFeel()
{
    // The transparent text box colours let whatever is behind the slider show through its text
    // box.
    const std::pair<int, juce::Colour> colours[] = {
        { juce::ResizableWindow::backgroundColourId, palette::background },
        { juce::Slider::rotarySliderFillColourId, palette::accent },
        { juce::Slider::rotarySliderOutlineColourId, palette::accentDim },
        { juce::Slider::thumbColourId, palette::text },
        { juce::Slider::textBoxTextColourId, palette::text },
        { juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000) },
        { juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000) },
        { juce::Label::textColourId, palette::text },
        { juce::TextButton::buttonColourId, palette::panel },
        { juce::TextButton::buttonOnColourId, palette::accent },
        { juce::TextButton::textColourOffId, palette::text },
        { juce::TextButton::textColourOnId, palette::background },
        { juce::ToggleButton::textColourId, palette::text },
        { juce::ToggleButton::tickColourId, palette::accent },
        { juce::ComboBox::backgroundColourId, palette::panel },
        { juce::ComboBox::textColourId, palette::text },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::PopupMenu::backgroundColourId, palette::panel },
        { juce::PopupMenu::textColourId, palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::accent },
        { juce::PopupMenu::highlightedTextColourId, palette::background },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // 6 pixels of margin on each side; clamped to zero so a tiny slider gets an empty area, not a
    // negative one.
    const auto left = (float) (x + 6);
    const auto top = (float) (y + 6);
    const auto w = (float) std::max (width - 12, 0);
    const auto h = (float) std::max (height - 12, 0);
    const auto cx = left + w / 2.0f;
    const auto cy = top + h / 2.0f;
    const auto radius = std::min (w, h) / 2.0f;
    // Example: start −2.36, end 2.36 and sliderPos 0.5 give angle 0.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    const auto& properties = slider.getProperties();
    const auto artName = properties.contains ("vkKnobArt") ? properties["vkKnobArt"].toString()
                                                           : juce::String ("knob");
    const auto* set = artKit != nullptr ? usable (artKit->find (artName)) : nullptr;

    if (set != nullptr)
    {
        // Without a frames entry the set counts as one image and is drawn rotated.
        const auto count = frameCount (artKit->manifests, artName, 1);
        const auto ps = artKit->pixelScale (g);
        juce::Rectangle<float> drawn;
        bool drew = false;

        if (count > 1)
        {
            drawn = { left, top, w, h };
            // Example: 61 frames at sliderPos 0.5 select cell round(60 × 0.5) = 30.
            drew = set->drawFrame (g, drawn, ps, juce::roundToInt ((float) (count - 1) * sliderPos), count);
        }
        else
        {
            const auto d = 2.0f * radius;
            // A square of side 2 × radius, centred, so the rotated image is not stretched by a
            // non-square slider.
            drawn = { left + (w - d) / 2.0f, top + (h - d) / 2.0f, d, d };
            // The d > 0 test skips drawing into an empty area, and the fallback runs instead.
            drew = d > 0.0f && set->drawRotated (g, drawn, ps, angle);
        }

        if (drew)
        {
            if (! slider.isEnabled())
            {
                // A disabled knob is dimmed by an overlay on just the drawn art.
                g.setColour (palette::background.withAlpha (0.55f));
                g.fillRect (drawn);
            }

            return;
        }
    }

    // Reached when there is no art and also when drawing the art returned false.
    drawVectorKnob (g, cx, cy, radius, sliderPos, rotaryStartAngle, rotaryEndAngle, angle, slider.isEnabled());
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Inset by one pixel on each side, clamped at zero for tiny buttons.
    const juce::Rectangle<float> area (1.0f, 1.0f,
                                       (float) std::max (button.getWidth() - 2, 0),
                                       (float) std::max (button.getHeight() - 2, 0));
    const auto on = button.getToggleState();

    if (artKit != nullptr)
    {
        if (const auto* set = usable (artKit->button))
        {
            const auto count = frameCount (artKit->manifests, "button", 2);
            const auto frame = buttonFrame (count, on, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

            if (set->drawFrame (g, area, artKit->pixelScale (g), frame, count))
                return;
        }
    }

    auto colour = on ? palette::accent : palette::panel;

    // Being pressed takes precedence over hover; pressed darkens, hover only lightens slightly.
    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.08f);

    g.setColour (colour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat();
    const auto on = button.getToggleState();

    if (artKit != nullptr)
    {
        if (const auto* set = usable (artKit->toggle))
        {
            const auto count = frameCount (artKit->manifests, "toggle", 2);
            const auto ps = artKit->pixelScale (g);

            // Cell 1 shows on and cell 0 off; the clamp makes a one-cell strip show cell 0 for
            // both.
            if (set->drawFrame (g, area, ps, std::min (on ? 1 : 0, count - 1), count))
            {
                // The hover tint is skipped while pressed.
                if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
                {
                    g.setColour (palette::text.withAlpha (0.08f));
                    g.fillRoundedRectangle (area, 4.0f);
                }

                // Panel art carries the toggle's lettering itself.
                if (usable (artKit->panel) != nullptr)
                    return;

                // The lettering sits in the middle 40% of the height, inset 2 pixels at each side.
                const juce::Rectangle<float> textArea (area.getX() + 2.0f,
                                                       area.getY() + 0.3f * area.getHeight(),
                                                       std::max (area.getWidth() - 4.0f, 0.0f),
                                                       std::max (0.4f * area.getHeight(), 0.0f));
                drawGlyphText (g, *artKit, button.getButtonText(), textArea, juce::Justification::centred,
                               ps, palette::text);
                return;
            }
        }
    }

    // The fallback reuses the button background; the text turns to the background colour on the
    // accent fill when on.
    drawButtonBackground (g, button, juce::Colours::transparentBlack,
                          shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    g.setColour (on ? palette::background : palette::text);
    g.setFont (plainFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label; only its font and centring are changed.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (plainFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    return label;
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Keeps whatever font each label was given, such as the plain font of height 14 set on slider
    // text boxes and knob labels.
    return label.getFont();
}
} // namespace vk
