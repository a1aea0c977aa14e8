#pragma once

#include "Canvas.h"

namespace artgen
{
/** The materials of the stack. Every picture draws its metal, plastic and glass through these, so
    all parts agree on colour, grain and how they take the one light. */
namespace surface
{
    /** Horizontally brushed aluminium, its colour running from top to bottom between y0 and y1. */
    [[nodiscard]] Canvas::Shader brushed (const Canvas& canvas, juce::Colour top, juce::Colour bottom,
                                          float y0, float y1, float grain, std::uint32_t seed);

    /** Spun (concentrically turned) aluminium around centre: rings of grain and the two-lobed
        highlight that turned metal shows towards the light. */
    [[nodiscard]] Canvas::Shader spun (const Canvas& canvas, juce::Point<float> centre, float radius,
                                       juce::Colour base, float grain, std::uint32_t seed);

    /** A hole cut into the front: dark inside, its upper wall shading the inside and its lower lip
        catching the light. */
    void recess (Canvas& canvas, const juce::Path& hole, juce::Colour inside, float depth);

    /** A part standing proud of the front: its soft shadow on the surface below. */
    void castShadow (Canvas& canvas, const juce::Path& body, float height, float strength = 1.0f);

    /** Thin light along the upper edges of a raised body and dark along its lower edges. */
    void edgeLight (Canvas& canvas, const juce::Path& body, float width, float highlight, float shade);

    /** Lettering pressed into the surface (printed ink with a faint light lip below it). */
    void ink (Canvas& canvas, const juce::Path& lettering, juce::Colour colour, float lip = 0.0f);
} // namespace surface

/** The stack's colours. */
namespace colours
{
    inline const juce::Colour background { 0xff0a0908 };
    inline const juce::Colour blackTop { 0xff292826 };
    inline const juce::Colour blackBottom { 0xff1a1918 };
    inline const juce::Colour champagneTop { 0xffcfc1a3 };
    inline const juce::Colour champagneBottom { 0xffab9b7c };
    inline const juce::Colour silverTop { 0xffd2d1cc };
    inline const juce::Colour silverBottom { 0xff8e8d89 };
    inline const juce::Colour hole { 0xff070606 };
    inline const juce::Colour inkDark { 0xff26221d };
    inline const juce::Colour inkMuted { 0xff5e5548 };
    inline const juce::Colour inkAccent { 0xffa8481a };
    inline const juce::Colour inkLight { 0xffe9e1d2 };
    inline const juce::Colour inkLightMuted { 0xff8f887e };
    inline const juce::Colour accent { 0xffff7a3d };
    inline const juce::Colour phosphor { 0xff86ffa6 };
    inline const juce::Colour lampAmber { 0xffffb347 };
    inline const juce::Colour smokedGlass { 0x8c0d0d10 };
} // namespace colours
} // namespace artgen
