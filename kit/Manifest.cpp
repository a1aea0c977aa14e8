/*
 * Reads settings from a stack of parsed JSON manifests, where a later manifest overrides earlier
 * ones key by key. addManifest keeps only inputs that parse to JSON objects. manifestValue splits
 * a dotted path and walks it through each manifest from newest to oldest, returning the first
 * non-void value. The other functions are typed readers built on that lookup, and all but
 * hasLayoutRect return the caller's fallback when the keys are missing.
 */
#include "kit/Manifest.h"

namespace vk
{
namespace
{
    // Compares member names as text: a juce::Identifier cannot be made from an empty path piece.
    const juce::var* findMember (const juce::var& value, const juce::String& name)
    {
        // Arrays, numbers and strings have no members, so the walk stops there.
        auto* object = value.getDynamicObject();

        if (object == nullptr)
            return nullptr;

        // Returns the first property whose name matches.
        for (const auto& member : object->getProperties())
            if (member.name.toString() == name)
                return &member.value;

        return nullptr;
    }

    juce::var layoutArray (const std::vector<juce::var>& manifests, const juce::String& name)
    {
        auto v = manifestValue (manifests, "layout." + name);
        // An array with fewer than four entries counts as missing.
        return v.isArray() && v.size() >= 4 ? v : juce::var();
    }
} // namespace

void addManifest (std::vector<juce::var>& manifests, const char* data, int size)
{
    // Null or empty input adds nothing.
    if (data == nullptr || size <= 0)
        return;

    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (data, size));

    // A failed parse, an array or a plain value has no dynamic object, so it is dropped.
    if (parsed.getDynamicObject() != nullptr)
        manifests.push_back (std::move (parsed));
}

juce::var manifestValue (const std::vector<juce::var>& manifests, const juce::String& path)
{
    juce::StringArray pieces;
    // Example: "knob.startDegrees" gives the pieces "knob" and "startDegrees".
    pieces.addTokens (path, ".", "");

    // Newest first: a manifest where the path is missing or void lets an older one answer.
    for (auto it = manifests.rbegin(); it != manifests.rend(); ++it)
    {
        const juce::var* current = &*it;

        for (const auto& piece : pieces)
        {
            current = findMember (*current, piece);

            if (current == nullptr)
                break;
        }

        if (current != nullptr && ! current->isVoid())
            return *current;
    }

    return {};
}

juce::Rectangle<float> layoutRect (const std::vector<juce::var>& manifests, const juce::String& name,
                                   juce::Rectangle<float> fallback)
{
    const auto v = layoutArray (manifests, name);

    if (v.isVoid())
        return fallback;

    // Read in the order x, y, width, height; entries after the fourth are ignored.
    return { (float) v[0], (float) v[1], (float) v[2], (float) v[3] };
}

bool hasLayoutRect (const std::vector<juce::var>& manifests, const juce::String& name)
{
    return ! layoutArray (manifests, name).isVoid();
}

int frameCount (const std::vector<juce::var>& manifests, const juce::String& name, int fallback)
{
    const auto v = manifestValue (manifests, "frames." + name);
    // Example: "frames.knob" set to 0 gives 1, so callers never divide a strip into zero cells.
    return v.isVoid() ? fallback : std::max ((int) v, 1);
}

juce::String glyphOrder (const std::vector<juce::var>& manifests, const juce::String& fallback)
{
    const auto v = manifestValue (manifests, "glyphs.order");
    // Any non-void value is turned into text.
    return v.isVoid() ? fallback : v.toString();
}

std::pair<float, float> knobRange (const std::vector<juce::var>& manifests, std::pair<float, float> fallback)
{
    const auto s = manifestValue (manifests, "knob.startDegrees");
    const auto e = manifestValue (manifests, "knob.endDegrees");

    if (s.isVoid() || e.isVoid())
        return fallback;

    // Example: 135 degrees gives 2.356 radians; an end below the start is raised to the start,
    // which turningRange then rejects as empty.
    constexpr float radiansPerDegree = 0.017453292f;
    const auto start = (float) s * radiansPerDegree;
    const auto end = (float) e * radiansPerDegree;
    return { start, std::max (end, start) };
}

std::pair<int, int> designSize (const std::vector<juce::var>& manifests, std::pair<int, int> fallback)
{
    const auto w = manifestValue (manifests, "design.width");
    const auto h = manifestValue (manifests, "design.height");

    if (w.isVoid() || h.isVoid())
        return fallback;

    // Both values are converted to int, so fractional sizes are truncated.
    return { (int) w, (int) h };
}
} // namespace vk
