// Engine cost per stereo frame in 512-frame blocks at 48 kHz, "Both" mode, next to a plain
// scalar reference (two channels of six fixed biquads) so every figure reads as a ratio.

#include "processor/EqEngine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 48000.0;
constexpr double settledGains[numBands] { 2.0, -1.5, 1.0, -2.5, 1.5, 3.0 };

struct Fixture
{
    std::vector<float> left, right, sourceL, sourceR;
    unsigned savedCsr = _mm_getcsr();

    Fixture()
    {
        _mm_setcsr (savedCsr | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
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

void reportPerFrame (benchmark::State& state)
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
            for (int n = 0; n < blockSize; ++n)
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
    reportPerFrame (state);
}

enum class Scenario
{
    activeSettled,
    oneFaderRamping,
    allRamping,
    idle,
    bypassSettled
};

void BM_Engine (benchmark::State& state, Scenario scenario)
{
    Fixture f;
    EqEngine engine;
    const double flat[numBands] {};
    const bool bypass = scenario == Scenario::bypassSettled;
    const double* start = scenario == Scenario::idle ? flat : settledGains;
    engine.prepare (rate, true, start, 0, bypass);

    std::array<double, numBands> gains {};
    std::copy (start, start + numBands, gains.begin());
    double sign = 1.0;

    for (auto _ : state)
    {
        // A new target every block keeps the ramps running all the time.
        if (scenario == Scenario::oneFaderRamping)
            gains[2] = 2.0 * (sign = -sign);
        else if (scenario == Scenario::allRamping)
        {
            sign = -sign;
            for (std::size_t i = 0; i < gains.size(); ++i)
                gains[i] = sign * (0.5 + 0.4 * (double) i);
        }

        engine.setEngineTargets (gains.data(), 0);
        engine.dryMixTarget = bypass ? 1.0 : 0.0;
        f.refill();
        engine.process (f.left.data(), f.right.data(), blockSize);
        benchmark::DoNotOptimize (f.left.data());
        benchmark::DoNotOptimize (f.right.data());
    }
    reportPerFrame (state);
}
} // namespace

BENCHMARK (BM_PlainReference);
BENCHMARK_CAPTURE (BM_Engine, ActiveSettled, Scenario::activeSettled);
BENCHMARK_CAPTURE (BM_Engine, OneFaderRamping, Scenario::oneFaderRamping);
BENCHMARK_CAPTURE (BM_Engine, AllSixRamping, Scenario::allRamping);
BENCHMARK_CAPTURE (BM_Engine, Idle, Scenario::idle);
BENCHMARK_CAPTURE (BM_Engine, BypassSettled, Scenario::bypassSettled);

BENCHMARK_MAIN();
