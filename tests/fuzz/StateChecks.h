#pragma once

// What must hold after any bytes are loaded as a saved state, checked by the fuzzers after every
// input and by an ordinary test over the inputs that once failed.

#include "processor/KelvaroProcessor.h"
#include "processor/StateBlob.h"
#include "targets/clap/ClapPlugin.h"
#include "support/ClapTestHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace statecheck
{
/** Loads the bytes into a processor whose parameters stand away from their defaults. A refused
    blob must change nothing; whatever is taken must leave every parameter finite and in its
    range, and must save as a state of the parameters' values alone that loads back to the same
    values. Answers the first fault found, or an empty string. */
class ProcessorCheck
{
public:
    [[nodiscard]] std::string run (const uint8_t* data, std::size_t size);

private:
    KelvaroProcessor processor, reloaded;
    std::vector<uint8_t> before;
    bool atStart = false;
};

/** The same through an in-process CLAP instance's state extension, which must take exactly
    what the processor takes, end in the same state and save what the processor saves. */
class ClapCheck
{
public:
    ClapCheck();
    ~ClapCheck();

    [[nodiscard]] std::string run (const uint8_t* data, std::size_t size);

private:
    claptest::TestHost host;
    std::unique_ptr<clapwrap::ClapPlugin> instance;
    KelvaroProcessor reference, reloaded;
    std::vector<uint8_t> before;
    bool atStart = false;
};
} // namespace statecheck
