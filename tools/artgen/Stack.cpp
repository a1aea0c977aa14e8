/*
 * Paints the artwork for a three-unit hi-fi stack (tape deck, equaliser, CD player) onto a Canvas,
 * built from gradients, strokes and the surface and lettering helpers. `panel` draws the whole
 * static face, unit by unit from top to bottom. The other public functions (`cap`, `pointer`,
 * `reel`, `lampLit`, `onButtonLatched`, `ejectButtonPressed`, `cdTray`) each draw one part on its
 * own, in a state or position that the panel does not show. Positions of the moving and switchable
 * parts come from the face layout through `place`, so these separate pictures line up with the
 * panel. Most parts are built in the same order: cast shadow, then the body fill, then edge light
 * and ink. Each step paints over the one before, so reordering changes the look.
 */
#include "Stack.h"

#include "BandLettering.h"
#include "Lettering.h"
#include "Surfaces.h"

#include "face/FaceLayout.h"
#include "processor/Bands.h"

#include <cmath>
#include <string>

namespace artgen::stack
{
namespace
{
using juce::Colour;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// Unit offset from the light towards where shadows fall. Scaled copies of it offset inner shadows
// and highlights, so they land on the side away from the light.
const Point<float> towardsShadow { light::shadowDx, light::shadowDy };

// Looks up a named rectangle in the default face layout. Every part that another picture must line
// up with is positioned through this function rather than by fixed numbers.
Rectangle<float> place (const std::string& key)
{
    return kelvaroui::defaultLayoutRect (key.c_str());
}

// The three units of the stack. The tape deck's top lies above the face: the stack goes on.
const Rectangle<float> tapeUnit { 2.0f, -12.0f, 516.0f, 118.0f };
// The units are separated by 7-unit gaps. The tape deck ends at 106 and this unit starts at 113.
// This unit ends at 340 and the CD unit starts at 347.
const Rectangle<float> eqUnit { 2.0f, 113.0f, 516.0f, 227.0f };
const Rectangle<float> cdUnit { 2.0f, 347.0f, 516.0f, 66.0f };

// The cassette door and the glass in it.
const Rectangle<float> cassetteDoor { 238.0f, -12.0f, 181.0f, 70.0f };
// The glass is inset 6.5 on each side of the door (244.5 to 412.5 against 238 to 419). It stops at
// 51, while the door runs down to 58 to leave room for the finger notch.
const Rectangle<float> doorGlass { 244.5f, -12.0f, 168.0f, 63.0f };
// Shared by the hole cut in the cassette label and by the clipped window behind it, so the two
// always match.
const Rectangle<float> cassetteWindow { 267.0f, -6.0f, 123.0f, 31.0f };

// Pairs of a layout key and the word inked inside that key's box. `selector` iterates over them.
constexpr const char* selectorWords[][2] = { { "wordBoth", "BOTH" }, { "wordMid", "MID" }, { "wordSide", "SIDE" } };

// The pointer as painted turns to BOTH; its other positions are this many degrees further round.
constexpr float pointerArtDegrees = -37.3f;

// Angle is measured clockwise from straight up, because screen y grows downward. For example, 90
// degrees at radius 10 lands at centre + (10, 0), to the right, and 0 degrees lands at centre +
// (0, −10).
Point<float> polar (Point<float> centre, float radius, float degreesFromUp)
{
    const float a = juce::degreesToRadians (degreesFromUp);
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

// An open two-point path, used only for stroking.
Path line (Point<float> a, Point<float> b)
{
    Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    return p;
}

// A closed filled triangle path.
Path triangle (Point<float> a, Point<float> b, Point<float> c)
{
    Path p;
    p.addTriangle (a, b, c);
    return p;
}

// A linear gradient whose x is fixed at 0, so the colour changes only with y, from `y0` to `y1`.
juce::ColourGradient vertical (Colour top, Colour bottom, float y0, float y1)
{
    return { top, 0.0f, y0, bottom, 0.0f, y1, false };
}

// A sixth of the fader travel height. `faders` places ticks at −3 to +3 steps from the centre, so
// ±3 steps reach the travel's ends. For example, a travel 120 high gives a step of 20, and +3 dB
// sits 60 above the centre.
float travelStep (int band)
{
    return place ("travel" + std::to_string (band)).getHeight() / 6.0f;
}

//==============================================================================
// Shared parts

void unitFront (Canvas& c, Rectangle<float> r, Colour top, Colour bottom, float grain, std::uint32_t seed)
{
    // Shadow first, then the brushed body between the rectangle's top and bottom, then the edge
    // light over it.
    const auto body = roundedRect (r, 3.0f);
    surface::castShadow (c, body, 2.5f, 1.3f);
    c.shade (body, surface::brushed (c, top, bottom, r.getY(), r.getBottom(), grain, seed));
    surface::edgeLight (c, body, 1.2f, 0.26f, 0.55f);
}

// Brushed silver with a fixed grain of 0.07. The seed is passed on to `surface::brushed`, and
// callers hand each part its own seed.
void silverFace (Canvas& c, const Path& body, Rectangle<float> r, std::uint32_t seed)
{
    c.shade (body, surface::brushed (c, colours::silverTop, colours::silverBottom, r.getY(), r.getBottom(), 0.07f, seed));
    surface::edgeLight (c, body, 0.8f, 0.55f, 0.4f);
}

// A rectangular push button: silver or black, out or pressed in.
enum class Finish { silver, black };

// The face is the same pressed or not: pressing moves it down into its hole (the face draws it
// lower), where the rim shades its top edge instead of it casting a shadow.
void pushButton (Canvas& c, Rectangle<float> r, float corner, Finish finish, bool pressed, std::uint32_t seed)
{
    // The same rounded body is used for the shadow, the face and the inner shadow, so they
    // coincide exactly.
    const auto body = roundedRect (r, corner);

    if (! pressed)
        surface::castShadow (c, body, 1.1f);

    if (finish == Finish::silver)
    {
        silverFace (c, body, r, seed);
    }
    else
    {
        // The black finish uses a fixed dark gradient with a softer edge light instead of a
        // brushed surface.
        c.fill (body, vertical (Colour (0xff3b3936), Colour (0xff121110), r.getY(), r.getBottom()));
        surface::edgeLight (c, body, 0.8f, 0.4f, 0.5f);
    }

    // The inner shadow is offset straight down by 0.9, so the darkening gathers at the button's
    // top edge.
    if (pressed)
        c.innerShadow (body, juce::Colours::black.withAlpha (0.5f), 0.45f, { 0.0f, 0.9f });
}

// The recess is 1.1 larger all round, with a corner radius 1 larger, so a button drawn at the same
// rectangle sits inside a dark rim. Callers draw the hole before the button.
void buttonHole (Canvas& c, Rectangle<float> r, float corner)
{
    surface::recess (c, roundedRect (r.expanded (1.1f), corner + 1.0f), colours::hole, 1.4f);
}

// A knob's black knurled skirt with a turned aluminium top; returns the top's radius.
float knobBody (Canvas& c, Point<float> centre, float radius, float height, std::uint32_t seed)
{
    // The skirt is the full radius. The aluminium top is later drawn at 0.84 of the radius, and
    // `pointer` relies on that same fraction.
    const auto skirt = circle (centre, radius);
    surface::castShadow (c, skirt, height, 1.2f);
    c.fill (skirt, vertical (Colour (0xff3a3734), Colour (0xff0d0c0b), centre.y - radius, centre.y + radius));

    // Knurling: fine ridges that catch the light more on the side facing it.
    const int ridges = juce::roundToInt (radius * 2.2f);
    // Ridges run from 0.86 of the radius out to just inside the edge. Their count grows with size:
    // radius 13 gives roundToInt(28.6) = 29 ridges.
    const float inner = radius * 0.86f;

    for (int k = 0; k < ridges; ++k)
    {
        const float deg = 360.0f * (float) k / (float) ridges;
        // `atan2(−shadowDx, shadowDy)` is the direction towards the light in `polar`'s
        // clockwise-from-up angles. `facing` is therefore 1 for the ridge pointing at the light
        // and 0 for the one opposite, giving a highlight alpha between 0.03 and 0.15.
        const float facing = 0.5f + 0.5f * std::cos (juce::degreesToRadians (deg) - std::atan2 (-light::shadowDx, light::shadowDy));
        // Stroke width is proportional to the radius plus the canvas hairline, so ridges keep some
        // width on small knobs.
        c.stroke (line (polar (centre, inner, deg), polar (centre, radius - 0.5f, deg)), radius * 0.018f + c.hairline(),
                  juce::Colours::white.withAlpha (0.03f + 0.12f * facing), juce::PathStrokeType::butt);
        // A dark ridge sits half a ridge spacing further round, so light and dark lines alternate.
        c.stroke (line (polar (centre, inner, deg + 180.0f / (float) ridges), polar (centre, radius - 0.5f, deg + 180.0f / (float) ridges)),
                  radius * 0.018f + c.hairline(), juce::Colours::black.withAlpha (0.35f), juce::PathStrokeType::butt);
    }

    surface::edgeLight (c, skirt, 1.0f, 0.3f, 0.5f);

    // The chamfer between skirt and top, then the turned top, slightly dished.
    const float top = inner - radius * 0.02f;
    // The chamfer is a slightly larger disc drawn first. The top then covers all but a 0.9-wide
    // ring of it.
    c.fill (circle (centre, top + 0.9f), vertical (Colour (0xffeeece6), Colour (0xff4e4d49), centre.y - top, centre.y + top));
    const auto face = circle (centre, top);
    c.shade (face, surface::spun (c, centre, top, Colour (0xffc3c1bb), 0.07f, seed));
    // The inner shadow, offset towards the shadow side, darkens the rim nearest the light, which
    // reads as a dished face.
    c.innerShadow (face, juce::Colours::black.withAlpha (0.35f), top * 0.06f, towardsShadow * (top * 0.05f));
    c.fill (ring (centre, top * 0.09f, top * 0.06f), juce::Colours::black.withAlpha (0.15f));
    // Callers use the returned radius to place marks on the top; `tapeDeckRight` uses it for its
    // pointer line.
    return top;
}

// A round head with two crossing slot strokes, each 1.4 radii long.
void screwHead (Canvas& c, Point<float> centre, float radius)
{
    const auto head = circle (centre, radius);
    surface::castShadow (c, head, 0.3f);
    c.fill (head, vertical (Colour (0xff5a5856), Colour (0xff1f1e1d), centre.y - radius, centre.y + radius));
    c.stroke (line ({ centre.x - radius * 0.7f, centre.y }, { centre.x + radius * 0.7f, centre.y }), radius * 0.35f,
              juce::Colours::black.withAlpha (0.8f), juce::PathStrokeType::butt);
    c.stroke (line ({ centre.x, centre.y - radius * 0.7f }, { centre.x, centre.y + radius * 0.7f }), radius * 0.35f,
              juce::Colours::black.withAlpha (0.8f), juce::PathStrokeType::butt);
}

void lampBody (Canvas& c, Point<float> centre, bool lit)
{
    const auto bezel = circle (centre, 5.8f);

    if (lit)
    {
        juce::ColourGradient glow (colours::lampAmber.withAlpha (0.55f), centre.x, centre.y,
                                   colours::lampAmber.withAlpha (0.0f), centre.x + 11.1f, centre.y, true);
        // An extra stop at 0.45 holds alpha 0.22, so the glow fades gradually rather than linearly
        // from 0.55 to 0.
        glow.addColour (0.45, colours::lampAmber.withAlpha (0.22f));
        c.fill (circle (centre, 11.1f), glow);
    }
    else
    {
        surface::castShadow (c, bezel, 0.7f);
    }

    // The bezel is filled after the glow or shadow, so it stays crisp on top.
    c.fill (bezel, vertical (Colour (0xfff2f1ec), Colour (0xff575652), centre.y - 5.8f, centre.y + 5.8f));
    surface::edgeLight (c, bezel, 0.5f, 0.3f, 0.4f);
    c.fill (circle (centre, 4.45f), Colour (0xff0c0a08));

    const auto lens = circle (centre, 4.0f);

    if (lit)
    {
        juce::ColourGradient hot (Colour (0xfffff6dc), centre.x - 0.6f, centre.y - 0.6f, Colour (0xffd2601a), centre.x + 4.2f, centre.y, true);
        hot.addColour (0.45, Colour (0xffffc25a));
        c.fill (lens, hot);
    }
    else
    {
        juce::ColourGradient dark (Colour (0xff5a3414), centre.x + 0.8f, centre.y + 1.2f, Colour (0xff1a0d05), centre.x + 4.4f, centre.y, true);
        c.fill (lens, dark);
    }

    // The lens is a dome: a small window of the light at top left, a soft lip at the bottom.
    c.fill (circle ({ centre.x - 1.4f, centre.y - 1.6f }, 1.2f), juce::Colours::white.withAlpha (lit ? 0.55f : 0.45f));
    // The inner shadow is stronger on the unlit lens (0.5 against 0.18), because a lit lens is its
    // own light.
    c.innerShadow (lens, juce::Colours::black.withAlpha (lit ? 0.18f : 0.5f), 0.6f, towardsShadow * 0.8f);
}

//==============================================================================
// Tape deck

void transportSymbol (Canvas& c, int index, Point<float> m)
{
    // Triangles are 3.9 wide and 6 tall. A triangle drawn at x spans x to x + w.
    const auto ink = Colour (0xff232220);
    const float h = 3.0f;
    const float w = 3.9f;

    auto leftTriangle = [&] (float x) { c.fill (triangle ({ x, m.y }, { x + w, m.y - h }, { x + w, m.y + h }), ink); };
    auto rightTriangle = [&] (float x) { c.fill (triangle ({ x + w, m.y }, { x, m.y - h }, { x, m.y + h }), ink); };

    // 0 is a red dot, 1 two left-pointing triangles, 2 one right-pointing triangle, 3 two
    // right-pointing triangles, and 4 a square. Any other index, including 5, draws two bars.
    switch (index)
    {
        case 0:
            c.fill (circle (m, 2.4f), Colour (0xffb0261c));
            c.fill (circle ({ m.x - 0.7f, m.y - 0.8f }, 0.8f), juce::Colours::white.withAlpha (0.3f));
            break;
        // Placed at m.x − w and m.x, the pair spans m.x − w to m.x + w, centred on the key.
        case 1: leftTriangle (m.x - w); leftTriangle (m.x); break;
        // Starting at m.x − w/2 centres the single triangle on the key.
        case 2: rightTriangle (m.x - w * 0.5f); break;
        case 3: rightTriangle (m.x - w); rightTriangle (m.x); break;
        case 4: c.fill (roundedRect ({ m.x - 2.7f, m.y - 2.7f, 5.4f, 5.4f }, 0.3f), ink); break;
        default:
            c.fill (roundedRect ({ m.x - 2.6f, m.y - h, 1.8f, h * 2.0f }, 0.2f), ink);
            c.fill (roundedRect ({ m.x + 0.8f, m.y - h, 1.8f, h * 2.0f }, 0.2f), ink);
            break;
    }
}

void cassette (Canvas& c)
{
    // The dark fill is the backdrop behind the cassette inside the glass.
    c.fill (roundedRect (doorGlass, 2.0f), Colour (0xff0b0b0c));

    // The shell, its label with the window cut out, and the packs of tape behind the window.
    const Rectangle<float> shell { 246.0f, -30.0f, 165.0f, 78.0f };
    const auto shellPath = roundedRect (shell, 4.0f);
    c.fill (shellPath, vertical (Colour (0xff2b2a28), Colour (0xff1b1a19), shell.getY(), shell.getBottom()));
    surface::edgeLight (c, shellPath, 0.8f, 0.18f, 0.4f);

    auto label = roundedRect ({ 252.0f, -30.0f, 153.0f, 62.0f }, 2.0f);
    // Even-odd filling makes the window rectangle added next punch a hole in the label instead of
    // filling it.
    label.setUsingNonZeroWinding (false);
    label.addRoundedRectangle (cassetteWindow, 6.0f);
    // The brushing gradient spans −30 to 32, the label's own top and bottom.
    c.shade (label, surface::brushed (c, Colour (0xffdcd0b4), Colour (0xffcdbf9f), -30.0f, 32.0f, 0.025f, 91));
    c.stroke (line ({ 252.0f, 28.6f }, { 405.0f, 28.6f }), 0.9f, Colour (0xffd0622a), juce::PathStrokeType::butt);
    c.stroke (line ({ 252.0f, 30.4f }, { 405.0f, 30.4f }), 0.4f, Colour (0xffd0622a).withAlpha (0.7f), juce::PathStrokeType::butt);
    surface::ink (c, Lettering::outline ("A", 256.5f, 12.0f, { 7.0f, 1.1f, 2.6f, 1.0f }), Colour (0xff2c2722));
    surface::ink (c, Lettering::outline ("C60", 394.0f, 14.0f, { 3.2f, 0.5f, 2.4f, 1.0f }), Colour (0xff5b5246));

    const auto window = roundedRect (cassetteWindow, 6.0f);
    // The tape packs are drawn only inside the window, so they show through the label's cut-out.
    c.clipped (window, [&]
    {
        c.fill (window, Colour (0xff121213));

        auto pack = [&] (const char* key, float radius, std::uint32_t seed)
        {
            // Pack centres come from the reel layout keys, so the turning reels drawn by `reel`
            // sit on the packs' hubs.
            const auto centre = place (key).getCentre();
            c.shade (circle (centre, radius), surface::spun (c, centre, radius, Colour (0xff4a3527), 0.10f, seed));
            c.fill (ring (centre, radius, radius - 0.6f), juce::Colours::black.withAlpha (0.35f));
            // The black disc of radius 9.2 is the hub hole that the separately drawn reel fills.
            c.fill (circle (centre, 9.2f), Colour (0xff0b0b0b));
        };

        // The left pack is larger (radius 20 against 13.6), as more tape is wound on it.
        pack ("reelLeft", 20.0f, 5);
        pack ("reelRight", 13.6f, 6);
        // Drawn after the packs so the shadow darkens them too.
        c.innerShadow (window, juce::Colours::black.withAlpha (0.6f), 1.0f, towardsShadow * 1.2f);
    });
    // Outside the clip, a faint white stroke gives the window a lit edge.
    c.stroke (window, 0.6f, juce::Colours::white.withAlpha (0.10f));

    // The bottom edge of the shell with the head openings, and its screws.
    Path bay;
    // A trapezoid from y 48 up to 37.5 for the shell's lower edge.
    bay.startNewSubPath (291.0f, 48.0f);
    bay.lineTo (297.0f, 37.5f);
    bay.lineTo (360.0f, 37.5f);
    bay.lineTo (366.0f, 48.0f);
    bay.closeSubPath();
    c.fill (bay, Colour (0xff2f2e2c));
    surface::edgeLight (c, bay, 0.6f, 0.15f, 0.3f);

    for (const float x : { 301.0f, 313.0f, 326.0f, 339.0f, 351.0f })
        c.fill (roundedRect ({ x, 41.0f, x == 326.0f ? 5.0f : 4.0f, 3.6f }, 0.6f), Colour (0xff0c0c0c));

    screwHead (c, { 256.0f, 40.5f }, 1.7f);
    screwHead (c, { 401.0f, 40.5f }, 1.7f);
    screwHead (c, { 328.5f, 33.8f }, 1.4f);
}

// Also used by `reel`, so the separately drawn reels get the same tint as the cassette behind the
// door glass.
void smokedGlass (Canvas& c, const Path& glass)
{
    c.fill (glass, colours::smokedGlass);
}

void cassetteDoorPicture (Canvas& c)
{
    // The door's recess is 0.9 larger than the door.
    surface::recess (c, roundedRect (cassetteDoor.expanded (0.9f), 3.5f), colours::hole, 1.0f);

    const auto door = roundedRect (cassetteDoor, 3.0f);
    // The door begins at −12, the tape unit's top, so it runs off the upper edge with the unit.
    c.shade (door, surface::brushed (c, Colour (0xff232221), Colour (0xff161514), cassetteDoor.getY(),
                                     cassetteDoor.getBottom(), 0.02f, 41));
    surface::edgeLight (c, door, 1.0f, 0.22f, 0.5f);

    const auto glass = roundedRect (doorGlass, 2.0f);
    // Everything inside is clipped to the glass. The cassette is painted first, then the smoked
    // tint over it, then the glints and the inner shadow on top.
    c.clipped (glass, [&]
    {
        cassette (c);
        smokedGlass (c, glass);

        // Two glints of the lamp in the glass, kept clear of the reels that turn behind it.
        for (const float x : { 246.0f, 394.0f })
        {
            Path band;
            // Each glint slants from x+9..x+15 at the top to x..x+6 at y 52. Placing them at 246
            // and 394 keeps them near the glass's two ends.
            band.startNewSubPath (x + 9.0f, -12.0f);
            band.lineTo (x + 15.0f, -12.0f);
            band.lineTo (x + 6.0f, 52.0f);
            band.lineTo (x + 0.0f, 52.0f);
            band.closeSubPath();
            c.fill (band, juce::Colours::white.withAlpha (0.045f));
        }

        c.innerShadow (glass, juce::Colours::black.withAlpha (0.7f), 0.9f, towardsShadow * 1.4f);
    });

    // Finger notch in the door's lower frame.
    surface::recess (c, roundedRect ({ 317.5f, 53.2f, 22.0f, 2.6f }, 1.3f), Colour (0xff0e0e0e), 0.6f);
}

void transportKeys (Canvas& c)
{
    const float gap = 2.4f;
    // Six keys with five gaps fill the door's width: (181 − 12) / 6 ≈ 28.17 wide. The last key
    // ends at 238 + 5 × 30.57 + 28.17 ≈ 419, the door's right edge.
    const float keyWidth = (cassetteDoor.getWidth() - 5.0f * gap) / 6.0f;
    // The recess extends 1.5 beyond the keys on each side and runs from 61.8 to 82.2, around the
    // keys at 63 to 81.
    surface::recess (c, roundedRect ({ cassetteDoor.getX() - 1.5f, 61.8f, cassetteDoor.getWidth() + 3.0f, 20.4f }, 2.0f),
                     colours::hole, 1.2f);

    for (int i = 0; i < 6; ++i)
    {
        const Rectangle<float> key { cassetteDoor.getX() + (float) i * (keyWidth + gap), 63.0f, keyWidth, 18.0f };
        // Seeds 100 + i give the six keys different brushing.
        pushButton (c, key, 1.6f, Finish::silver, false, 100u + (std::uint32_t) i);
        transportSymbol (c, i, key.getCentre());
    }
}

void tapeDeckLeft (Canvas& c)
{
    surface::ink (c, Lettering::outline ("MARROWIND", 16.0f, 11.0f, { 6.2f, 0.85f, 3.4f, 1.05f }), colours::inkLight);
    surface::ink (c, Lettering::outline ("STEREO CASSETTE DECK", 16.2f, 21.6f, { 3.2f, 0.48f, 3.0f, 1.0f }), colours::inkLightMuted);

    // Counter: three number wheels behind a small window, with its reset button.
    const Rectangle<float> counter { 150.0f, 40.0f, 46.0f, 14.0f };
    surface::ink (c, Lettering::outline ("COUNTER", 150.2f, 33.6f, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);
    surface::recess (c, roundedRect (counter, 1.5f), colours::hole, 1.0f);

    for (int i = 0; i < 3; ++i)
    {
        // Wheels at x 158, 168.5 and 179, each 9 wide, so the last ends at 188, inside the
        // counter's 150 to 196.
        const Rectangle<float> wheel { 158.0f + 10.5f * (float) i, 41.4f, 9.0f, 11.2f };
        const auto face = roundedRect (wheel, 0.6f);
        // Dark at top and bottom with a lighter middle stop, so each wheel reads as a drum. Every
        // wheel shows 0.
        juce::ColourGradient drum (Colour (0xff050505), 0.0f, wheel.getY(), Colour (0xff050505), 0.0f, wheel.getBottom(), false);
        drum.addColour (0.5, Colour (0xff2c2b2a));
        c.fill (face, drum);
        surface::ink (c, Lettering::centred ("0", wheel.getCentre(), { 6.0f, 0.8f, 0.0f, 1.0f }), Colour (0xffe4ddd0));
    }

    // A faint highlight over the counter window's top 5 units, clipped to the window's rounded
    // shape.
    c.clipped (roundedRect (counter, 1.5f), [&]
    {
        c.fill (roundedRect ({ counter.getX(), counter.getY(), counter.getWidth(), 5.0f }, 1.0f), juce::Colours::white.withAlpha (0.05f));
    });

    const Point<float> reset { 204.5f, 47.0f };
    surface::ink (c, Lettering::centred ("RESET", { reset.x, 35.1f }, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);
    surface::recess (c, circle (reset, 4.0f), colours::hole, 0.8f);
    const auto resetButton = circle (reset, 3.1f);
    surface::castShadow (c, resetButton, 0.6f);
    c.shade (resetButton, surface::spun (c, reset, 3.1f, Colour (0xffb9b8b3), 0.06f, 17));
    surface::edgeLight (c, resetButton, 0.5f, 0.4f, 0.4f);

    // Power switch and its lamp: the stack is on.
    surface::ink (c, Lettering::outline ("POWER", 16.2f, 55.6f, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);
    buttonHole (c, { 16.0f, 62.0f, 30.0f, 18.0f }, 1.6f);
    // The power button is drawn pressed, with its hole behind it.
    pushButton (c, { 16.0f, 62.0f, 30.0f, 18.0f }, 1.6f, Finish::silver, true, 120);

    const Point<float> led { 53.5f, 71.0f };
    // A soft accent glow of radius 4.5 behind a small recessed LED of radius 1.5.
    c.fill (circle (led, 4.5f), juce::ColourGradient (colours::accent.withAlpha (0.35f), led.x, led.y,
                                                      colours::accent.withAlpha (0.0f), led.x + 4.5f, led.y, true));
    surface::recess (c, circle (led, 1.9f), colours::hole, 0.4f);
    c.fill (circle (led, 1.5f), juce::ColourGradient (Colour (0xffffe0c8), led.x - 0.3f, led.y - 0.3f,
                                                      Colour (0xffe0501c), led.x + 1.6f, led.y, true));

    // Tape type lamps, dark but for the one in use.
    surface::ink (c, Lettering::outline ("TAPE", 76.0f, 55.6f, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);
    const char* types[] = { "I", "II", "IV" };

    for (int i = 0; i < 3; ++i)
    {
        const Point<float> dot { 79.0f + 14.0f * (float) i, 66.0f };
        surface::recess (c, circle (dot, 1.5f), colours::hole, 0.4f);
        // Only index 1, the middle lamp, is lit green.
        c.fill (circle (dot, 1.1f), i == 1 ? Colour (0xff7ed07e) : Colour (0xff1d2a1d));
        surface::ink (c, Lettering::centred (types[i], { dot.x, 73.5f }, { 3.0f, 0.45f, 2.4f, 1.0f }), colours::inkLightMuted);
    }

    // Noise reduction and monitor switches: small levers in slots.
    auto lever = [&] (Point<float> at, const char* label, bool up)
    {
        // The label sits at a fixed height above the slot, whatever the lever's position.
        surface::ink (c, Lettering::centred (label, { at.x, 55.6f + 1.5f }, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);
        surface::recess (c, roundedRect ({ at.x - 2.2f, at.y - 7.0f, 4.4f, 14.0f }, 2.0f), colours::hole, 1.0f);
        // The slot runs from at.y − 7 to at.y + 7. An up tab fills at.y − 6.2 to −0.2, and a down
        // tab fills +0.2 to +6.2.
        const Rectangle<float> tab { at.x - 1.6f, up ? at.y - 6.2f : at.y + 0.2f, 3.2f, 6.0f };
        pushButton (c, tab, 1.0f, Finish::silver, false, 130);
    };

    lever ({ 141.0f, 71.0f }, "NR", true);
    lever ({ 165.0f, 71.0f }, "MPX", false);
    lever ({ 189.0f, 71.0f }, "MON", true);
}

void tapeDeckRight (Canvas& c)
{
    const Point<float> knob { 470.0f, 43.0f };
    surface::ink (c, Lettering::centred ("REC LEVEL", { knob.x, 20.5f }, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);

    for (int k = 0; k <= 10; ++k)
    {
        // Eleven scale dots from −135 to +135 degrees in 27-degree steps. k = 0, 5 and 10 (−135, 0
        // and +135) are larger. All sit at 17.2, outside the skirt of radius 13.
        const float deg = -135.0f + 27.0f * (float) k;
        c.fill (circle (polar (knob, 17.2f, deg), k % 5 == 0 ? 0.65f : 0.42f), colours::inkLightMuted);
    }

    const float top = knobBody (c, knob, 13.0f, 1.6f, 61);
    // The pointer line runs at 42 degrees, from 0.3 of the returned top radius to 1.2 inside its
    // edge. For radius 13 the top radius is 10.92.
    const auto tip = polar (knob, top - 1.2f, 42.0f);
    c.stroke (line (polar (knob, top * 0.3f, 42.0f), tip), 1.2f, Colour (0xff2a2826));

    const Point<float> jack { 470.0f, 86.0f };
    surface::ink (c, Lettering::rightAligned ("PHONES", 461.0f, 84.5f, { 3.0f, 0.5f, 2.8f, 1.0f }), colours::inkLightMuted);
    surface::castShadow (c, circle (jack, 5.4f), 0.6f);
    c.fill (circle (jack, 5.4f), vertical (Colour (0xfff0efea), Colour (0xff54534f), jack.y - 5.4f, jack.y + 5.4f));
    // The inner ring's gradient runs dark to light, the reverse of the outer ring, so it reads as
    // a bevel sloping inward.
    c.fill (circle (jack, 4.1f), vertical (Colour (0xff3c3b39), Colour (0xffb9b8b3), jack.y - 4.1f, jack.y + 4.1f));
    surface::recess (c, circle (jack, 2.5f), Colour (0xff030303), 1.2f);
}

void tapeDeck (Canvas& c)
{
    // The three parts are drawn in order: body, door, keys, then the left and right controls over
    // the brushed front.
    unitFront (c, tapeUnit, colours::blackTop, colours::blackBottom, 0.05f, 11);
    cassetteDoorPicture (c);
    transportKeys (c);
    tapeDeckLeft (c);
    tapeDeckRight (c);
}

//==============================================================================
// Equaliser

void window (Canvas& c)
{
    const auto w = place ("window");
    // The recess is 2.6 larger than the glass, leaving a dark bezel.
    surface::recess (c, roundedRect (w.expanded (2.6f), 3.0f), Colour (0xff111110), 1.0f);

    const auto glass = roundedRect (w, 1.2f);
    c.fill (glass, vertical (Colour (0xff07110b), Colour (0xff020604), w.getY(), w.getBottom()));

    const float x0 = w.getX() + 3.0f;
    const float span = w.getWidth() - 6.0f;
    // A log scale from 20 Hz to 20 kHz over three decades, inset 3 at each side. For example, 20
    // Hz maps to x0, 200 Hz to x0 + span/3, and 20 kHz to x0 + span.
    auto xOf = [&] (float hz) { return x0 + span * std::log10 (hz / 20.0f) / 3.0f; };

    c.clipped (glass, [&]
    {
        for (const float hz : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
        {
            // Decade lines at 100, 1k and 10k are drawn brighter than the lines in between.
            const bool decade = hz == 100.0f || hz == 1000.0f || hz == 10000.0f;
            // The line width never falls below 0.4 or the canvas hairline.
            c.stroke (line ({ xOf (hz), w.getY() }, { xOf (hz), w.getBottom() }), juce::jmax (0.4f, c.hairline()),
                      colours::phosphor.withAlpha (decade ? 0.13f : 0.06f), juce::PathStrokeType::butt);
        }

        const float h = w.getHeight() - 6.0f;
        const float mid = w.getY() + 3.0f + h * 0.5f;

        // Dashed guides at a quarter of the inner height above and below the middle: 1.2-long
        // dashes every 3 units.
        for (const float y : { mid - h * 0.25f, mid + h * 0.25f })
            for (float x = x0; x < x0 + span; x += 3.0f)
                c.stroke (line ({ x, y }, { x + 1.2f, y }), juce::jmax (0.35f, c.hairline()),
                          colours::phosphor.withAlpha (0.07f), juce::PathStrokeType::butt);

        c.innerShadow (glass, juce::Colours::black.withAlpha (0.8f), 1.0f, towardsShadow * 1.6f);
        // A glare gradient over the top 42% of the glass, fading from alpha 0.075 to 0.
        c.fill (roundedRect ({ w.getX(), w.getY(), w.getWidth(), w.getHeight() * 0.42f }, 1.2f),
                juce::ColourGradient (juce::Colours::white.withAlpha (0.075f), 0.0f, w.getY(),
                                      juce::Colours::white.withAlpha (0.0f), 0.0f, w.getY() + w.getHeight() * 0.42f, false));
    });

    const TextStyle scale { 3.2f, 0.48f, 2.4f, 1.0f };
    const std::pair<float, const char*> marks[] = {
        { 20.0f, "20" }, { 50.0f, "50" }, { 100.0f, "100" }, { 200.0f, "200" }, { 500.0f, "500" },
        { 1000.0f, "1K" }, { 2000.0f, "2K" }, { 5000.0f, "5K" }, { 10000.0f, "10K" }, { 20000.0f, "20K" },
    };

    for (const auto& [hz, text] : marks)
    {
        float x = xOf (hz);
        const float half = Lettering::width (text, scale) * 0.5f;
        // Clamping keeps each label fully inside the window's width. This moves the 20 and 20K
        // labels inward, since their ticks sit at the very ends.
        x = juce::jlimit (w.getX() + half, w.getRight() - half, x);
        surface::ink (c, Lettering::centred (text, { x, w.getBottom() + 6.2f }, scale), colours::inkMuted, 0.3f);
    }
}

void nameplate (Canvas& c)
{
    // Three lines of lettering stacked at the unit's top left: name, model and description.
    surface::ink (c, Lettering::outline ("KELVARO", 14.0f, 135.4f, { 9.8f, 1.3f, 2.0f, 1.08f }), colours::inkDark, 0.45f);
    surface::ink (c, Lettering::outline ("VLB-350", 14.3f, 150.6f, { 5.6f, 0.85f, 2.6f, 1.05f }), colours::inkAccent, 0.35f);
    surface::ink (c, Lettering::outline ("MASTER BUS EQUALISER", 14.4f, 161.3f, { 3.0f, 0.43f, 2.5f, 1.0f }), colours::inkMuted, 0.3f);
}

void faders (Canvas& c)
{
    for (int band = 0; band < numBands; ++band)
    {
        const auto t = place ("travel" + std::to_string (band));
        const float cx = t.getCentreX();
        const float cy = t.getCentreY();
        const float step = travelStep (band);

        // The slot extends 8 past the travel at each end, so a cap at either end still sits over
        // the slot.
        surface::recess (c, roundedRect ({ cx - 1.7f, t.getY() - 8.0f, 3.4f, t.getHeight() + 16.0f }, 1.7f),
                         Colour (0xff050505), 1.3f);

        for (int db = -3; db <= 3; ++db)
        {
            // Positive dB moves upward, since y grows downward.
            const float y = cy - (float) db * step;
            // Majors are −3, 0 and +3. The 0 tick is also the longest (5.4) and drawn in the
            // accent colour.
            const bool major = db % 3 == 0;
            const float length = db == 0 ? 5.4f : (major ? 4.2f : 2.6f);
            const auto colour = db == 0 ? colours::inkAccent : colours::inkDark.withAlpha (0.85f);
            const float width = major ? 0.75f : 0.55f;

            for (const float side : { -1.0f, 1.0f })
            {
                // Ticks are mirrored 13.8 either side of the slot and extend outward by their
                // length.
                const float x = cx + side * 13.8f;
                surface::ink (c, [&]
                {
                    Path tick;
                    // The stroke is turned into a filled outline because `surface::ink` takes a
                    // path and fills it.
                    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
                        .createStrokedPath (tick, line ({ x, y }, { x + side * length, y }));
                    return tick;
                }(), colour, 0.3f);
            }
        }

        const auto& facts = bands[(size_t) band];
        // The band's name is upper-cased before it is laid out with its frequency label.
        const auto lettering = bandLettering (band, juce::String (facts.name).toUpperCase().toStdString(), frequencyLabel (facts.frequency));
        surface::ink (c, lettering.word, colours::inkDark, 0.4f);
        surface::ink (c, lettering.frequency, colours::inkMuted, 0.3f);
    }

    // The decibel scale at both ends of the row.
    const TextStyle scale { 3.4f, 0.5f, 2.2f, 1.0f };
    const auto first = place ("travel0");
    const auto last = place ("travel5");

    // Labels for +3, 0 and −3 at the heights of the major ticks on the first and last travels.
    // They are right-aligned 20.5 left of the first travel and left-aligned 20.5 right of the
    // last.
    for (const int db : { 3, 0, -3 })
    {
        const std::string text = db > 0 ? "+3" : (db < 0 ? "-3" : "0");
        // Each figure is moved up by half the style's cap height relative to its tick's y.
        const float y0 = first.getCentreY() - (float) db * travelStep (0) - scale.capHeight * 0.5f;
        const float y5 = last.getCentreY() - (float) db * travelStep (5) - scale.capHeight * 0.5f;
        surface::ink (c, Lettering::rightAligned (text, first.getCentreX() - 20.5f, y0, scale), colours::inkDark, 0.3f);
        surface::ink (c, Lettering::outline (text, last.getCentreX() + 20.5f, y5, scale), colours::inkDark, 0.3f);
    }

    surface::ink (c, Lettering::rightAligned ("dB", first.getCentreX() - 20.5f, first.getY() - 12.0f, scale), colours::inkMuted, 0.3f);
    surface::ink (c, Lettering::outline ("dB", last.getCentreX() + 20.5f, last.getY() - 12.0f, scale), colours::inkMuted, 0.3f);
}

void selector (Canvas& c)
{
    const auto k = place ("knob");
    const auto centre = k.getCentre();
    const float radius = k.getWidth() * 0.5f;
    // Not used as a rectangle: its x, y and width are three angle offsets from
    // `pointerArtDegrees`, one per selector position.
    const auto turns = place ("pointerTurns");

    surface::ink (c, Lettering::centred ("STEREO", { centre.x, 141.0f }, { 3.3f, 0.48f, 2.8f, 1.0f }), colours::inkMuted, 0.3f);

    for (const auto& [key, word] : selectorWords)
    {
        const auto box = place (key);
        // Each word is shrunk, if needed, to fit its box narrowed by 0.8 on each side.
        const auto style = Lettering::fitted (word, box.reduced (0.8f, 0.0f), { 5.6f, 0.78f, 2.2f, 1.0f }, 0.82f);
        surface::ink (c, Lettering::centred (word, box.getCentre(), style), colours::inkDark, 0.4f);
    }

    for (const float turn : { turns.getX(), turns.getY(), turns.getWidth() })
    {
        const float deg = pointerArtDegrees + turn;
        Path tick;
        juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (tick, line (polar (centre, radius + 3.0f, deg), polar (centre, radius + 6.4f, deg)));
        surface::ink (c, tick, colours::inkAccent, 0.3f);
    }

    // The knob is drawn last, over the panel under it. Its height of 4.0 gives it a deeper shadow
    // than the tape deck's knob.
    knobBody (c, centre, radius, 4.0f, 71);
}

void lampAndButton (Canvas& c)
{
    // The panel shows the lamp unlit. `lampLit` draws the lit version at the same layout centre.
    lampBody (c, place ("lampLit").getCentre(), false);

    const auto on = place ("onButton");
    // The ON button is drawn out here. `onButtonLatched` draws the pressed face over this same
    // hole.
    buttonHole (c, on, 2.2f);
    pushButton (c, on, 2.2f, Finish::black, false, 140);
    surface::ink (c, Lettering::centred ("ON", on.getCentre(), { 5.2f, 0.85f, 2.6f, 1.05f }), colours::inkLight);
}

void equaliser (Canvas& c)
{
    // Same order as the tape deck: body, then the parts drawn over the champagne front.
    unitFront (c, eqUnit, colours::champagneTop, colours::champagneBottom, 0.045f, 23);
    window (c);
    nameplate (c);
    faders (c);
    selector (c);
    lampAndButton (c);
}

//==============================================================================
// CD player

void trayFront (Canvas& c)
{
    const auto r = place ("cdTray");
    const auto body = roundedRect (r, 1.2f);
    // Stops at 0.18 and 0.6 dip darker after a lighter top, so the tray front looks glossy rather
    // than evenly shaded.
    juce::ColourGradient gloss (Colour (0xff343436), 0.0f, r.getY(), Colour (0xff1a1a1b), 0.0f, r.getBottom(), false);
    gloss.addColour (0.18, Colour (0xff1e1e20));
    gloss.addColour (0.6, Colour (0xff0f0f10));
    c.fill (body, gloss);
    // A thin highlight 0.6 below the tray's top edge, inset 1.5 at each side.
    c.fill (roundedRect ({ r.getX() + 1.5f, r.getY() + 0.6f, r.getWidth() - 3.0f, 0.8f }, 0.4f), juce::Colours::white.withAlpha (0.16f));
    surface::edgeLight (c, body, 0.7f, 0.18f, 0.5f);

    // A sliver of the disc's edge under the tray lip.
    c.fill (roundedRect ({ r.getX() + 4.0f, r.getBottom() - 3.2f, r.getWidth() - 8.0f, 1.0f }, 0.5f), juce::Colours::white.withAlpha (0.05f));
    surface::ink (c, Lettering::centred ("DIGITAL AUDIO", r.getCentre(), { 2.8f, 0.42f, 3.4f, 1.0f }), Colour (0xff8c877f));
}

void ejectButtonFace (Canvas& c, bool pressed)
{
    // Shared by the panel (out) and `ejectButtonPressed` (pressed), so both faces carry the same
    // triangle-and-bar symbol.
    const auto r = place ("ejectButton");
    pushButton (c, r, 2.6f, Finish::silver, pressed, 150);

    const auto m = r.getCentre();
    const auto ink = Colour (0xff2a2928);
    const auto tri = triangle ({ m.x, m.y - 5.4f }, { m.x + 5.2f, m.y + 0.6f }, { m.x - 5.2f, m.y + 0.6f });
    const auto bar = roundedRect ({ m.x - 5.2f, m.y + 2.4f, 10.4f, 1.8f }, 0.3f);
    surface::ink (c, tri, ink, 0.35f);
    surface::ink (c, bar, ink, 0.35f);
}

void cdPlayer (Canvas& c)
{
    unitFront (c, cdUnit, colours::blackTop, colours::blackBottom, 0.05f, 31);

    // The badge sits in a shallow seat; the kit draws the badge itself.
    const auto logo = juce::Rectangle<float> (6.0f, 366.0f, 44.0f, 44.0f);
    // A seat of radius 21.6 centred in the 44-square badge area.
    surface::recess (c, circle (logo.getCentre(), 21.6f), Colour (0xff131211), 0.8f);

    const auto tray = place ("cdTray");
    surface::ink (c, Lettering::outline ("COMPACT DISC PLAYER", tray.getX(), 357.0f, { 3.3f, 0.48f, 3.0f, 1.0f }), colours::inkLight);
    surface::ink (c, Lettering::rightAligned ("1-BIT  8X OVERSAMPLING", tray.getRight(), 357.0f, { 3.0f, 0.42f, 2.8f, 1.0f }),
                  colours::inkLightMuted);

    // The panel draws the tray's recess and then its face. `cdTray` repeats only the face.
    surface::recess (c, roundedRect (tray.expanded (0.9f), 1.8f), colours::hole, 1.2f);
    trayFront (c);

    const auto eject = place ("ejectButton");
    surface::ink (c, Lettering::centred ("OPEN/CLOSE", { eject.getCentreX(), 371.0f }, { 2.8f, 0.42f, 2.6f, 1.0f }),
                  colours::inkLightMuted);
    buttonHole (c, eject, 2.6f);
    // The eject button is drawn with its hole behind it and its face out.
    ejectButtonFace (c, false);

    // Play and stop, small round keys between the badge and the tray.
    const Point<float> keys[] = { { 69.0f, 390.2f }, { 94.0f, 390.2f } };

    for (int i = 0; i < 2; ++i)
    {
        const auto m = keys[i];
        surface::recess (c, circle (m, 7.0f), colours::hole, 1.0f);
        const auto key = circle (m, 6.0f);
        surface::castShadow (c, key, 0.9f);
        c.shade (key, surface::spun (c, m, 6.0f, Colour (0xffbcbbb5), 0.06f, 160u + (std::uint32_t) i));
        surface::edgeLight (c, key, 0.6f, 0.4f, 0.4f);

        const auto ink = Colour (0xff2a2928);

        // The first key gets a triangle with two bars; the second gets a square.
        if (i == 0)
        {
            surface::ink (c, triangle ({ m.x - 2.6f, m.y - 2.2f }, { m.x + 0.4f, m.y }, { m.x - 2.6f, m.y + 2.2f }), ink, 0.3f);
            surface::ink (c, roundedRect ({ m.x + 0.9f, m.y - 2.2f, 0.9f, 4.4f }, 0.2f), ink, 0.3f);
            surface::ink (c, roundedRect ({ m.x + 2.3f, m.y - 2.2f, 0.9f, 4.4f }, 0.2f), ink, 0.3f);
        }
        else
        {
            surface::ink (c, roundedRect ({ m.x - 2.0f, m.y - 2.0f, 4.0f, 4.0f }, 0.3f), ink, 0.3f);
        }
    }
}

} // namespace

//==============================================================================

void panel (Canvas& c)
{
    // The background fill covers the whole canvas before the units are drawn from top to bottom.
    c.fillAll (colours::background);
    tapeDeck (c);
    equaliser (c);
    cdPlayer (c);
}

void cap (Canvas& c, int band)
{
    const auto t = place ("travel" + std::to_string (band));
    // A 23 × 25 cap centred on the band's travel centre, which is the 0 dB position.
    const Rectangle<float> r { t.getCentreX() - 11.5f, t.getCentreY() - 12.5f, 23.0f, 25.0f };
    const auto body = roundedRect (r, 2.4f);
    const float cy = r.getCentreY();

    surface::castShadow (c, body, 2.4f, 1.3f);

    // A moulded cap: its upper half slopes up towards the light, its lower half away from it.
    juce::ColourGradient moulding (Colour (0xff55524e), 0.0f, r.getY(), Colour (0xff0c0b0b), 0.0f, r.getBottom(), false);
    // Close stops at 0.46 and 0.54 make a quick change at the middle, where the two slopes meet.
    moulding.addColour (0.46, Colour (0xff24221f));
    moulding.addColour (0.54, Colour (0xff151413));
    moulding.addColour (0.85, Colour (0xff1d1c1a));
    c.fill (body, moulding);

    // Grip ridges above and below the index line.
    for (const float dy : { -9.5f, -7.0f, -4.5f, 4.5f, 7.0f, 9.5f })
    {
        const float y = cy + dy;
        c.stroke (line ({ r.getX() + 1.6f, y - 0.35f }, { r.getRight() - 1.6f, y - 0.35f }), 0.45f,
                  juce::Colours::white.withAlpha (dy < 0.0f ? 0.14f : 0.06f), juce::PathStrokeType::butt);
        c.stroke (line ({ r.getX() + 1.6f, y + 0.25f }, { r.getRight() - 1.6f, y + 0.25f }), 0.45f,
                  juce::Colours::black.withAlpha (0.45f), juce::PathStrokeType::butt);
    }

    surface::edgeLight (c, body, 0.9f, 0.35f, 0.6f);

    const auto index = roundedRect ({ r.getX() + 1.2f, cy - 0.7f, r.getWidth() - 2.4f, 1.4f }, 0.3f);
    c.fill (index, Colour (0xfff3ebdc));
    c.stroke (line ({ r.getX() + 1.4f, cy + 0.95f }, { r.getRight() - 1.4f, cy + 0.95f }), 0.35f,
              juce::Colours::black.withAlpha (0.5f), juce::PathStrokeType::butt);
}

void pointer (Canvas& c)
{
    // The centre comes from the pointer rectangle, but the radius comes from the knob's width.
    const auto area = place ("pointer");
    const auto centre = area.getCentre();
    const float radius = place ("knob").getWidth() * 0.5f;
    // 0.84 matches the top radius that `knobBody` gives the selector knob, so the groove ends
    // inside the turned top.
    const float top = radius * 0.84f;

    // An engraved line filled with paint on the turned top, and a white mark on the skirt.
    const auto groove = line (polar (centre, top * 0.26f, pointerArtDegrees), polar (centre, top - 3.2f, pointerArtDegrees));
    // Three strokes, each narrower than the last: a dark 2.9 edge, 2.0 of paint, then a 0.6
    // highlight moved up-left by (−0.25, −0.35), towards the light.
    c.stroke (groove, 2.9f, Colour (0xff1a1816).withAlpha (0.85f));
    c.stroke (groove, 2.0f, Colour (0xffff7a3d));
    auto lit = groove;
    lit.applyTransform (juce::AffineTransform::translation (-0.25f, -0.35f));
    c.stroke (lit, 0.6f, Colour (0xffffc4a0).withAlpha (0.7f));

    // The skirt mark runs from 0.88 of the radius to 0.9 inside the edge, outside the top's 0.84.
    const auto mark = line (polar (centre, radius * 0.88f, pointerArtDegrees), polar (centre, radius - 0.9f, pointerArtDegrees));
    c.stroke (mark, 2.0f, juce::Colours::black.withAlpha (0.5f));
    c.stroke (mark, 1.4f, Colour (0xfff3ebdc));
}

void reel (Canvas& c, bool left)
{
    const auto area = place (left ? "reelLeft" : "reelRight");
    const auto m = area.getCentre();
    // 0.1 smaller than half the layout width.
    const float r = area.getWidth() * 0.5f - 0.1f;

    // A white spool hub; only light that falls evenly all round, since the picture turns.
    const auto flange = circle (m, r);
    // The gradient is centred on the hub, so it does not change as the picture turns.
    c.fill (flange, juce::ColourGradient (Colour (0xffe9e5db), m.x, m.y, Colour (0xffa9a498), m.x + r, m.y, true));
    c.fill (ring (m, r, r - 0.7f), juce::Colours::black.withAlpha (0.25f));

    // Three dark holes at 60, 180 and 300 degrees, 0.76 of the radius out.
    for (int k = 0; k < 3; ++k)
        c.fill (circle (polar (m, r * 0.76f, 60.0f + 120.0f * (float) k), r * 0.1f), Colour (0xff141414));

    c.fill (circle (m, r * 0.56f), Colour (0xff111111));

    // The drive teeth, which show the turning best, and the deck's spindle in the middle.
    for (int k = 0; k < 6; ++k)
    {
        const float deg = 60.0f * (float) k;
        c.stroke (line (polar (m, r * 0.58f, deg), polar (m, r * 0.36f, deg)), r * 0.16f, Colour (0xffd7d3c9),
                  juce::PathStrokeType::butt);
    }

    c.fill (circle (m, r * 0.24f), Colour (0xff4a4947));

    // Three spokes on the spindle at 0, 120 and 240 degrees.
    for (int k = 0; k < 3; ++k)
        c.stroke (line (m, polar (m, r * 0.3f, 120.0f * (float) k)), r * 0.07f, Colour (0xff6e6d6a), juce::PathStrokeType::butt);

    smokedGlass (c, flange);
}

void lampLit (Canvas& c)
{
    // Drawn at the same centre as the unlit lamp in the panel.
    lampBody (c, place ("lampLit").getCentre(), true);
}

void onButtonLatched (Canvas& c)
{
    const auto on = place ("onButton");
    // Only the pressed face and its word are drawn; the hole behind it is the one the panel draws.
    pushButton (c, on, 2.2f, Finish::black, true, 140);
    surface::ink (c, Lettering::centred ("ON", on.getCentre(), { 5.2f, 0.85f, 2.6f, 1.05f }), colours::inkLight);
}

void ejectButtonPressed (Canvas& c)
{
    ejectButtonFace (c, true);
}

void cdTray (Canvas& c)
{
    // The tray face alone, without the recess the panel puts behind it.
    trayFront (c);
}
} // namespace artgen::stack
