#include "StandaloneSession.h"

#include "processor/KelvaroProcessor.h"

#include <algorithm>

namespace standalone
{
TemporaryFolder::TemporaryFolder (const char* prefix)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, {}, false))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

std::string readable (const juce::MemoryBlock& block)
{
    const auto headerSize = std::min ((size_t) 8, block.getSize());
    return std::to_string (block.getSize()) + " bytes: "
         + juce::String::toHexString (block.getData(), (int) headerSize, 1).toStdString() + " | "
         + juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + headerSize, (int) (block.getSize() - headerSize)).toStdString();
}

juce::MemoryBlock processorState (const std::vector<std::pair<const char*, float>>& values)
{
    KelvaroProcessor processor;
    for (const auto& [id, value] : values)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::File settingsFileIn (const juce::File& home)
{
    return home.getChildFile (".config").getChildFile (juce::String (windowTitle) + ".settings");
}

juce::MemoryBlock savedFilterState (const juce::File& settings)
{
    juce::PropertiesFile properties (settings, juce::PropertiesFile::Options {});
    juce::MemoryBlock state;
    state.fromBase64Encoding (properties.getValue ("filterState"));
    return state;
}
} // namespace standalone
