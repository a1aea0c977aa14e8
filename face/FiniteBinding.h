#pragma once

#include "processor/FiniteValue.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvaroui
{
/** What a control bound to a parameter shows for a value the parameter reports. The framework
    hands its listeners the value it was given, even one the parameter did not keep (a NaN from a
    host, put back to the last finite value); the control applies the parameters' own rule to it,
    in the parameter's range, so it shows what the parameter holds and the audio follows. */
inline double shownValue (const juce::RangedAudioParameter& parameter, double reported)
{
    const auto& range = parameter.getNormalisableRange();
    return finiteValue (reported, (double) parameter.convertFrom0to1 (parameter.getValue()), (double) range.start, (double) range.end);
}

/** Makes a slider bound to the parameter by an attachment show only shownValue. The attachment
    sets the slider through the range's snapping, so the range it gave the slider is given again
    with that one change. Call after the attachment is made; without a parameter there is none. */
inline void showFiniteValues (juce::Slider& slider, const juce::RangedAudioParameter* bound)
{
    if (bound == nullptr)
        return;

    const auto& parameter = *bound;
    const auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> finite { (double) range.start,
                                             (double) range.end,
                                             [range] (double, double, double v) { return (double) range.convertFrom0to1 ((float) v); },
                                             [range] (double, double, double v) { return (double) range.convertTo0to1 ((float) v); },
                                             [range, &parameter] (double, double, double v)
                                             { return (double) range.snapToLegalValue ((float) shownValue (parameter, v)); } };
    finite.interval = range.interval;
    finite.skew = range.skew;
    finite.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (finite);
}
} // namespace kelvaroui
