/*
 * Declares the plug-in's processor. apvts owns the parameters; the constructor caches their raw
 * values, which the audio thread reads each block and hands to engine. The audio thread then
 * publishes transport and level atomics for the editor. State is saved in the framework's format
 * and read back through readState, which also serves extensions::StateReader.
 */
#pragma once

#include "extensions/StateReader.h"
#include "processor/EqEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The six gain parameters in band order; entry i drives row i of bandTable.
inline constexpr std::array<const char*, numBands> bandParameterIds = []
{
    // Copied from the bands table at compile time, so the parameter order always follows band
    // order.
    std::array<const char*, numBands> ids {};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = bands[i].id;
    return ids;
}();

class KelvaroProcessor final : public juce::AudioProcessor,
                               public extensions::StateReader
{
public:
    KelvaroProcessor();
    ~KelvaroProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Answers false, leaving the parameters unchanged, for an empty or unreadable blob, a root
    // other than STATE in any letter case, a base64 attribute, or an unreadable known value. On
    // success it keeps only the known PARAMs.
    bool readState (const void* data, int sizeInBytes) override;
    [[nodiscard]] std::size_t maxStateBytes() const noexcept override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    // A magnitude under 0.005 shows as "0.00 dB", and positive values gain a "+": 1.234 gives
    // "+1.23 dB".
    static juce::String gainToText (float value, int maximumStringLength);

    juce::AudioProcessorValueTreeState apvts;

    // Published for the face: written by the audio thread, read on the message thread without a
    // lock. The five are not kept consistent with one another.
    std::atomic<double> transportSeconds { 0.0 };
    std::atomic<bool> positionValid { false };
    std::atomic<std::int64_t> samplesProcessed { 0 };
    // Holds 48000 until prepareToPlay stores the host's rate. updateTransport divides sample
    // positions by it.
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<float> outputLevel { 0.0f };

    EqEngine engine;

private:
    // A bypass sets the engine's dryMixTarget to 1.0, so the output crossfades to the input rather
    // than switching abruptly.
    void processCore (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void updateTransport (int numSamples) noexcept;
    // Rounds the choice value and clamps it to 0–2.
    [[nodiscard]] int readStereoMode() const noexcept;
    [[nodiscard]] std::array<double, numBands> readGainTargets() const noexcept;

    // Set once in the constructor from apvts and read relaxed on the audio thread.
    std::array<std::atomic<float>*, numBands> gainValues {};
    std::atomic<float>* stereoValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    // Set in prepareToPlay; when false, the engine is given a null right channel.
    bool stereoOutput = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaroProcessor)
};
