// Every seed of the state fuzzers and every input that once broke state loading, through both
// checks the fuzzers make.

#include "StateChecks.h"

#include <gtest/gtest.h>

namespace
{
std::vector<juce::File> inputs()
{
    const juce::File root (KELVARO_FUZZ_DIR);
    auto files = root.getChildFile ("regressions").findChildFiles (juce::File::findFiles, false);
    files.addArray (root.getChildFile ("seeds").findChildFiles (juce::File::findFiles, false));
    std::vector<juce::File> all (files.begin(), files.end());
    std::sort (all.begin(), all.end());
    return all;
}

template <typename Check>
void replay()
{
    const auto files = inputs();
    ASSERT_GE (files.size(), 10u) << "the inputs are missing";

    Check check;

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFileName();
        EXPECT_EQ (check.run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()), "") << file.getFileName();
    }
}
} // namespace

TEST (StateRegressions, ProcessorHoldsOnEveryKeptInput) { replay<statecheck::ProcessorCheck>(); }
TEST (StateRegressions, ClapLayerHoldsOnEveryKeptInput) { replay<statecheck::ClapCheck>(); }

TEST (StateRegressions, SeedsAreTakenAndFaultsRefused)
{
    // The seeds are real states; each kept fault is a blob the reader must refuse, unless its
    // name says it is to be taken.
    statecheck::ProcessorCheck check;
    KelvaroProcessor processor;

    for (const auto& file : inputs())
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto expectTaken = file.getParentDirectory().getFileName() == "seeds" || file.getFileName().startsWith ("taken-");
        EXPECT_EQ (processor.readState (bytes.getData(), (int) bytes.getSize()), expectTaken) << file.getFileName();
    }
}
