// Engine cost per frame at 48 kHz next to a plain scalar reference (two channels of six fixed
// biquads, 512-frame blocks) so every figure reads as a ratio. The main rows are stereo, "Both",
// 512-frame blocks on the variant chosen at load; further rows vary the stream, the block size
// and the instruction set. A pair of rows feeds quiet and subnormal noise through the same settings:
// subnormal input should cost no more than twice what quiet input does.

#include "processor/EqEngine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace
{
constexpr int referenceBlock = 512;
constexpr double rate = 48000.0;
constexpr double settledGains[numBands] { 2.0, -1.5, 1.0, -2.5, 1.5, 3.0 };

struct Fixture
{
    std::vector<float> left, right, sourceL, sourceR;
    unsigned savedCsr = _mm_getcsr();

    // The processor runs the engine with subnormals flushed, so the rows do too.
    explicit Fixture (int blockSize = referenceBlock, float level = 0.5f)
    {
        _mm_setcsr (savedCsr | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-level, level);
        for (auto* v : { &sourceL, &sourceR })
        {
            v->resize (blockSize);
            for (auto& x : *v)
                x = dist (rng);
        }
        left = sourceL;
        right = sourceR;
    }
    ~Fixture() { _mm_setcsr (savedCsr); }

    void refill()
    {
        // Fresh input each block keeps the filters busy with signal, not decaying state.
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
    }
};

void reportPerFrame (benchmark::State& state, int blockSize)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainReference (benchmark::State& state)
{
    Fixture f;
    std::array<BiquadCoefficients, numBands> c {};
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        c[i] = designMatchedBiquad (bandTable[i].type, bandTable[i].frequency, bandTable[i].q, settledGains[i], rate);
    double s1[2][numBands] {}, s2[2][numBands] {};

    for (auto _ : state)
    {
        f.refill();
        float* channels[2] { f.left.data(), f.right.data() };
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < referenceBlock; ++n)
            {
                double x = channels[ch][n];
                for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
                {
                    const double y = c[i].b0 * x + s1[ch][i];
                    s1[ch][i] = (c[i].b1 * x - c[i].a1 * y) + s2[ch][i];
                    s2[ch][i] = c[i].b2 * x - c[i].a2 * y;
                    x = y;
                }
                channels[ch][n] = (float) x;
            }
        benchmark::DoNotOptimize (f.left.data());
        benchmark::DoNotOptimize (f.right.data());
    }
    reportPerFrame (state, referenceBlock);
}

enum class Scenario
{
    activeSettled,
    oneFaderRamping,
    allRamping,
    idle,
    bypassSettled
};

enum class Stream
{
    both,
    mid,
    side,
    mono
};

struct Config
{
    Scenario scenario = Scenario::activeSettled;
    Stream stream = Stream::both;
    int blockSize = referenceBlock;
    bool forceVariant = false;
    SimdVariant variant = SimdVariant::sse2;
    float level = 0.5f;
};

void BM_Engine (benchmark::State& state, Config config)
{
    Fixture f (config.blockSize, config.level);
    EqEngine engine;
    if (config.forceVariant && ! engine.useVariant (config.variant))
    {
        state.SkipWithError ("variant not supported here");
        return;
    }
    const double flat[numBands] {};
    const bool bypass = config.scenario == Scenario::bypassSettled;
    const bool mono = config.stream == Stream::mono;
    const int mode = config.stream == Stream::mid ? 1 : config.stream == Stream::side ? 2 : 0;
    const double* start = config.scenario == Scenario::idle ? flat : settledGains;
    engine.prepare (rate, ! mono, start, mode, bypass);

    std::array<double, numBands> gains {};
    std::copy (start, start + numBands, gains.begin());
    double sign = 1.0;
    int framesSinceMove = referenceBlock;

    for (auto _ : state)
    {
        // A new target every 512 frames keeps the ramps running all the time.
        if (framesSinceMove >= referenceBlock)
        {
            framesSinceMove = 0;
            if (config.scenario == Scenario::oneFaderRamping)
                gains[2] = 2.0 * (sign = -sign);
            else if (config.scenario == Scenario::allRamping)
            {
                sign = -sign;
                for (std::size_t i = 0; i < gains.size(); ++i)
                    gains[i] = sign * (0.5 + 0.4 * (double) i);
            }
        }
        framesSinceMove += config.blockSize;

        engine.setEngineTargets (gains.data(), mode);
        engine.dryMixTarget = bypass ? 1.0 : 0.0;
        f.refill();
        engine.process (f.left.data(), mono ? nullptr : f.right.data(), config.blockSize);
        benchmark::DoNotOptimize (f.left.data());
        benchmark::DoNotOptimize (f.right.data());
    }
    reportPerFrame (state, config.blockSize);
}

void add (const std::string& name, Config config)
{
    benchmark::RegisterBenchmark (("BM_Engine/" + name).c_str(), BM_Engine, config);
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RegisterBenchmark ("BM_PlainReference", BM_PlainReference);

    const std::pair<const char*, Scenario> scenarios[] { { "ActiveSettled", Scenario::activeSettled },
                                                         { "OneFaderRamping", Scenario::oneFaderRamping },
                                                         { "AllSixRamping", Scenario::allRamping },
                                                         { "Idle", Scenario::idle },
                                                         { "BypassSettled", Scenario::bypassSettled } };
    for (const auto& [name, scenario] : scenarios)
        add (name, { scenario });

    // Mono frames are one channel, the others stereo.
    for (const auto& [name, stream] : { std::pair { "Mid", Stream::mid }, { "Side", Stream::side }, { "Mono", Stream::mono } })
    {
        add (std::string ("ActiveSettled/") + name, { Scenario::activeSettled, stream });
        add (std::string ("OneFaderRamping/") + name, { Scenario::oneFaderRamping, stream });
    }

    const int hostSizes[] { 1, 7, 32, 64, 4096 };
    for (const int size : hostSizes)
    {
        add ("ActiveSettled/block:" + std::to_string (size), { Scenario::activeSettled, Stream::both, size });
        add ("OneFaderRamping/block:" + std::to_string (size), { Scenario::oneFaderRamping, Stream::both, size });
    }

    // Which cascade loop serves a run depends on its length and the instruction set, so every
    // host size is measured on every set: a change to the choice shows here first.
    for (const auto& [name, variant] : { std::pair { "SSE2", SimdVariant::sse2 }, { "AVX", SimdVariant::avx }, { "AVX-512", SimdVariant::avx512 } })
    {
        for (const auto& [scenarioName, scenario] : scenarios)
            if (scenario != Scenario::idle)
                add (std::string (scenarioName) + "/" + name, { scenario, Stream::both, referenceBlock, true, variant });
        for (const int size : hostSizes)
            for (const auto& [scenarioName, scenario] : { std::pair { "ActiveSettled", Scenario::activeSettled }, { "OneFaderRamping", Scenario::oneFaderRamping } })
                add (std::string (scenarioName) + "/block:" + std::to_string (size) + "/" + name, { scenario, Stream::both, size, true, variant });
    }

    // Read as a ratio: Subnormal over Quiet.
    for (const auto& [name, level] : { std::pair { "Quiet", 1e-3f }, { "Subnormal", 1e-39f } })
        add (std::string ("ActiveSettled/input:") + name, { Scenario::activeSettled, Stream::both, referenceBlock, false, SimdVariant::sse2, level });

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
