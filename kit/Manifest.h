#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace vk
{
/** Parses size bytes of JSON and appends the result when it is an object; anything else is dropped. */
void addManifest (std::vector<juce::var>& manifests, const char* data, int size);

/** The value at a dotted key path ("layout.window"), the last manifest that has one winning;
    void when none has. A member holding JSON null counts as absent. */
[[nodiscard]] juce::var manifestValue (const std::vector<juce::var>& manifests, const juce::String& path);

/** "layout." + name as [x, y, w, h] in design pixels, or the fallback. */
[[nodiscard]] juce::Rectangle<float> layoutRect (const std::vector<juce::var>& manifests,
                                                 const juce::String& name,
                                                 juce::Rectangle<float> fallback);
[[nodiscard]] bool hasLayoutRect (const std::vector<juce::var>& manifests, const juce::String& name);

/** "frames." + name, at least 1; the fallback unchanged when absent. */
[[nodiscard]] int frameCount (const std::vector<juce::var>& manifests, const juce::String& name, int fallback);

[[nodiscard]] juce::String glyphOrder (const std::vector<juce::var>& manifests, const juce::String& fallback);

/** The rotary range in radians from "knob.startDegrees" and "knob.endDegrees"; end is never before start. */
[[nodiscard]] std::pair<float, float> knobRange (const std::vector<juce::var>& manifests,
                                                 std::pair<float, float> fallback);

[[nodiscard]] std::pair<int, int> designSize (const std::vector<juce::var>& manifests,
                                              std::pair<int, int> fallback);
} // namespace vk
