#pragma once

// What the tests of the built Standalone program share: where it is, its window's title, a
// disposable HOME for it and its settings file there.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standalone
{
inline const char* const windowTitle = "Kelvaro VLB-350";
inline constexpr auto startDeadline = std::chrono::seconds (30);
inline constexpr auto quitDeadline = std::chrono::seconds (10);
inline constexpr auto pollInterval = std::chrono::milliseconds (50);

class TemporaryFolder
{
public:
    explicit TemporaryFolder (const char* prefix = "kelvaro-standalone-home");
    ~TemporaryFolder();

    [[nodiscard]] const juce::File& getFile() const noexcept { return folder; }

private:
    juce::File folder;
};

// A saved state in a form a failure message can show: its size, header bytes and XML text.
std::string readable (const juce::MemoryBlock& block);

// The processor's saved state with the given parameters set (in their own units).
juce::MemoryBlock processorState (const std::vector<std::pair<const char*, float>>& values);

// Where JUCE 7's application shell keeps the Standalone's settings on Linux.
juce::File settingsFileIn (const juce::File& home);

juce::MemoryBlock savedFilterState (const juce::File& settings);

// Where the face's panel picture lies in a captured window (its top-left corner, in the window's
// pixels), found where nine in ten of its sample points show: caps, pointer, lamp and curve cover
// the others. The program's own strips above the editor push the face down.
std::optional<juce::Point<int>> findFace (const juce::Image& window);

// The centre of a layout rectangle of the face, such as "onHit", in the face's pixels at 1x.
juce::Point<int> faceCentreOf (const char* layoutKey);
} // namespace standalone
