/*
 * Builds, once per processor, a table that presents its parameters to a CLAP host. Each parameter
 * gets a 32-bit id hashed from its parameter ID, a value domain and a slash-joined group path. The
 * domain is the ranged parameter's own units, step indices, or normalised 0..1. A sorted vector of
 * id/index pairs lets indexOf find a parameter by id with a binary search. toPlain and
 * toNormalised convert between host values and framework values by domain; fillInfo, valueToText
 * and textToValue build on them, and copyText fits UTF-8 into the host's fixed buffers.
 */
#include "targets/clap/ClapParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clapwrap
{
namespace
{
// Non-finite values are rejected first because the floor of an infinity equals itself; 3.0 passes,
// 2.5 fails.
bool isWhole (float v) noexcept
{
    return std::isfinite (v) && std::floor (v) == v;
}

// Allows one optional sign and then one optional point before a digit, so "-0.5", ".5" and "+3"
// pass while "-", "abc" and "e5" fail; nothing after that first digit is examined.
bool startsWithNumber (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    if (*p == '.')
        ++p;

    return *p >= '0' && *p <= '9';
}

// For a parameter without an ID, index 4 becomes the text "4", which is then hashed like any other
// ID.
juce::String parameterIdOf (juce::AudioProcessorParameter& parameter, int index)
{
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->getParameterID();

    // Parameters without an ID are known by their index, as the framework's other wrappers do.
    return juce::String (index);
}
} // namespace

ParameterMap::ParameterMap (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    entries.reserve (static_cast<size_t> (parameters.size()));
    byId.reserve (static_cast<size_t> (parameters.size()));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];

        Entry e;
        e.parameter = parameter;
        e.ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // The id is only a hash; the jassert below is the only check that two IDs do not collide.
        e.id = idForParameterId (parameterIdOf (*parameter, i));
        // At least 2, so numSteps - 1 is never zero in the divisions of toNormalised and
        // textToValue.
        e.numSteps = juce::jmax (2, parameter->getNumSteps());

        if (e.ranged != nullptr)
        {
            // A range of whole numbers in whole steps (the framework's int parameters) is stepped
            // even where the parameter does not call itself discrete.
            const auto& range = e.ranged->getNormalisableRange();
            // Example: a range of 0 to 10 with interval 1 is stepped and stays in the ranged
            // domain, so the host sees 0..10. A discrete range of 0 to 1 with interval 0.25 is
            // stepped but not whole, so it falls to the steps domain and the host sees
            // 0..numSteps-1. A non-stepped range keeps its own units.
            const auto wholeRange = isWhole (range.start) && isWhole (range.end) && isWhole (range.interval) && range.interval >= 1.0f;
            e.stepped = parameter->isDiscrete() || parameter->isBoolean() || wholeRange;
            e.domain = (! e.stepped || wholeRange) ? Domain::ranged : Domain::steps;
        }
        else
        {
            // Without a normalisable range there are no units to show, so stepped values travel as
            // step indices and the rest as 0..1.
            e.stepped = parameter->isDiscrete() || parameter->isBoolean();
            e.domain = e.stepped ? Domain::steps : Domain::normalised;
        }

        juce::StringArray groupNames;

        // Each group's name is added in the order the tree returns them, giving paths such as
        // "Filter/Envelope"; an ungrouped parameter gets an empty module.
        for (auto* group : processor.getParameterTree().getGroupsForParameter (parameter))
            groupNames.add (group->getName());

        e.module = groupNames.joinIntoString ("/");

        // The index stored next to the id is the parameter's position in the processor's list,
        // which is also its position in entries.
        byId.emplace_back (e.id, static_cast<uint32_t> (i));
        entries.push_back (std::move (e));
    }

    // indexOf relies on this ordering for its binary search.
    std::sort (byId.begin(), byId.end());

    // Two parameter IDs with the same hash would be one parameter to the host.
    jassert (std::adjacent_find (byId.begin(), byId.end(),
                                 [] (const auto& a, const auto& b) { return a.first == b.first; }) == byId.end());
}

int ParameterMap::indexOf (clap_id id) const noexcept
{
    const auto it = std::lower_bound (byId.begin(), byId.end(), id,
                                      [] (const auto& entry, clap_id wanted) { return entry.first < wanted; });

    // lower_bound gives the first id not below the wanted one, so an exact match must still be
    // checked; anything else is -1.
    return (it != byId.end() && it->first == id) ? static_cast<int> (it->second) : -1;
}

bool ParameterMap::fillInfo (uint32_t index, clap_param_info& info) const
{
    if (index >= size())
        return false;

    const auto& e = entries[index];
    auto& parameter = *e.parameter;

    // Zeroing first leaves flags empty and every unset field, such as the cookie, at zero before
    // the flags are added.
    info = {};
    info.id = e.id;
    info.cookie = nullptr;

    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    if (e.stepped)
        info.flags |= CLAP_PARAM_IS_STEPPED;

    if (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr)
        info.flags |= CLAP_PARAM_IS_ENUM;

    // The name is cut to CLAP_NAME_SIZE - 1 characters first, and copyText then cuts it by bytes
    // so that a multi-byte character is never split.
    copyText (parameter.getName (static_cast<int> (CLAP_NAME_SIZE) - 1), info.name, sizeof (info.name));
    copyText (e.module, info.module, sizeof (info.module));

    switch (e.domain)
    {
        case Domain::ranged:
            info.min_value = e.ranged->getNormalisableRange().start;
            info.max_value = e.ranged->getNormalisableRange().end;
            break;

        case Domain::steps:
            info.min_value = 0.0;
            // Five steps give the host a range of 0 to 4.
            info.max_value = e.numSteps - 1;
            break;

        case Domain::normalised:
            info.min_value = 0.0;
            info.max_value = 1.0;
            break;
    }

    // The default is converted the same way as every other value, so it lies in the same domain as
    // min and max.
    info.default_value = toPlain (index, parameter.getDefaultValue());
    return true;
}

double ParameterMap::toPlain (uint32_t index, float normalised) const noexcept
{
    // No bounds check: callers must pass an index below size().
    const auto& e = entries[index];

    switch (e.domain)
    {
        case Domain::ranged:   return static_cast<double> (e.ranged->convertFrom0to1 (normalised));
        // Example: with five steps, 0.6 gives 0.6 * 4 = 2.4, which rounds to step 2; input outside
        // 0..1 is clamped first.
        case Domain::steps:    return std::round (static_cast<double> (juce::jlimit (0.0f, 1.0f, normalised)) * (e.numSteps - 1));
        case Domain::normalised: break;
    }

    return static_cast<double> (normalised);
}

float ParameterMap::toNormalised (uint32_t index, double plain) const noexcept
{
    const auto& e = entries[index];

    switch (e.domain)
    {
        case Domain::ranged:
            return e.ranged->convertTo0to1 (static_cast<float> (plain));

        case Domain::steps:
        {
            // Example: with five steps, plain 2.6 rounds to 3 and becomes 3 / 4 = 0.75, while
            // plain 9 is clamped to step 4 and becomes 1.0.
            const auto step = juce::jlimit (0.0, static_cast<double> (e.numSteps - 1), std::round (plain));
            return static_cast<float> (step / (e.numSteps - 1));
        }

        case Domain::normalised:
            break;
    }

    return static_cast<float> (juce::jlimit (0.0, 1.0, plain));
}

bool ParameterMap::valueToText (uint32_t index, double plain, char* out, uint32_t capacity) const
{
    if (index >= size() || out == nullptr || capacity == 0 || ! std::isfinite (plain))
        return false;

    // The capacity of 0 was rejected above, so capacity - 1 cannot wrap; the length passed to
    // getText is at most 1024.
    const auto maxLength = static_cast<int> (juce::jmin<uint32_t> (capacity - 1, 1024));
    copyText (entries[index].parameter->getText (toNormalised (index, plain), maxLength), out, capacity);
    return true;
}

bool ParameterMap::textToValue (uint32_t index, const char* text, double& plain) const
{
    if (index >= size() || text == nullptr)
        return false;

    const auto& e = entries[index];
    const auto trimmed = juce::String::fromUTF8 (text).trim();

    if (trimmed.isEmpty())
        return false;

    if (e.stepped)
    {
        // Value strings are matched case-insensitively, and position i maps to i / (numSteps - 1);
        // with "Off" and "On", the text "on" gives 1 / 1 before conversion to plain.
        const auto valueStrings = e.parameter->getAllValueStrings();

        for (int i = 0; i < valueStrings.size(); ++i)
        {
            if (valueStrings[i].equalsIgnoreCase (trimmed))
            {
                plain = toPlain (index, static_cast<float> (i) / static_cast<float> (e.numSteps - 1));
                return true;
            }
        }

        // A number given for a stepped parameter is its plain value, not a text to look up.
        if (! startsWithNumber (trimmed))
            return false;

        // The number is rounded and clamped through toNormalised and then brought back, so "2.6"
        // with five steps in the steps domain yields plain 3.
        plain = toPlain (index, toNormalised (index, trimmed.getDoubleValue()));
        return true;
    }

    if (! startsWithNumber (trimmed))
        return false;

    // Continuous parameters parse the text with the parameter's own getValueForText.
    plain = toPlain (index, e.parameter->getValueForText (trimmed));
    return true;
}

clap_id ParameterMap::idForParameterId (const juce::String& parameterId) noexcept
{
    // Example: "ab" gives 97, then 97 * 31 + 98 = 3105; unsigned arithmetic wraps modulo 2^32 for
    // longer IDs.
    uint32_t hash = 0;

    for (auto p = parameterId.getCharPointer(); ! p.isEmpty();)
        hash = hash * 31u + static_cast<uint32_t> (p.getAndAdvance());

    return hash;
}

void ParameterMap::copyText (const juce::String& text, char* out, size_t capacity) noexcept
{
    // Nothing is written when there is no buffer or no room, not even a terminator.
    if (out == nullptr || capacity == 0)
        return;

    const auto* utf8 = text.toRawUTF8();
    auto length = std::strlen (utf8);

    // Example: with capacity 4, the text "ab€" is five bytes; the cut at 3 lands on a continuation
    // byte, so it backs off to 2 and "ab" is written.
    if (length >= capacity)
    {
        length = capacity - 1;

        // Back off to the start of a character so that no partial sequence is left at the end.
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy (out, utf8, length);
    out[length] = '\0';
}

} // namespace clapwrap
