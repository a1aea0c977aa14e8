// Plays a long stretch of simulated audio through the processor as fast as it can: random block
// sizes from 0 to 4096, all eight parameters automated every block, the bypass switched through
// the parameter and through processBlockBypassed, and now and then NaN, infinite, subnormal and
// 1e30 samples in the input. Fails (exit 1) when the output is not finite 32 samples after the
// last non-finite input, is not bounded once the input has been sane for a while, or when processing
// allocates or locks. What subnormal input costs is measured by KelvaroBench, not here.
//
//   KelvaroSoak [--seconds 600] [--seed 1]

#include "processor/KelvaroProcessor.h"
#include "support/AudioThreadGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 4096;

// Output must be finite this many samples after the last non-finite input: the engine clears a
// poisoned filter at the next 32-sample sub-block start.
constexpr std::int64_t recoverySamples = 32;

// After 1e30 the filters' slowest poles (the 40 Hz shelf) take a while to ring down; once the
// input has been sane for this long, the output must stay within outputBound.
constexpr std::int64_t settleSamples = (std::int64_t) rate * 2;

// Anything larger in the input is not audio.
constexpr float saneLimit = 1e6f;

// Full-scale input with every band at +3 dB, equalised in mid and side: a few times full scale
// at most.
constexpr float outputBound = 8.0f;

struct Options
{
    double seconds = 600.0;
    unsigned seed = 1;
};

Options parse (int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        if (flag == "--seconds")
            o.seconds = std::stod (argv[i + 1]);
        else if (flag == "--seed")
            o.seed = (unsigned) std::stoul (argv[i + 1]);
    }
    return o;
}

class Soak
{
public:
    explicit Soak (unsigned seed) : rng (seed)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);

        for (int i = 0; i < 8; ++i)
            parameters.push_back (processor.getParameters()[i]);
    }

    bool run (std::int64_t totalSamples)
    {
        while (played < totalSamples)
        {
            const int n = std::uniform_int_distribution<int> (0, maxBlock) (rng);
            automate();
            fill (n);
            process (n);
            if (! check (n))
                return false;
            played += n;
            ++blocks;
        }
        return true;
    }

    void report() const
    {
        std::printf ("soak: %.1f s of audio at %.0f Hz in %lld blocks (%lld empty)\n",
                     (double) played / rate, rate, (long long) blocks, (long long) emptyBlocks);
        std::printf ("soak: bad input samples: %lld NaN, %lld infinite, %lld at 1e30, %lld subnormal\n",
                     (long long) nanInputs, (long long) infInputs, (long long) hugeInputs, (long long) subnormalInputs);
        std::printf ("soak: blocks through processBlockBypassed: %lld; with the bypass parameter on: %lld\n",
                     (long long) bypassedCalls, (long long) bypassParamBlocks);
        std::printf ("soak: longest run of non-finite output after a non-finite input: %lld samples (limit %lld)\n",
                     (long long) longestRecovery, (long long) recoverySamples);
        std::printf ("soak: largest output once sane: %.3f (limit %.1f)\n", (double) largestSaneOutput, (double) outputBound);
        std::printf ("soak: allocations %ld, locks %ld while processing\n", allocations, locks);
    }

private:
    std::mt19937 rng;
    KelvaroProcessor processor;
    juce::MidiBuffer midi;
    std::vector<juce::AudioProcessorParameter*> parameters;
    juce::AudioBuffer<float> buffer { 2, maxBlock };
    std::vector<float> input[2] { std::vector<float> (maxBlock), std::vector<float> (maxBlock) };

    std::int64_t played = 0, blocks = 0, emptyBlocks = 0;
    std::int64_t lastNonFinite = -1'000'000'000, lastInsane = -1'000'000'000;
    std::int64_t longestRecovery = 0;
    std::int64_t nanInputs = 0, infInputs = 0, hugeInputs = 0, subnormalInputs = 0;
    std::int64_t bypassedCalls = 0, bypassParamBlocks = 0;
    float largestSaneOutput = 0.0f;
    long allocations = 0, locks = 0;
    bool viaBypassedCall = false;
    float stereo = 0.0f, bypass = 0.0f;
    float gains[numBands] {};
    double phase = 0.0;

    float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }
    bool chance (double p) { return std::bernoulli_distribution (p) (rng); }

    void set (int index, float plain)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(std::size_t) index]);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Every parameter gets a value every block: the gains wander, with a jump now and then; the
    // mode and both bypass paths change now and then.
    void automate()
    {
        for (int i = 0; i < numBands; ++i)
        {
            gains[i] = chance (0.02) ? uniform (-3.0f, 3.0f) : std::clamp (gains[i] + uniform (-0.2f, 0.2f), -3.0f, 3.0f);
            set (i, gains[i]);
        }
        if (chance (0.02))
            stereo = (float) std::uniform_int_distribution<int> (0, 2) (rng);
        if (chance (0.03))
            bypass = 1.0f - bypass;
        if (chance (0.03))
            viaBypassedCall = ! viaBypassedCall;
        set (6, stereo);
        set (7, bypass);
    }

    // Noise and a sweeping tone near full scale, with bad samples now and then.
    void fill (int n)
    {
        const double step = 2.0 * juce::MathConstants<double>::pi * uniform (20.0f, 20000.0f) / rate;
        for (int i = 0; i < n; ++i)
        {
            phase += step;
            const float tone = 0.5f * (float) std::sin (phase);
            input[0][(std::size_t) i] = tone + uniform (-0.4f, 0.4f);
            input[1][(std::size_t) i] = -tone + uniform (-0.4f, 0.4f);
        }

        if (n > 0 && chance (0.05))
        {
            const int count = std::uniform_int_distribution<int> (1, 8) (rng);
            for (int k = 0; k < count; ++k)
            {
                const auto at = (std::size_t) std::uniform_int_distribution<int> (0, n - 1) (rng);
                const int channel = std::uniform_int_distribution<int> (0, 2) (rng); // 2: both
                const float bad = badSample();
                for (int c = 0; c < 2; ++c)
                    if (channel == c || channel == 2)
                        input[c][at] = bad;
            }
        }

        // Resizing moves the second channel within the allocation, so it comes before the copy.
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input[c].data(), n);
    }

    float badSample()
    {
        switch (std::uniform_int_distribution<int> (0, 3) (rng))
        {
            case 0:
                ++nanInputs;
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                ++infInputs;
                return chance (0.5) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            case 2:
                ++hugeInputs;
                return chance (0.5) ? 1e30f : -1e30f;
            default:
                ++subnormalInputs;
                return uniform (-1.0f, 1.0f) * std::numeric_limits<float>::denorm_min() * 1000.0f;
        }
    }

    void process (int n)
    {
        {
            const testsupport::AudioThreadGuard guard;
            if (viaBypassedCall)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            allocations += guard.allocations();
            locks += guard.locks();
        }
        bypassedCalls += viaBypassedCall ? 1 : 0;
        bypassParamBlocks += bypass > 0.5f ? 1 : 0;
        emptyBlocks += n == 0 ? 1 : 0;
    }

    bool check (int n)
    {
        if (allocations != 0 || locks != 0)
            return fail ("processing allocated or locked");

        for (int i = 0; i < n; ++i)
        {
            const std::int64_t at = played + i;
            for (const auto& channel : input)
            {
                const float x = channel[(std::size_t) i];
                if (! std::isfinite (x))
                    lastNonFinite = at;
                if (! (std::abs (x) <= saneLimit))
                    lastInsane = at;
            }

            for (int c = 0; c < 2; ++c)
            {
                const float y = buffer.getSample (c, i);
                if (! std::isfinite (y))
                {
                    longestRecovery = std::max (longestRecovery, at - lastNonFinite);
                    if (at - lastNonFinite >= recoverySamples)
                        return fail ("output not finite " + std::to_string (at - lastNonFinite) + " samples after the last non-finite input");
                }
                else if (at - lastInsane > settleSamples)
                {
                    largestSaneOutput = std::max (largestSaneOutput, std::abs (y));
                    if (std::abs (y) > outputBound)
                        return fail ("output " + std::to_string (y) + " once the input was sane");
                }
            }
        }
        return true;
    }

    bool fail (const std::string& why) const
    {
        std::fprintf (stderr, "soak failed after %.3f s of audio: %s\n", (double) played / rate, why.c_str());
        return false;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto options = parse (argc, argv);

    Soak soak (options.seed);
    const bool ok = soak.run ((std::int64_t) (options.seconds * rate));
    soak.report();
    return ok ? 0 : 1;
}
