#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstring>

namespace kelvaroui
{
/** The pictured face is authored in this many design pixels. */
inline constexpr int designWidth = 520;
inline constexpr int designHeight = 416;

/** One "layout." entry of the face: [x, y, w, h] in design pixels. */
struct LayoutDefault
{
    const char* key;
    float x, y, w, h;
};

/** The compiled-in layout of the face. The "art" document holds the same values; these stand in
    for any key the document lacks, so a missing or broken document leaves the face unchanged.
    "pointerTurns" is not a place: its first three numbers are the pointer's turn in degrees for
    BOTH, MID and SIDE. */
inline constexpr std::array<LayoutDefault, 27> layoutDefaults { {
    { "reelLeft",    281.9f, 1.1f,   17.8f,  17.8f },
    { "reelRight",   357.2f, 1.5f,   17.8f,  17.8f },
    { "cdTray",      115.7f, 380.5f, 311.6f, 19.3f },
    { "ejectButton", 442.9f, 376.8f, 50.4f,  25.2f },
    { "onButton",    438.8f, 294.5f, 26.7f,  15.9f },
    { "lampLit",     441.6f, 272.9f, 22.3f,  22.3f },
    { "pointer",     409.7f, 176.2f, 87.5f,  87.5f },
    { "pointerTurns", 0.0f,  37.3f,  73.9f,  0.0f },
    { "knob",        411.3f, 177.7f, 84.4f,  84.4f },
    { "wordBoth",    407.2f, 167.6f, 20.8f,  12.6f },
    { "wordMid",     445.1f, 152.1f, 17.8f,  11.1f },
    { "wordSide",    482.2f, 167.6f, 21.5f,  12.6f },
    { "cap0",        98.8f,  220.9f, 30.4f,  32.3f },
    { "travel0",     102.6f, 194.4f, 23.0f,  83.8f },
    { "cap1",        143.7f, 220.5f, 31.5f,  33.0f },
    { "travel1",     147.4f, 194.4f, 24.1f,  83.8f },
    { "cap2",        191.0f, 220.1f, 29.7f,  33.8f },
    { "travel2",     194.7f, 194.4f, 22.3f,  83.8f },
    { "cap3",        239.4f, 221.1f, 29.7f,  31.9f },
    { "travel3",     243.1f, 194.4f, 22.3f,  83.8f },
    { "cap4",        287.3f, 221.1f, 30.4f,  31.9f },
    { "travel4",     291.0f, 194.4f, 23.0f,  83.8f },
    { "cap5",        336.2f, 220.3f, 30.8f,  33.4f },
    { "travel5",     339.9f, 194.4f, 23.4f,  83.8f },
    { "window",      95.7f,  134.3f, 289.3f, 23.7f },
    { "onHit",       436.5f, 278.1f, 31.2f,  48.3f },
    { "selectorHit", 404.3f, 150.2f, 100.9f, 115.0f },
} };

/** The compiled-in rectangle of a layout key; an empty rectangle for a key the face does not know. */
[[nodiscard]] inline juce::Rectangle<float> defaultLayoutRect (const char* key) noexcept
{
    for (const auto& entry : layoutDefaults)
        if (key != nullptr && std::strcmp (entry.key, key) == 0)
            return { entry.x, entry.y, entry.w, entry.h };

    return {};
}
} // namespace kelvaroui
