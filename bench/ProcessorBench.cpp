// The processor's own work per block around the engine (parameter reads, play head, clearing,
// the output level for the face), in ns per stereo frame at 512-frame blocks and 48 kHz: each
// processor row next to the engine alone in the same state, on the same refilled buffer.

#include "processor/KelvaroProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 48000.0;

struct Fixture
{
    juce::AudioBuffer<float> buffer { 2, blockSize }, source { 2, blockSize };
    juce::MidiBuffer midi;
    KelvaroProcessor processor;

    explicit Fixture (bool active)
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                source.setSample (c, n, dist (rng));
        if (active)
            for (const char* id : bandParameterIds)
                if (auto* p = processor.apvts.getParameter (id))
                    p->setValueNotifyingHost (p->convertTo0to1 (1.5f));
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void refill()
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, 0, blockSize);
    }
};

void reportPerFrame (benchmark::State& state)
{
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Processor (benchmark::State& state, bool active)
{
    Fixture f (active);
    for (auto _ : state)
    {
        f.refill();
        f.processor.processBlock (f.buffer, f.midi);
        benchmark::DoNotOptimize (f.buffer.getWritePointer (0));
    }
    reportPerFrame (state);
}

// The engine as the processor drives it, without the processor.
void BM_EngineAlone (benchmark::State& state, bool active)
{
    Fixture f (active);
    const double gains[numBands] { 1.5, 1.5, 1.5, 1.5, 1.5, 1.5 };
    const double flat[numBands] {};
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        f.refill();
        f.processor.engine.setEngineTargets (active ? gains : flat, 0);
        f.processor.engine.dryMixTarget = 0.0;
        f.processor.engine.process (f.buffer.getWritePointer (0), f.buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (f.buffer.getWritePointer (0));
    }
    reportPerFrame (state);
}
} // namespace

BENCHMARK_CAPTURE (BM_Processor, Idle, false);
BENCHMARK_CAPTURE (BM_EngineAlone, Idle, false);
BENCHMARK_CAPTURE (BM_Processor, ActiveSettled, true);
BENCHMARK_CAPTURE (BM_EngineAlone, ActiveSettled, true);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
