// libFuzzer's entry points around one of the state checks (STATE_CHECK names its class): any
// fault aborts, so that libFuzzer keeps the input.

#include "StateChecks.h"

#include <cstdio>
#include <cstdlib>

#ifndef STATE_CHECK
 #error "STATE_CHECK must name the check to run"
#endif

namespace
{
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;
STATE_CHECK* check = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never destroyed: libFuzzer leaves through exit(), after the framework's own statics are
    // gone, which its shutdown would then touch.
    juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    check = new STATE_CHECK();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto fault = check->run (data, size); ! fault.empty())
    {
        std::fprintf (stderr, "state check failed: %s\n", fault.c_str());
        std::abort();
    }

    return 0;
}
