/*
 * Defines the kit's shared colours as packed ARGB constants, and two helpers that build the
 * framework's default typeface at a given height, plain or bold.
 */
#include "kit/Palette.h"

namespace vk
{
namespace palette
{
    const juce::Colour background { 0xff1f1d1b };
    const juce::Colour panel { 0xff2a2724 };
    const juce::Colour outline { 0xff4a453f };
    const juce::Colour text { 0xfff2e9dc };
    const juce::Colour textDim { 0xff9a918a };
    const juce::Colour accent { 0xffff7a3d };
    const juce::Colour accentDim { 0xff8a4a2a };
    const juce::Colour good { 0xff7ed07e };
    const juce::Colour warning { 0xffffc857 };
} // namespace palette

juce::Font plainFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}
} // namespace vk
