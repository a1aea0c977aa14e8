#include "StateChecks.h"

#include <array>
#include <cmath>
#include <vector>

namespace statecheck
{
namespace
{
// Away from every default, so that a reset to defaults shows.
const std::array<std::pair<const char*, float>, 8> startValues { {
    { "weight", 1.25f }, { "body", -2.5f }, { "box", 0.75f }, { "voice", -1.0f },
    { "bite", 2.0f }, { "air", -0.5f }, { "stereo", 1.0f }, { "bypass", 1.0f },
} };

std::vector<uint8_t> stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

void setStartValues (KelvaroProcessor& p)
{
    for (const auto& [id, value] : startValues)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

std::string parameterFault (KelvaroProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto raw = p.apvts.getRawParameterValue (ranged.getParameterID())->load();
        const auto& range = ranged.getNormalisableRange();

        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
            return "parameter " + ranged.getParameterID().toStdString() + " is " + std::to_string (raw);
    }

    return {};
}

std::vector<float> valuesOf (KelvaroProcessor& p)
{
    std::vector<float> values;

    for (auto* parameter : p.getParameters())
        values.push_back (p.apvts.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID())->load());

    return values;
}

/** A saved state holds the root and one PARAM with an id and a value per parameter, nothing
    else, whatever was loaded before: so it stays small and within the reader's limits. */
std::string savedShapeFault (KelvaroProcessor& p, const std::vector<uint8_t>& saved)
{
    const auto xml = readStateBlob (saved.data(), saved.size());

    if (xml == nullptr)
        return "the saved state is not one the reader takes";

    if (xml->getTagName() != "STATE" || xml->getNumAttributes() != 0 || xml->getNumChildElements() != p.getParameters().size())
        return "the saved state holds more or other than a PARAM per parameter";

    for (const auto* child : xml->getChildIterator())
        if (! child->hasTagName ("PARAM") || child->getNumAttributes() != 2 || ! child->hasAttribute ("id")
            || ! child->hasAttribute ("value") || child->getFirstChildElement() != nullptr)
            return "the saved state carries something besides the values";

    return {};
}

/** Whatever was taken must save as a blob that loads back to the same values. (Not always the
    same text: the framework leaves a clamped value's text as it was read while the parameter
    already stood at the clamped value.) */
std::string roundTripFault (KelvaroProcessor& p, KelvaroProcessor& other)
{
    const auto saved = stateOf (p);

    if (auto fault = savedShapeFault (p, saved); ! fault.empty())
        return fault;

    if (! other.readState (saved.data(), (int) saved.size()))
        return "the state saved after the load is refused";

    if (valuesOf (other) != valuesOf (p))
        return "the state saved after the load loads back to other values";

    return {};
}
} // namespace

std::string ProcessorCheck::run (const uint8_t* data, std::size_t size)
{
    // A refused blob leaves the start values standing: only a taken one makes a new start.
    if (! atStart)
    {
        setStartValues (processor);
        before = stateOf (processor);
        atStart = true;
    }

    const auto taken = processor.readState (data, (int) size);
    atStart = ! taken;

    if (! taken && stateOf (processor) != before)
        return "a refused blob changed the state";

    if (auto fault = parameterFault (processor); ! fault.empty())
        return fault;

    return taken ? roundTripFault (processor, reloaded) : std::string();
}

namespace
{
const clap_plugin_descriptor descriptor {
    CLAP_VERSION, "test.state", "State", "Marrowind", "", "", "", "0.0.0", "", nullptr
};
} // namespace

ClapCheck::ClapCheck()
    : instance (std::make_unique<clapwrap::ClapPlugin> (*host.get(), descriptor))
{
    instance->getClapPlugin()->init (instance->getClapPlugin());
}

ClapCheck::~ClapCheck() = default;

std::string ClapCheck::run (const uint8_t* data, std::size_t size)
{
    const auto* plugin = instance->getClapPlugin();
    const auto& params = *claptest::extensionOf<clap_plugin_params> (plugin, CLAP_EXT_PARAMS);
    const auto& state = *claptest::extensionOf<clap_plugin_state> (plugin, CLAP_EXT_STATE);

    auto& processor = dynamic_cast<KelvaroProcessor&> (instance->getProcessor());

    if (! atStart)
    {
        // The host sets the start values, as automation would.
        claptest::InputEvents in;
        for (const auto& [id, value] : startValues)
            in.addParamValue (0, claptest::hashParameterId (id), value);
        claptest::OutputEvents out;
        params.flush (plugin, in.get(), out.get());

        setStartValues (reference);
        before = stateOf (processor);
        atStart = true;
    }

    claptest::InputStream stream ({ data, data + size });
    const auto taken = state.load (plugin, stream.get());
    const auto referenceTaken = reference.readState (data, (int) size);
    atStart = ! taken && ! referenceTaken;

    if (taken != referenceTaken)
        return taken ? "the CLAP layer took a blob the processor refuses" : "the CLAP layer refused a blob the processor takes";

    if (! taken && stateOf (processor) != before)
        return "a refused blob changed the state";

    if (taken && valuesOf (processor) != valuesOf (reference))
        return "the CLAP instance's values differ from the processor's";

    if (taken)
    {
        // The host saves what the processor saves, and loads it back to the same values.
        claptest::OutputStream saved (1000);
        if (! state.save (plugin, saved.get()) || saved.data != stateOf (reference))
            return "the CLAP instance saves another state than the processor";

        if (auto fault = roundTripFault (reference, reloaded); ! fault.empty())
            return fault;

        claptest::InputStream again (saved.data, 1000);
        if (! state.load (plugin, again.get()) || valuesOf (processor) != valuesOf (reference))
            return "the CLAP instance does not take back its own saved state";
    }

    for (uint32_t i = 0; i < params.count (plugin); ++i)
    {
        clap_param_info info {};
        double value = 0.0;

        if (! params.get_info (plugin, i, &info) || ! params.get_value (plugin, info.id, &value))
            return "parameter " + std::to_string (i) + " cannot be read";

        if (! std::isfinite (value) || value < info.min_value || value > info.max_value)
            return std::string ("parameter ") + info.name + " reads " + std::to_string (value);
    }

    return {};
}
} // namespace statecheck
