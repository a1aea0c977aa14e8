/*
 * Shows the processor's six band gains, stereo mode and bypass either on the kit's pictured face
 * or, when its art is not usable, as plain controls laid out in columns. The constructor makes the
 * controls and routes each fader change to faderValueChanged, which rebuilds the response curve
 * and repaints; selector and ON changes repaint their own regions. layoutFace and paint each
 * choose the art or the fallback path by hasFaceArt, so both must agree. Layout positions are
 * design pixels read through artRect and hit, then mapped to component pixels by faceScale and
 * faceBounds. In art mode an Animator runs animationTick at fixed ticks to move the reels, glow,
 * pointer and eject tray.
 */
#include "face/KelvaroEditor.h"

#include "face/EmbeddedResources.h"
#include "face/FaceLayout.h"
#include "kit/Manifest.h"
#include "kit/Palette.h"
#include "processor/KelvaroProcessor.h"

#include <cmath>
#include <utility>

namespace
{
const juce::Colour phosphor (0xff86ffa6);
const juce::Colour recess (0xff0b0b0a);

// Angular rate of the tray's sideways shake, applied only between 0.32 and 0.72 seconds into an
// eject.
constexpr float trayJitterRadiansPerSecond = 144.51326f;

// The window's phosphor: its brightness while ON (raised by the glow) and while bypassed.
constexpr float litBrightness = 0.55f;
constexpr float glowBrightness = 0.45f;
constexpr float bypassedBrightness = 0.22f;
constexpr float zeroLineAlpha = 0.07f;

// Reel turns per second of reelSeconds; paintFace multiplies by two pi and negates the angle.
constexpr float leftReelTurns = 0.35f;
constexpr float rightReelTurns = 0.55f;
constexpr float pressedDepth = 1.2f;
constexpr float trayTravel = 4.0f;
constexpr float trayJitter = 0.7f;
constexpr float disabledAlpha = 0.45f;
// Share of a cap's art height that can still catch it; cap0 at 32.3 design pixels gives 32.3 ×
// 0.35 = 11.3 pixels at scale 1.
constexpr float grabRadiusOfCapHeight = 0.35f;
constexpr float maxThumbRadius = 12.0f; // the framework's inset of a linear slider's track
constexpr float faderRepaintMargin = 12.0f;
// Face pixels added on each side of a word's rectangle so a click just outside the printed word
// still picks it.
constexpr int wordHitMargin = 3;
constexpr float wordShadeMargin = 2.0f;

const char* const wordKeys[] { "wordBoth", "wordMid", "wordSide" };

// The plain layout, in design pixels: a right-hand column for the selector and the ON switch, six
// fader columns with their labels to its left.
namespace plain
{
    constexpr float columnWidth = 140.0f;
    constexpr float columnFoot = 44.0f;
    constexpr float onStrip = 40.0f;
    constexpr float onWidth = 104.0f;
    constexpr float onHeight = 30.0f;
    constexpr float selectorHeight = 170.0f;
    constexpr float columnGap = 8.0f;
    constexpr float labelHeight = 40.0f;
    constexpr float faderInset = 6.0f;
    constexpr float wordHeight = 15.0f;
    constexpr float frequencyHeight = 11.0f;
    constexpr float wordShare = 0.55f;
} // namespace plain

// Builds the per-band layout keys, for example "travel" and 3 give "travel3".
juce::String indexed (const char* key, int index)
{
    return juce::String (key) + juce::String (index);
}

} // namespace

// One help text per band, in the same order as bandParameterIds.
const std::array<const char*, numBands> KelvaroEditor::faderHelp {
    "Weight: a gentle low shelf. The felt end of the kick and the bass, without touching the note.",
    "Body: a wide bell. Body, and the mud that comes with it.",
    "Box: a wide bell. The thing that makes a mix sound small.",
    "Voice: a wide bell where voices and guitars live. The hardest fader to use, and the most useful.",
    "Bite: a wide bell. Bite and edge.",
    "Air: a gentle high shelf. Air, with nothing sharp in it.",
};

//==============================================================================
KelvaroEditor::Eject::Eject()
    : juce::Button ("Eject")
{
    setTitle ("Eject");
    setDescription ("Tries to open the CD tray.");
    const juce::String help ("Eject. The tray has not opened in years.");
    setHelpText (help);
    // JUCE 7's button accessibility handler reports the tooltip as the help text.
    setTooltip (help);
}

// The attachment calls vBlank on each vertical blank of the face; a zero-tick vBlank runs nothing
// and a late one catches up.
KelvaroEditor::Animator::Animator (juce::Component& face, const kelvaroui::FaceClock& faceClock, std::function<void()> tick)
    : clock (faceClock),
      onTick (std::move (tick)),
      attachment (&face, [this] { vBlank(); })
{
}

void KelvaroEditor::Animator::vBlank()
{
    // Runs onTick once for each tick that ticksDue reports from phase and the clock, so the
    // animation keeps its rate whatever the display's refresh rate.
    for (auto due = kelvaroui::ticksDue (phase, clock()); due > 0; --due)
        onTick();
}

//==============================================================================
KelvaroEditor::KelvaroEditor (KelvaroProcessor& p)
    : KelvaroEditor (p, vk::ArtSource { embeddedResourceNames, embeddedResourceCount, &findEmbeddedResource })
{
}

// The art source is a parameter so a different set of resources can stand in for the embedded
// ones. The "bypass" parameter is dereferenced directly, so it must exist in apvts.
KelvaroEditor::KelvaroEditor (KelvaroProcessor& p, const vk::ArtSource& art)
    : vk::EditorBase (p, art, kelvaroui::designWidth, kelvaroui::designHeight),
      processorRef (p),
      selector (p.apvts, "stereo"),
      onButton (*p.apvts.getParameter ("bypass"))
{
    for (size_t i = 0; i < faders.size(); ++i)
    {
        // The parameter's name, cut to 64 characters, titles the fader and, upper-cased, labels
        // the fallback column.
        const auto name = p.apvts.getParameter (bandParameterIds[i])->getName (64);
        capWords[i] = name.toUpperCase();
        auto& fader = faders[i];
        fader = std::make_unique<kelvaroui::Fader> (p.apvts, bandParameterIds[i], name, faderHelp[i]);

        // The fader's own repaint first, then the face's.
        fader->onValueChange = [this, own = fader->onValueChange, index = (int) i]
        {
            if (own != nullptr)
                own();
            faderValueChanged (index);
        };

        addAndMakeVisible (*fader);
    }

    // Read once: a new bus layout reaches the face with the host's next editor.
    selector.setStereo (p.getTotalNumOutputChannels() > 1);
    selector.onChange = [this] { stereoModeChanged(); };
    addAndMakeVisible (selector);

    onButton.onChange = [this] { bypassChanged(); };
    addAndMakeVisible (onButton);

    eject.onClick = [this] { ejectClicked(); };
    // Added hidden; only face art shows the eject button.
    addChildComponent (eject);

    // With art the faders and ON button draw nothing, the editor paints their art, the curve
    // exists before the first paint, and only this path starts the animation.
    if (hasFaceArt())
    {
        for (auto& fader : faders)
            fader->artMode = true;
        onButton.artMode = true;
        eject.setVisible (true);
        rebuildCurve();
        animator = std::make_unique<Animator> (*this, faceClock, [this] { animationTick(); });
    }

    applyDesignSize();
}

bool KelvaroEditor::hasFaceArt() const
{
    // Both the cap0 art and the panel must be usable; other caps missing their art are simply
    // skipped in paintFace.
    return vk::usable (artKit.find ("cap0")) != nullptr && vk::usable (artKit.panel) != nullptr;
}

juce::Rectangle<float> KelvaroEditor::artRect (const char* name) const
{
    // The layout document's rectangle for the key in design pixels, or the compiled-in default; a
    // key neither knows gives an empty rectangle.
    return vk::layoutRect (artKit.manifests, name, kelvaroui::defaultLayoutRect (name));
}

juce::Rectangle<int> KelvaroEditor::hit (const char* name) const
{
    // The same key as an integer rectangle in component pixels, for placing child components.
    return scaledLayoutRect (name, kelvaroui::defaultLayoutRect (name));
}

juce::Rectangle<float> KelvaroEditor::designToFace (juce::Rectangle<float> r) const
{
    // With the face at (10, 20) and scale 2, the design rectangle (100, 50, 20, 10) becomes (210,
    // 120, 40, 20).
    const auto f = faceBounds();
    const auto s = faceScale();
    return { (float) f.getX() + r.getX() * s, (float) f.getY() + r.getY() * s, r.getWidth() * s, r.getHeight() * s };
}

float KelvaroEditor::pointerTargetDegrees() const
{
    const auto turns = artRect ("pointerTurns");
    // The x, y and width of "pointerTurns" are the pointer's degrees for BOTH, MID and SIDE,
    // defaulting to 0, 37.3 and 73.9.
    return kelvaroui::pointerHeading ({ turns.getX(), turns.getY(), turns.getWidth() }, selector.knob.getValue(), selector.knob.wobble());
}

void KelvaroEditor::repaintDesign (juce::Rectangle<float> region)
{
    repaint (designToFace (region).getSmallestIntegerContainer());
}

//==============================================================================
void KelvaroEditor::layoutFace (juce::Rectangle<int> content)
{
    if (hasFaceArt())
        layoutArt();
    else
        layoutFallback (content);
}

void KelvaroEditor::layoutArt()
{
    const auto s = faceScale();

    for (int i = 0; i < numBands; ++i)
    {
        auto& fader = *faders[(size_t) i];
        const auto travel = hit (indexed ("travel", i).toRawUTF8());
        // The slider insets its track by this thumb radius, so the value range spans the travel.
        const auto g = (int) std::min (maxThumbRadius, (float) travel.getWidth() * 0.5f);
        // The slider is grown by g above and below so its inset track spans exactly the travel
        // rectangle; the max calls keep sizes non-negative.
        fader.setBounds (travel.getX(), travel.getY() - g, std::max (travel.getWidth(), 0), std::max (travel.getHeight() + 2 * g, 0));
        fader.grabRadius = s * (artRect (indexed ("cap", i).toRawUTF8()).getHeight() * grabRadiusOfCapHeight);
    }

    const auto area = hit ("selectorHit");
    selector.setBounds (area);

    std::array<juce::Rectangle<int>, 3> words;
    for (size_t w = 0; w < words.size(); ++w)
    {
        const auto r = hit (wordKeys[w]);
        // Word rectangles are made relative to the selector, since setGeometry works in the
        // selector's own coordinates.
        words[w] = { r.getX() - area.getX() - wordHitMargin, r.getY() - area.getY() - wordHitMargin,
                     std::max (r.getWidth() + 2 * wordHitMargin, 0), std::max (r.getHeight() + 2 * wordHitMargin, 0) };
    }

    const auto knob = hit ("knob");
    selector.setGeometry (knob.translated (-area.getX(), -area.getY()), words);

    onButton.setBounds (hit ("onHit"));
    eject.setBounds (hit ("ejectButton"));
}

void KelvaroEditor::layoutFallback (juce::Rectangle<int> c)
{
    const auto s = faceScale();
    const auto R = [s] (float k) { return juce::roundToInt (s * k); };

    const auto columnWidth = std::min (c.getWidth(), R (plain::columnWidth));
    const juce::Rectangle<int> column (c.getRight() - columnWidth, c.getY(), columnWidth, c.getHeight());
    c.setWidth (c.getWidth() - columnWidth);

    // Each min keeps the lengths non-negative when the content is smaller than the scaled
    // constants.
    const auto h1 = c.getHeight() - std::min (c.getHeight(), R (plain::columnFoot));
    const auto strip = std::min (h1, R (plain::onStrip));
    const auto stripTop = c.getY() + h1 - strip;
    const auto onWidth = R (plain::onWidth), onHeight = R (plain::onHeight);
    onButton.setBounds (column.getX() + (columnWidth - onWidth) / 2, stripTop + (strip - onHeight) / 2, onWidth, onHeight);
    // For content of 520 by 416 at scale 1: a 140-pixel column, h1 = 416 − 44 = 372, the ON strip
    // 40 high starting 332 down, and the selector 170 high.
    selector.setBounds (column.getX(), c.getY(), columnWidth, std::min (h1 - strip, R (plain::selectorHeight)));

    c.setWidth (c.getWidth() - std::min (c.getWidth(), R (plain::columnGap)));

    const auto labelHeight = std::min (c.getHeight(), R (plain::labelHeight));
    const auto labelTop = c.getBottom() - labelHeight;
    const auto inset = R (plain::faderInset);
    const auto faderHeight = std::max (c.getHeight() - labelHeight - 2 * inset, 0);
    // Whatever the six columns leave over stays empty at the right.
    const auto q = c.getWidth() / numBands;

    for (int i = 0; i < numBands; ++i)
    {
        const auto x = c.getX() + i * q;
        labelAreas[(size_t) i] = { x, labelTop, q, labelHeight };
        faders[(size_t) i]->setBounds (x, c.getY() + inset, q, faderHeight);
    }
}

//==============================================================================
void KelvaroEditor::paint (juce::Graphics& g)
{
    // The base class paints first; everything below draws over it.
    vk::EditorBase::paint (g);

    if (hasFaceArt())
        paintFace (g);
    else
        paintFallback (g);
}

void KelvaroEditor::paintFallback (juce::Graphics& g)
{
    const auto s = faceScale();

    for (size_t i = 0; i < labelAreas.size(); ++i)
    {
        const auto a = labelAreas[i].toFloat();
        const auto wordHeight = std::min (a.getHeight(), a.getHeight() * plain::wordShare);

        g.setColour (vk::palette::text);
        g.setFont (vk::boldFont (plain::wordHeight * s));
        g.drawText (capWords[i], a.withHeight (wordHeight), juce::Justification::centredBottom, false);

        g.setColour (vk::palette::textDim);
        g.setFont (vk::plainFont (plain::frequencyHeight * s));
        g.drawText (frequencyLabel (bands[i].frequency), a.withTrimmedTop (wordHeight), juce::Justification::centredTop, false);
    }
}

void KelvaroEditor::paintFace (juce::Graphics& g)
{
    const auto P = artKit.pixelScale (g);
    const auto s = faceScale();
    const auto F = faceBounds().toFloat();
    const auto face = [this] (const char* key) { return designToFace (artRect (key)); };

    // Moved by (dx, dy) design pixels, at the opacity of the current colour.
    const auto drawShifted = [&] (const char* key, float dx, float dy)
    {
        if (const auto* set = vk::usable (artKit.find (key)))
            set->draw (g, face (key).translated (s * dx, s * dy), P, juce::RectanglePlacement::stretchToFit);
    };

    const auto drawTurned = [&] (const char* key, float radians, float alpha)
    {
        const auto* set = vk::usable (artKit.find (key));

        if (set == nullptr)
            return;

        const auto r = face (key);
        const juce::Graphics::ScopedSaveState turned (g);
        g.addTransform (juce::AffineTransform::rotation (radians, r.getCentreX(), r.getCentreY()));
        g.setOpacity (alpha);
        set->draw (g, r, P, juce::RectanglePlacement::stretchToFit);
    };

    const juce::Graphics::ScopedSaveState whole (g);
    g.reduceClipRegion (faceBounds());
    // The panel's painter may leave any fill behind; the art below starts opaque.
    g.setColour (juce::Colours::black);

    // Each reel turns by reelSeconds × its turns per second × two pi radians, negated.
    drawTurned ("reelLeft", -reels.reelSeconds * leftReelTurns * juce::MathConstants<float>::twoPi, 1.0f);
    drawTurned ("reelRight", -reels.reelSeconds * rightReelTurns * juce::MathConstants<float>::twoPi, 1.0f);

    const auto on = onButton.getToggleState();
    {
        const juce::Graphics::ScopedSaveState windowState (g);
        const auto w = face ("window");
        g.reduceClipRegion (w.getSmallestIntegerContainer());

        // While ON the phosphor brightens with glow, for example 0.55 + 0.45 × 0.5 = 0.775;
        // bypassed it stays at 0.22.
        const auto brightness = on ? litBrightness + glowBrightness * glow : bypassedBrightness;
        g.setColour (phosphor.withAlpha (brightness * zeroLineAlpha));
        g.drawHorizontalLine (juce::roundToInt (w.getY() + w.getHeight() * 0.5f), w.getX(), w.getRight());

        // The curve is held in design pixels, so scaling by s and moving by the face's origin puts
        // it in component pixels.
        auto shown = curve;
        shown.applyTransform (juce::AffineTransform::scale (s).translated (F.getX(), F.getY()));

        // A wide faint halo, a softer glow, then the bright trace.
        const struct
        {
            float width, alpha;
        } strokes[] { { 3.0f, 0.1f }, { 1.5f, 0.25f }, { 0.6f, 0.95f } };

        for (const auto& stroke : strokes)
        {
            g.setColour (phosphor.withAlpha (brightness * stroke.alpha));
            g.strokePath (shown, juce::PathStrokeType (stroke.width * s, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
    }

    // While no eject runs, elapsed is set far beyond every eject timing, so the tray and button
    // read as at rest.
    const auto elapsed = ejectActive ? (faceClock() - ejectStartMs) / 1000.0 : 1.0e9;

    if (ejectActive)
    {
        // The recess is filled first so the gap the shifted tray leaves behind shows dark rather
        // than the panel's own tray.
        if (const auto j = kelvaroui::ejectJudder (elapsed); j != 0.0f)
        {
            g.setColour (recess);
            g.fillRect (face ("cdTray"));
            const auto t = (float) elapsed;
            const auto jx = (t > 0.32f && t < 0.72f) ? trayJitter * std::sin (t * trayJitterRadiansPerSecond) : 0.0f;
            drawShifted ("cdTray", jx, trayTravel * j);
        }

        if (elapsed < kelvaroui::ejectPressedSeconds)
        {
            g.setColour (recess);
            g.fillRect (face ("ejectButton"));
            drawShifted ("ejectButton", 0.0f, pressedDepth);
        }
    }

    // While ON the button is drawn pressed into its recess and the lit lamp is drawn over the
    // panel.
    if (on)
    {
        g.setColour (recess);
        g.fillRect (face ("onButton"));
        drawShifted ("onButton", 0.0f, pressedDepth);
        drawShifted ("lampLit", 0.0f, 0.0f);
    }

    const auto stereo = selector.stereo;
    // Until stepPointer first places the pointer, the target angle itself is drawn.
    const auto angle = pointer.placed ? pointer.angle : pointerTargetDegrees();
    drawTurned ("pointer", juce::degreesToRadians (angle), stereo ? 1.0f : disabledAlpha);

    // In mono the pointer is drawn faint, and the knob and words are shaded by the black fill
    // below.
    if (! stereo)
    {
        // Left current on purpose: the caps below take the same dimming.
        g.setColour (juce::Colours::black.withAlpha (disabledAlpha));
        g.fillEllipse (face ("knob"));

        for (const auto* key : wordKeys)
            g.fillRect (kelvaroui::grown (face (key), wordShadeMargin, wordShadeMargin));
    }

    for (int i = 0; i < numBands; ++i)
    {
        const auto key = indexed ("cap", i);
        const auto* set = vk::usable (artKit.find (key));

        if (set == nullptr)
            continue;

        const auto travel = artRect (indexed ("travel", i).toRawUTF8());
        // Component y of the centre of the travel; the cap art is drawn moved by the distance from
        // here to the value's position.
        const auto centre = F.getY() + s * travel.getY() + s * travel.getHeight() * 0.5f;
        const auto& fader = *faders[(size_t) i];
        // Component y of the fader's current value; when it equals the travel centre the cap stays
        // at its authored place.
        const auto v = (float) fader.getY() + (float) fader.getPositionOfValue (fader.getValue());
        set->draw (g, face (key.toRawUTF8()).translated (0.0f, v - centre), P, juce::RectanglePlacement::stretchToFit);
    }
}

//==============================================================================
void KelvaroEditor::rebuildCurve()
{
    // The curve is built from the six fader values inside the window's design rectangle, and is
    // kept until the next fader change.
    std::array<double, numBands> gains {};

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = faders[i]->getValue();

    curve = kelvaroui::responseCurve (gains, artRect ("window"));
}

void KelvaroEditor::animationTick()
{
    const auto& p = processorRef;
    // The processor's transport and level values are read with relaxed loads; the face only draws
    // them.
    const auto clock = kelvaroui::playbackClock (p.positionValid.load (std::memory_order_relaxed),
                                                 p.transportSeconds.load (std::memory_order_relaxed),
                                                 p.samplesProcessed.load (std::memory_order_relaxed),
                                                 p.sampleRate.load (std::memory_order_relaxed));

    // Each step reports whether its state moved, and only then is its own region repainted.
    if (kelvaroui::stepReels (reels, clock))
        repaintDesign (kelvaroui::reelsRegion (artRect ("reelLeft"), artRect ("reelRight")));

    if (kelvaroui::stepGlow (glow, kelvaroui::glowTarget (p.outputLevel.load (std::memory_order_relaxed))))
        repaintDesign (kelvaroui::windowRegion (artRect ("window")));

    if (kelvaroui::stepPointer (pointer, pointerTargetDegrees()))
        repaintDesign (kelvaroui::pointerRegion (artRect ("pointer")));

    if (ejectActive)
    {
        // The eject ends once ejectSeconds have passed since its start.
        if ((faceClock() - ejectStartMs) / 1000.0 > kelvaroui::ejectSeconds)
            ejectActive = false;

        // Also in the tick that ends it, so the tray is left at rest.
        repaintDesign (kelvaroui::ejectRegion (artRect ("cdTray"), artRect ("ejectButton")));
    }
}

void KelvaroEditor::setClock (kelvaroui::FaceClock newClock)
{
    faceClock = std::move (newClock);
}

void KelvaroEditor::faderValueChanged (int index)
{
    // Without art each fader paints itself through its own repaint, so nothing more is needed.
    if (! hasFaceArt())
        return;

    rebuildCurve();
    // Margin of 12 design pixels around the fader for cap art larger than its bounds; at scale 1.5
    // it is 18 pixels.
    const auto g = juce::roundToInt (faderRepaintMargin * faceScale());
    const auto b = faders[(size_t) index]->getBounds();
    repaint (b.getX() - g, b.getY() - g, std::max (b.getWidth() + 2 * g, 0), std::max (b.getHeight() + 2 * g, 0));
    // The window is repainted too, because the curve was rebuilt from the new value.
    repaint (designToFace (artRect ("window")).getSmallestIntegerContainer());
}

void KelvaroEditor::stereoModeChanged()
{
    if (hasFaceArt())
        repaint (selector.getBounds());
}

void KelvaroEditor::bypassChanged()
{
    if (! hasFaceArt())
        return;

    repaint (onButton.getBounds());
    // The lamp stands above the button's hit area.
    repaintDesign (artRect ("lampLit"));
    repaintDesign (artRect ("window"));
}

void KelvaroEditor::ejectClicked()
{
    const auto now = faceClock();

    // A press within ejectLockMs of the last eject's start is ignored, so a running eject is never
    // restarted.
    if (now - ejectStartMs < kelvaroui::ejectLockMs)
        return;

    ejectStartMs = now;
    ejectActive = true;
}
