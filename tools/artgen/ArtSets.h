#pragma once

#include "Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace artgen
{
/** One image set: its base name, the folder it belongs in, the design rectangle it is cut to and
    the code that draws it. */
struct ImageSetPlan
{
    std::string name;
    std::string folder;
    juce::Rectangle<float> area;
    std::function<void (Canvas&)> draw;
};

/** Every image set the face and the kit embed. */
[[nodiscard]] std::vector<ImageSetPlan> imageSets();

/** Pixel length of a design length at a density: rounded to the nearest pixel, halves up. */
[[nodiscard]] int pixelLength (float designLength, int scale) noexcept;

/** The set drawn at a density, at its own resolution. */
[[nodiscard]] juce::Image render (const ImageSetPlan& set, int scale);

/** One generated file: its path below the repository root and its bytes. */
struct ArtFile
{
    std::string path;
    juce::MemoryBlock bytes;
};

/** All files the generator owns: every image set at 1x, 2x and 3x as PNG, and the documents. */
[[nodiscard]] std::vector<ArtFile> generateAll();
} // namespace artgen
