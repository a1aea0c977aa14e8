#include "processor/KelvaroProcessor.h"
#include "processor/FiniteValue.h"
#include "processor/StateBlob.h"

#include "face/KelvaroEditor.h"
#include "processor/BlockLevel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int parameterVersion = 1;
constexpr const char* stateType = "STATE";

// Hosts may send any float, NaN and infinities included, and the framework's parameters keep what
// they are sent: a NaN gain would turn every output sample into NaN, and the switch stores even an
// infinity as it comes. The framework keeps setValue private and tells the parameter only after it
// has stored the value, so a value outside the rule (finiteValue) is put back at once to what the
// rule makes of it, before the processor or any listener reads it. Every path comes through here:
// host automation, the CLAP layer, saved states and the editor.
template <typename Base, typename Changed>
class FiniteParameter : public Base
{
public:
    using Base::Base;

private:
    void valueChanged (Changed) override
    {
        auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
        const auto sent = parameter.getValue();
        const auto kept = finiteValue (sent, lastFinite.load (std::memory_order_relaxed), 0.0f, 1.0f);

        // A NaN never equals what is kept; the value put back passes the rule unchanged.
        if (kept != sent)
            parameter.setValue (kept);
        else
            lastFinite.store (sent, std::memory_order_relaxed);
    }

    std::atomic<float> lastFinite { static_cast<juce::AudioProcessorParameter&> (*this).getValue() };
};

using GainParameter = FiniteParameter<juce::AudioParameterFloat, float>;
using SwitchParameter = FiniteParameter<juce::AudioParameterBool, bool>;

// The choice's range rounds a NaN to the first choice before it is stored; this one lets it
// through, so that valueChanged sees it for what it is.
class ChoiceParameter final : public FiniteParameter<juce::AudioParameterChoice, int>
{
public:
    using FiniteParameter::FiniteParameter;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    static juce::NormalisableRange<float> passingNaN (const juce::NormalisableRange<float>& r)
    {
        juce::NormalisableRange<float> passing {
            r.start,
            r.end,
            [r] (float, float, float v) { return r.convertFrom0to1 (v); },
            [r] (float, float, float v) { return r.convertTo0to1 (v); },
            [r] (float, float, float v) { return std::isnan (v) ? v : r.snapToLegalValue (v); }
        };
        passing.interval = r.interval;
        return passing;
    }

    const juce::NormalisableRange<float> range { passingNaN (juce::AudioParameterChoice::getNormalisableRange()) };
};

// A saved value the parameters can take: a number the framework reads as finite (its ranges clamp
// what is too large, but let a NaN through to the engine), and no exponent of more than nine
// digits, on which the framework's number reader overflows a signed int.
bool isReadableValue (const juce::var& value)
{
    if (value.isString())
    {
        bool inExponent = false;
        int digits = 0;

        for (auto c : value.toString())
        {
            if (c == 'e' || c == 'E')
            {
                inExponent = true;
                digits = 0;
            }
            else if (inExponent && c >= '0' && c <= '9')
            {
                if ((digits > 0 || c != '0') && ++digits > 9)
                    return false;
            }
            else if (! (inExponent && digits == 0 && (c == '+' || c == '-')))
            {
                inExponent = false;
            }
        }
    }

    return std::isfinite ((double) value);
}

// The value tree turns an attribute named "base64:..." into binary data, trusting the length the
// text gives: a few bytes can ask for gigabytes. This processor saves no binary data.
bool hasBinaryProperty (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).startsWith ("base64:"))
            return true;

    for (const auto* child : element.getChildIterator())
        if (hasBinaryProperty (*child))
            return true;

    return false;
}

// The tree the product saves: one PARAM per parameter with its present value, in the framework's
// order (by id), and nothing else.
juce::ValueTree knownValues (juce::AudioProcessorValueTreeState& state)
{
    std::vector<juce::String> ids;
    for (auto* parameter : state.processor.getParameters())
        ids.push_back (dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID());
    std::sort (ids.begin(), ids.end());

    juce::ValueTree tree (stateType);
    for (const auto& id : ids)
        tree.appendChild ({ "PARAM", { { "id", id }, { "value", state.getRawParameterValue (id)->load() } } }, nullptr);
    return tree;
}
} // namespace

KelvaroProcessor::KelvaroProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        gainValues[i] = apvts.getRawParameterValue (bandParameterIds[i]);
    stereoValue = apvts.getRawParameterValue ("stereo");
    bypassValue = apvts.getRawParameterValue ("bypass");
}

KelvaroProcessor::~KelvaroProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout KelvaroProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        layout.add (std::make_unique<GainParameter> (
            juce::ParameterID { bandParameterIds[i], parameterVersion },
            bands[i].name,
            juce::NormalisableRange<float> (-3.0f, 3.0f, 0.0f, 1.0f, false),
            0.0f,
            juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (&KelvaroProcessor::gainToText)));

    layout.add (std::make_unique<ChoiceParameter> (juce::ParameterID { "stereo", parameterVersion },
                                                              "Stereo",
                                                              juce::StringArray { "Both", "Mid", "Side" },
                                                              0));
    layout.add (std::make_unique<SwitchParameter> (juce::ParameterID { "bypass", parameterVersion }, "Bypass", false));
    return layout;
}

juce::String KelvaroProcessor::gainToText (float value, int)
{
    if (std::abs (value) < 0.005f)
        return "0.00 dB";
    return (value > 0.0f ? "+" : "") + juce::String (value, 2) + " dB";
}

const juce::String KelvaroProcessor::getName() const { return JucePlugin_Name; }

bool KelvaroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void KelvaroProcessor::prepareToPlay (double rate, int)
{
    stereoOutput = getTotalNumOutputChannels() > 1;
    sampleRate.store (rate, std::memory_order_relaxed);
    const auto gains = readGainTargets();
    engine.prepare (rate, stereoOutput, gains.data(), readStereoMode(), bypassValue->load (std::memory_order_relaxed) > 0.5f);
}

void KelvaroProcessor::releaseResources() {}

void KelvaroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processCore (buffer, false);
}

void KelvaroProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processCore (buffer, true);
}

void KelvaroProcessor::processCore (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    updateTransport (numSamples);

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels() && ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numChannels < 1 || numSamples == 0)
        return;

    const int mode = readStereoMode();
    const auto gains = readGainTargets();
    engine.setEngineTargets (gains.data(), mode);
    engine.dryMixTarget = (bypassed || bypassValue->load (std::memory_order_relaxed) > 0.5f) ? 1.0 : 0.0;

    float* left = buffer.getWritePointer (0);
    float* right = (stereoOutput && numChannels > 1) ? buffer.getWritePointer (1) : nullptr;
    engine.process (left, right, numSamples);

    float sumOfSquares = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float r = channelRmsLevel (buffer.getReadPointer (ch), numSamples);
        sumOfSquares += r * r;
    }
    outputLevel.store (std::sqrt (sumOfSquares / (float) std::max (numChannels, 1)), std::memory_order_relaxed);
}

void KelvaroProcessor::updateTransport (int numSamples) noexcept
{
    samplesProcessed.fetch_add (numSamples, std::memory_order_relaxed);

    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            positionValid.store (true, std::memory_order_relaxed);
            if (const auto seconds = position->getTimeInSeconds())
                transportSeconds.store (*seconds, std::memory_order_relaxed);
            else if (const auto samples = position->getTimeInSamples())
                transportSeconds.store ((double) *samples / sampleRate.load (std::memory_order_relaxed), std::memory_order_relaxed);
            return;
        }
    }
    positionValid.store (false, std::memory_order_relaxed);
}

int KelvaroProcessor::readStereoMode() const noexcept
{
    const auto mode = (int) std::nearbyint (stereoValue->load (std::memory_order_relaxed));
    return juce::jlimit (0, 2, mode);
}

std::array<double, numBands> KelvaroProcessor::readGainTargets() const noexcept
{
    std::array<double, numBands> gains {};
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        gains[i] = (double) gainValues[i]->load (std::memory_order_relaxed);
    return gains;
}

double KelvaroProcessor::getTailLengthSeconds() const { return 0.0; }
bool KelvaroProcessor::acceptsMidi() const { return false; }
bool KelvaroProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* KelvaroProcessor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* KelvaroProcessor::createEditor()
{
    return new KelvaroEditor (*this);
}

bool KelvaroProcessor::hasEditor() const { return true; }
int KelvaroProcessor::getNumPrograms() { return 1; }
int KelvaroProcessor::getCurrentProgram() { return 0; }
void KelvaroProcessor::setCurrentProgram (int) {}
const juce::String KelvaroProcessor::getProgramName (int) { return {}; }
void KelvaroProcessor::changeProgramName (int, const juce::String&) {}

void KelvaroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvaroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    readState (data, sizeInBytes);
}

bool KelvaroProcessor::readState (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return false;

    const auto xml = readStateBlob (data, (std::size_t) sizeInBytes);

    // Letter case is ignored; XmlElement::hasTagName would also assert on a case mismatch.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType) || hasBinaryProperty (*xml))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);

    // As the value-tree state reads them: each child that carries a parameter's id.
    for (const auto& child : tree)
        if (apvts.getParameter (child.getProperty ("id").toString()) != nullptr
            && child.hasProperty ("value") && ! isReadableValue (child.getProperty ("value")))
            return false;

    apvts.replaceState (tree);

    // Read as the framework reads it, then keep only the eight values: what else the blob held
    // (unknown elements and attributes, a root in other letters) would be saved again, where it
    // could grow past the reader's limits with the PARAMs the framework adds for missing
    // parameters, or carry a megabyte into every later save.
    apvts.replaceState (knownValues (apvts));
    return true;
}

std::size_t KelvaroProcessor::maxStateBytes() const noexcept
{
    return stateblob::maxBlobBytes;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvaroProcessor();
}
