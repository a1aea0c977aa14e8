#pragma once

#include "targets/clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace clapwrap
{

/** The processor's parameters as a CLAP host sees them.

    Ids are the 31-multiplier hash of each parameter ID over its full 32 bits. Values travel in the
    parameter's own units where the framework knows them (the normalisable range of a ranged
    parameter), as step indices for other stepped parameters, and normalised otherwise; stepped
    values are always whole numbers, as the interface requires. The processor's bypass parameter
    stays an ordinary parameter: the processor crossfades it itself.
*/
class ParameterMap
{
public:
    explicit ParameterMap (juce::AudioProcessor& processor);

    [[nodiscard]] uint32_t size() const noexcept { return static_cast<uint32_t> (entries.size()); }
    [[nodiscard]] juce::AudioProcessorParameter& parameter (uint32_t index) const noexcept { return *entries[index].parameter; }
    [[nodiscard]] clap_id idAt (uint32_t index) const noexcept { return entries[index].id; }

    /** The index of the parameter with this id, or -1. */
    [[nodiscard]] int indexOf (clap_id id) const noexcept;

    bool fillInfo (uint32_t index, clap_param_info& info) const;

    [[nodiscard]] double toPlain (uint32_t index, float normalised) const noexcept;
    [[nodiscard]] float toNormalised (uint32_t index, double plain) const noexcept;

    /** The parameter's own text for a plain value, as UTF-8 cut to fit the capacity. */
    bool valueToText (uint32_t index, double plain, char* out, uint32_t capacity) const;
    bool textToValue (uint32_t index, const char* text, double& plain) const;

    /** The 31-multiplier hash of a parameter ID over its Unicode code points, all 32 bits kept. */
    [[nodiscard]] static clap_id idForParameterId (const juce::String& parameterId) noexcept;

    /** Copies UTF-8 text into a fixed buffer without splitting a multi-byte character. */
    static void copyText (const juce::String& text, char* out, size_t capacity) noexcept;

private:
    enum class Domain { ranged, steps, normalised };

    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr;
        clap_id id = 0;
        Domain domain = Domain::normalised;
        int numSteps = 0;
        bool stepped = false;
        juce::String module;
    };

    std::vector<Entry> entries;
    std::vector<std::pair<clap_id, uint32_t>> byId;

    JUCE_DECLARE_NON_COPYABLE (ParameterMap)
};

} // namespace clapwrap
