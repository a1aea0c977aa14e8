/*
 * Checks that the block RMS level, through the chosen path and through each SIMD sum of squares
 * the processor supports, stays within one float ulp of a plain serial sum. Seeded signals of four
 * shapes and many lengths go through every sum, and an empty block must give zero.
 */
#include "processor/BlockLevel.h"
#include "processor/CascadePipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// The serial sum the level is defined by.
float serialRms (const std::vector<float>& x)
{
    // Each square is taken in float but added in double, so the reference carries no float
    // rounding from the long sum.
    double sum = 0.0;
    for (const float v : x)
        sum += v * v;
    return (float) std::sqrt (sum / (double) x.size());
}

bool withinOneUlp (float expected, float actual)
{
    // Accepts the expected value itself or the float just above or just below it.
    return actual == expected || actual == std::nextafter (expected, INFINITY) || actual == std::nextafter (expected, -INFINITY);
}

std::vector<float> signal (const std::string& kind, int n)
{
    // The fixed seed makes the same kind and length give the same samples on every call, so a
    // failure repeats exactly.
    std::mt19937 rng (99);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x ((std::size_t) n);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The square is seven samples at +1, then seven at -1. The spikes are one sample in 97, up
        // to 3000, among hiss no larger than 1e-5. Any other kind is a sine with a slight noisy
        // wobble.
        if (kind == "noise")
            x[i] = 0.5f * dist (rng);
        else if (kind == "square")
            x[i] = (i / 7) % 2 == 0 ? 1.0f : -1.0f;
        else if (kind == "spikes in hiss") // squares spanning sixteen decades
            x[i] = i % 97 == 3 ? 3.0e3f * dist (rng) : 1.0e-5f * dist (rng);
        else
            x[i] = std::sin (0.01f * (float) i) * (1.0f + 1.0e-3f * dist (rng));
    }
    return x;
}
} // namespace

// Every sum the level can take, on lengths around the vector widths and long blocks, against the
// serial sum: never more than one float ulp apart.
TEST (BlockLevel, StaysWithinOneUlpOfTheSerialSum)
{
    struct Sum
    {
        const char* name;
        bool available;
        std::function<float (const std::vector<float>&)> level;
    };
    const Sum sums[] {
        { "chosen", true, [] (const std::vector<float>& x) { return channelRmsLevel (x.data(), (int) x.size()); } },
        { "SSE2", true, [] (const std::vector<float>& x) { return (float) std::sqrt (sumOfSquaresSse2 (x.data(), (int) x.size()) / (double) x.size()); } },
        { "AVX", simdVariantSupported (SimdVariant::avx),
          [] (const std::vector<float>& x) { return (float) std::sqrt (sumOfSquaresAvx (x.data(), (int) x.size()) / (double) x.size()); } },
        { "AVX-512", simdVariantSupported (SimdVariant::avx512),
          [] (const std::vector<float>& x) { return (float) std::sqrt (sumOfSquaresAvx512 (x.data(), (int) x.size()) / (double) x.size()); } },
    };
    for (const auto& sum : sums)
    {
        // A variant the processor lacks is skipped rather than failed.
        if (! sum.available)
            continue;
        for (const char* kind : { "noise", "square", "spikes in hiss", "sine" })
            for (const int n : { 1, 7, 8, 15, 16, 17, 31, 512, 4099, 100003, 1000000 })
            {
                const auto x = signal (kind, n);
                const float expected = serialRms (x);
                const float actual = sum.level (x);
                EXPECT_TRUE (withinOneUlp (expected, actual)) << sum.name << ", " << kind << ", " << n << " samples: " << expected << " vs " << actual;
            }
    }
    // The serial formula would divide zero by zero here, so the level must give 0 instead.
    EXPECT_EQ (channelRmsLevel (nullptr, 0), 0.0f);
}
