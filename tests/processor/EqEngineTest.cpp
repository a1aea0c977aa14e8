/*
 * Tests the equaliser engine and its cascades: ramps that land exactly, the stereo modes, the
 * bypass crossfade, sub-blocks that carry their phase across host blocks, recovery from non-finite
 * samples, and the SIMD loops. Most checks compare buffers bit for bit. The comparison is made
 * against a mono engine, against the untouched input, or against the plain per-sample
 * ReferenceEngine and ReferenceCascade. Each engine test holds a FlushDenormals for its whole
 * body. The random sessions at the end run once for each SIMD variant the processor supports.
 */
#include "processor/DualCascade.h"
#include "processor/EqEngine.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace
{
// The processor runs the engine with denormals flushed; so do these tests.
struct FlushDenormals
{
    // The register is read when the object is built and written back by the destructor. Flushing
    // therefore lasts exactly the object's scope and leaves later tests with the settings they
    // had.
    unsigned int saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON); }
    ~FlushDenormals() { _mm_setcsr (saved); }
};

// Gives uniform samples in [-amplitude, amplitude). One seed always yields one buffer, which lets
// two engines be fed identical input.
std::vector<float> noise (int n, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v ((std::size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    // An empty vector's data() may be null, which memcmp may not be given even for 0 bytes.
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
}

// Zero gain in every band. someGains moves every band and is the target most tests prepare with or
// ramp to.
constexpr double flat[numBands] {};
constexpr double someGains[numBands] { 2.5, -1.75, 3.0, -3.0, 1.25, -0.5 };

// Counts advance calls until rampStepsLeft reaches zero, and returns 0 when no ramp is pending.
int stepsToLand (EqCascade& c)
{
    int steps = 0;
    while (c.rampStepsLeft > 0)
    {
        c.advance();
        ++steps;
    }
    return steps;
}
} // namespace

TEST (EqCascade, RampLengthPerRateAndExactLanding)
{
    // Each expected count is the rate divided by 800, rounded up: 44100 / 800 = 55.125 gives 56,
    // and 88200 / 800 = 110.25 gives 111.
    const std::pair<double, int> cases[] { { 22050, 28 }, { 32000, 40 }, { 44100, 56 }, { 48000, 60 },
                                           { 88200, 111 }, { 96000, 120 }, { 192000, 240 } };
    for (const auto& [rate, expectedSteps] : cases)
    {
        EqCascade c;
        c.sampleRate = rate;
        // reset comes before setTargets, so the cascade starts from its reset gains and ramps
        // toward someGains.
        c.reset();
        c.setTargets (someGains);
        EXPECT_EQ (c.rampStepsLeft, expectedSteps) << rate;
        for (int i = 1; i < expectedSteps; ++i)
            c.advance();
        EXPECT_EQ (c.rampStepsLeft, 1);
        // One step short of the end, band 3 must not have arrived yet, so the final advance is the
        // one that lands.
        EXPECT_NE (c.gainDb[3], someGains[3]);
        c.advance();
        EXPECT_EQ (c.rampStepsLeft, 0);
        for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        {
            // These are exact comparisons on doubles. The landing must give the target itself and
            // the very coefficients designMatchedBiquad makes for it, not values off by the
            // rounding of summed steps.
            EXPECT_EQ (c.gainDb[i], someGains[i]) << rate << " band " << i;
            const auto& b = bandTable[i];
            EXPECT_EQ (c.coefficients[i], designMatchedBiquad (b.type, b.frequency, b.q, someGains[i], rate));
        }
    }
}

TEST (EqCascade, NewTargetMidRampStartsAFreshRampAndTheSameTargetChangesNothing)
{
    // No sampleRate is set here, yet the test expects 60-step ramps, the count the table gives for
    // 48000.
    EqCascade c;
    c.reset();
    c.setTargets (someGains);
    for (int i = 0; i < 30; ++i)
        c.advance();

    const auto stepBefore = c.stepDb;
    // Asking again for the target already being ramped to must keep the 30 steps left and the same
    // step sizes, not restart.
    c.setTargets (someGains);
    EXPECT_EQ (c.rampStepsLeft, 30);
    EXPECT_EQ (c.stepDb, stepBefore);

    const auto halfway = c.gainDb;
    // After 30 of 60 equal steps each gain is about half its target. NEAR allows for the rounding
    // of the summed steps.
    EXPECT_NEAR (halfway[0], someGains[0] / 2.0, 1e-12);
    c.setTargets (flat);
    EXPECT_EQ (c.rampStepsLeft, 60);
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        EXPECT_EQ (c.stepDb[i], (0.0 - halfway[i]) / 60);
    EXPECT_EQ (stepsToLand (c), 60);
    EXPECT_EQ (c.gainDb, (std::array<double, numBands> {}));
}

TEST (EqEngine, StereoModesActOnTheirPartOfTheImageOnly)
{
    FlushDenormals ftz;
    const int n = 2048;
    const auto x = noise (n, 1);

    // A mono engine is the yardstick: it equalises one channel with all six bands at full scale.
    EqEngine mono;
    // Mode 2 is passed to a mono engine, yet the next test expects the mono path to apply every
    // band whatever the mode.
    mono.prepare (48000.0, false, someGains, 2, false);
    auto monoOut = x;
    mono.process (monoOut.data(), nullptr, n);
    // If the yardstick equalled its input, every comparison below could pass trivially.
    ASSERT_FALSE (bitIdentical (monoOut, x));

    // Negating a float is exact, so the side case can demand a right channel that is the bit-exact
    // negation of the mono output.
    std::vector<float> negX (x.size()), negMonoOut (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        negX[i] = -x[i];
        negMonoOut[i] = -monoOut[i];
    }

    struct Case
    {
        int mode;
        bool midFiltered, sideFiltered;
    };
    // Mode 0 filters both mid and side, mode 1 mid only, mode 2 side only, as each Case lists.
    for (const auto& c : { Case { 0, true, true }, Case { 1, true, false }, Case { 2, false, true } })
    {
        // Pure mid (L = R) and pure side (L = -R) inputs each pass one cascade only.
        EqEngine e;
        e.prepare (48000.0, true, someGains, c.mode, false);
        auto l = x, r = x;
        e.process (l.data(), r.data(), n);
        EXPECT_TRUE (bitIdentical (l, c.midFiltered ? monoOut : x)) << "mode " << c.mode;
        EXPECT_TRUE (bitIdentical (r, c.midFiltered ? monoOut : x)) << "mode " << c.mode;

        // Preparing again clears the state the mid input left, so the side input starts from the
        // same point the mono yardstick did.
        e.prepare (48000.0, true, someGains, c.mode, false);
        l = x;
        r = negX;
        e.process (l.data(), r.data(), n);
        EXPECT_TRUE (bitIdentical (l, c.sideFiltered ? monoOut : x)) << "mode " << c.mode;
        EXPECT_TRUE (bitIdentical (r, c.sideFiltered ? negMonoOut : negX)) << "mode " << c.mode;
    }
}

TEST (EqEngine, MonoPathUsesEveryBandWhateverTheModeAndAStereoEngineWithoutRightTakesIt)
{
    FlushDenormals ftz;
    const int n = 1000;
    const auto x = noise (n, 2, 1.0f);

    // setTargets comes before reset here, the reverse of the ramp tests. The engine prepared with
    // these gains must match this cascade from the very first sample.
    ReferenceCascade direct;
    direct.sampleRate = 44100.0;
    direct.setTargets (someGains);
    direct.reset();
    std::vector<float> expected (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        expected[i] = (float) direct.processSample (x[i]);

    for (int mode = 0; mode < 3; ++mode)
    {
        EqEngine e;
        e.prepare (44100.0, false, someGains, mode, false);
        auto out = x;
        e.process (out.data(), nullptr, n);
        EXPECT_TRUE (bitIdentical (out, expected)) << "mode " << mode;
    }

    // Prepared for stereo but given one channel: in "Side" the mid cascade is flat, so the
    // channel passes unchanged.
    EqEngine e;
    e.prepare (48000.0, true, someGains, 2, false);
    auto out = x;
    e.process (out.data(), nullptr, n);
    EXPECT_TRUE (bitIdentical (out, x));
}

TEST (EqEngine, SettledFlatEngineReturnsBlocksUntouched)
{
    FlushDenormals ftz;
    EqEngine e;
    // Running 100 samples with someGains first gives the flat target below a real ramp to make.
    e.prepare (48000.0, true, someGains, 0, false);
    auto l = noise (4096, 3), r = noise (4096, 4);
    e.process (l.data(), r.data(), 100);

    e.setEngineTargets (flat, 0);
    // The ramp's 60 steps end 28 + 59 x 32 samples on; one sub-block later the cascades are idle.
    e.process (l.data() + 100, r.data() + 100, 28 + 59 * 32 + 32 + 1);
    EXPECT_FALSE (e.mid.active);
    EXPECT_FALSE (e.side.active);

    auto l2 = noise (512, 5), r2 = noise (512, 6);
    const auto l2In = l2, r2In = r2;
    e.process (l2.data(), r2.data(), 512);
    EXPECT_TRUE (bitIdentical (l2, l2In));
    EXPECT_TRUE (bitIdentical (r2, r2In));
    // With 32-sample sub-blocks, 100 + 2049 + 512 samples would carry the phase to 5. The test
    // instead expects 0 once a block has passed through the idle cascades.
    EXPECT_EQ (e.subBlockPhase, 0);
}

TEST (EqEngine, CrossfadeLandsOnTheLastStepAndThenLeavesTheBufferAlone)
{
    FlushDenormals ftz;
    // At 48000 the fade must end on sample 960 and not one sample earlier; at 44100 it must end on
    // sample 883.
    const std::pair<double, int> cases[] { { 48000.0, 960 }, { 44100.0, 883 } };
    for (const auto& [rate, landing] : cases)
    {
        EqEngine e;
        e.prepare (rate, true, someGains, 0, false);
        auto l = noise (landing, 7), r = noise (landing, 8);
        // A dry mix target of 1.0 is the bypassed side, as the random sessions below set it.
        e.dryMixTarget = 1.0;
        e.process (l.data(), r.data(), landing - 1);
        EXPECT_LT (e.dryMix, 1.0) << rate;
        e.process (l.data() + landing - 1, r.data() + landing - 1, 1);
        EXPECT_EQ (e.dryMix, 1.0) << rate;

        auto dl = noise (300, 9), dr = noise (300, 10);
        const auto dlIn = dl, drIn = dr;
        // Once fully dry, the engine must hand blocks back bit for bit unchanged.
        e.process (dl.data(), dr.data(), 300);
        EXPECT_TRUE (bitIdentical (dl, dlIn));
        EXPECT_TRUE (bitIdentical (dr, drIn));

        e.dryMixTarget = 0.0;
        auto back = noise (landing, 11), backR = noise (landing, 12);
        // Fading back to fully wet must take the same number of samples at that rate.
        e.process (back.data(), backR.data(), landing);
        EXPECT_EQ (e.dryMix, 0.0) << rate;
    }
}

TEST (EqEngine, BypassFadeOnAMonoBufferWritesOnlyTheOneChannel)
{
    FlushDenormals ftz;
    EqEngine e;
    ReferenceEngine ref;
    e.prepare (48000.0, false, someGains, 0, false);
    ref.prepare (48000.0, false, someGains, 0, false);
    e.dryMixTarget = ref.dryMixTarget = 1.0;

    auto a = noise (700, 13), b = a;
    // 700 samples fall short of the 960 the fade takes at 48000, so the fade is caught part way.
    // The bounds on dryMix confirm this, and the right pointer is null throughout.
    e.process (a.data(), nullptr, 700);
    ref.process (b.data(), nullptr, 700);
    EXPECT_TRUE (bitIdentical (a, b));
    EXPECT_GT (e.dryMix, 0.0);
    EXPECT_LT (e.dryMix, 1.0);
}

TEST (EqEngine, SubBlocksRunAcrossBlockBoundaries)
{
    FlushDenormals ftz;
    EqEngine e;
    // The engine is prepared flat, and a ramp toward someGains is set before any sample, so block
    // 1 takes its first step at sample 0.
    e.prepare (48000.0, true, flat, 0, false);
    e.setEngineTargets (someGains, 0);

    // Sub-blocks start at sample 0 of block 1, 12 of block 2, none in block 3, 4 of block 4 and
    // 16 of block 5: one ramp step each time, and the phase carried over.
    const int expectedStepsTaken[] { 1, 2, 2, 3, 4 };
    // Each block adds 20 samples to the phase, which wraps at 32: 20, 40 - 32 = 8, 28, 48 - 32 =
    // 16, 36 - 32 = 4.
    const int expectedPhase[] { 20, 8, 28, 16, 4 };
    for (int block = 0; block < 5; ++block)
    {
        auto l = noise (20, 20u + (unsigned) block), r = noise (20, 40u + (unsigned) block);
        e.process (l.data(), r.data(), 20);
        // The ramp at 48000 has 60 steps, so 60 minus the steps left counts the steps taken.
        EXPECT_EQ (60 - e.mid.rampStepsLeft, expectedStepsTaken[block]) << "block " << block;
        EXPECT_EQ (e.subBlockPhase, expectedPhase[block]) << "block " << block;
    }
}

TEST (EqEngine, NonFiniteInputIsForgottenAtTheNextSubBlock)
{
    FlushDenormals ftz;
    EqEngine e, fresh;
    e.prepare (48000.0, true, someGains, 0, false);
    fresh.prepare (48000.0, true, someGains, 0, false);

    auto l = noise (512, 30), r = noise (512, 31);
    // Both bad samples fall in the sub-block covering samples 32 to 63, so sample 64 begins the
    // first clean one.
    l[40] = std::numeric_limits<float>::quiet_NaN();
    r[45] = std::numeric_limits<float>::infinity();
    // Copies are taken before processing, so the fresh engine sees the input from sample 64 on.
    auto fl = std::vector<float> (l.begin() + 64, l.end()), fr = std::vector<float> (r.begin() + 64, r.end());

    e.process (l.data(), r.data(), 512);
    // The bad sample itself still reaches the output; only what the engine carries afterwards is
    // dropped.
    EXPECT_TRUE (std::isnan (l[40]));

    // From the sub-block after the bad samples the engine behaves as if freshly prepared.
    fresh.process (fl.data(), fr.data(), (int) fl.size());
    // The fresh engine starts its sub-blocks at 64, on a 32-sample boundary like the engine's own,
    // so the two outputs line up sample for sample.
    EXPECT_TRUE (bitIdentical (std::vector<float> (l.begin() + 64, l.end()), fl));
    EXPECT_TRUE (bitIdentical (std::vector<float> (r.begin() + 64, r.end()), fr));
}

// The engine takes the AVX loop where the processor has it; both must give the same bytes.
TEST (DualCascade, AvxAndSse2LoopsAgreeBitForBit)
{
    if (! DualCascade::hasAvx())
        GTEST_SKIP() << "no AVX on this processor";

    FlushDenormals ftz;
    EqCascade mid, side;
    const double sideGains[numBands] { -3.0, 2.0, -0.5, 1.5, -2.25, 0.75 };
    // Uses the same setTargets-then-reset order as the reference cascade.
    mid.setTargets (someGains);
    side.setTargets (sideGains);
    mid.reset();
    side.reset();
    // Each band gets distinct non-zero state. A loop that ignored the stored state, or mixed up
    // bands or cascades, would then show in the output.
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        mid.state[i] = { 0.01 * (double) i, -0.02 }, side.state[i] = { -0.03, 0.005 * (double) i };

    // Both loops are built from the same mid and side cascades, so they start alike.
    DualCascade narrow (mid, side), wide (mid, side);
    auto l1 = noise (1000, 50), r1 = noise (1000, 51);
    auto l2 = l1, r2 = r1;
    narrow.processWetSse2 (l1.data(), r1.data(), 1000);
    wide.processWetAvx (l2.data(), r2.data(), 1000);
    EXPECT_TRUE (bitIdentical (l1, l2));
    EXPECT_TRUE (bitIdentical (r1, r2));

    // store writes into fresh copies, which can be compared with each other and with the untouched
    // originals.
    EqCascade m1 = mid, s1 = side, m2 = mid, s2 = side;
    narrow.store (m1, s1);
    wide.store (m2, s2);
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
    {
        // Comparing bytes rather than values makes signed zeros and NaN payloads count too.
        EXPECT_EQ (std::memcmp (&m1.state[i], &m2.state[i], sizeof (BiquadState)), 0) << i;
        EXPECT_EQ (std::memcmp (&s1.state[i], &s2.state[i], sizeof (BiquadState)), 0) << i;
    }
    // This proves store wrote back the state the run reached. Had it left the copies as they were,
    // the byte checks above would pass without checking anything.
    EXPECT_NE (m1.state[0].s1, mid.state[0].s1);
}

// Equal bytes, except that a NaN matches any NaN: which payload survives when two NaNs meet in
// one addition is the processor's choice, not the algorithm's.
bool sameOutput (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    // Positions where both hold a NaN are skipped. Any other byte difference, including +0 against
    // -0, fails.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (! (std::isnan (a[i]) && std::isnan (b[i])) && std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return false;
    return true;
}

const char* variantName (SimdVariant v)
{
    switch (v)
    {
        case SimdVariant::sse2:   return "SSE2";
        case SimdVariant::avx:    return "AVX";
        case SimdVariant::avx512: return "AVX-512";
    }
    // Reached only for a value outside the three listed.
    return "?";
}

// The fast paths (the pipelined cascades on each instruction set this processor has, the
// one-sample-at-a-time runs, selective and shared designs, whole settled blocks) against the plain
// per-sample algorithm over random sessions of gain moves, mode switches, bypass, stray non-finite
// samples and block sizes, the host sizes 1, 7, 32, 64 and 4096 among them.
TEST (EqEngine, FastPathsAreBitIdenticalToThePlainAlgorithm)
{
    FlushDenormals ftz;
    int variantsRun = 0;
    for (const auto variant : { SimdVariant::sse2, SimdVariant::avx, SimdVariant::avx512 })
    {
        if (! simdVariantSupported (variant))
        {
            std::cout << variantName (variant) << " not supported here: not checked\n";
            continue;
        }
        ++variantsRun;
        // The generator is reseeded for each variant, so every variant plays the same sessions.
        std::mt19937 rng (1234);
        for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
            for (const bool stereo : { true, false })
                for (const bool giveRight : { true, false })
                {
                    // Only a stereo engine is given a right channel. A stereo engine given only
                    // the left covers the one-channel path.
                    if (giveRight && ! stereo)
                        continue;
                    EqEngine fast;
                    ASSERT_TRUE (fast.useVariant (variant));
                    ReferenceEngine ref;
                    double gains[numBands] {};
                    int mode = 0;
                    bool bypass = false;
                    fast.prepare (rate, stereo, gains, mode, bypass);
                    ref.prepare (rate, stereo, gains, mode, bypass);

                    const int hostSizes[] { 1, 7, 32, 64, 4096 };
                    // event draws 0 to 11, but only 0 to 5 change anything, so about half the
                    // blocks keep their settings. blockSize can draw 0.
                    std::uniform_int_distribution<int> blockSize (0, 700), event (0, 11), band (0, numBands - 1), pick (0, 4);
                    std::uniform_real_distribution<double> gain (-3.0, 3.0);
                    for (int block = 0; block < 200; ++block)
                    {
                        bool strayValue = false;
                        switch (event (rng))
                        {
                            case 0: gains[band (rng)] = gain (rng); break;
                            case 1: for (auto& g : gains) g = gain (rng); break;
                            case 2: mode = (mode + 1) % 3; break;
                            case 3: bypass = ! bypass; break;
                            case 4: for (auto& g : gains) g = 0.0; break;
                            case 5: strayValue = true; break;
                            default: break;
                        }
                        fast.setEngineTargets (gains, mode);
                        ref.setEngineTargets (gains, mode);
                        fast.dryMixTarget = ref.dryMixTarget = bypass ? 1.0 : 0.0;

                        // Every third block takes a host size and the rest a random size from 0 to
                        // 700.
                        const int n = block % 3 == 0 ? hostSizes[pick (rng)] : blockSize (rng);
                        auto l = noise (n, (unsigned) block), r = noise (n, (unsigned) block + 1000u);
                        // Even blocks spoil the left channel and odd blocks the right, at index
                        // block * 7919 % n. Blocks with block % 4 below 2 get a NaN, the others
                        // minus infinity.
                        if (strayValue && n > 0)
                            (block % 2 == 0 ? l : r)[(std::size_t) (block * 7919 % n)] = block % 4 < 2 ? std::numeric_limits<float>::quiet_NaN()
                                                                                                         : -std::numeric_limits<float>::infinity();
                        auto rl = l, rr = r;
                        fast.process (l.data(), giveRight ? r.data() : nullptr, n);
                        ref.process (rl.data(), giveRight ? rr.data() : nullptr, n);
                        // ASSERT stops at the first divergence, since the state carried into later
                        // blocks would differ as well.
                        ASSERT_TRUE (sameOutput (l, rl)) << variantName (variant) << " rate " << rate << " block " << block << " size " << n;
                        ASSERT_TRUE (sameOutput (r, rr)) << variantName (variant) << " rate " << rate << " block " << block << " size " << n;
                        // The sub-block phase must agree as well as the samples.
                        ASSERT_EQ (fast.subBlockPhase, ref.subBlockPhase);
                    }
                }
    }
    // At least one variant must have run, so the test cannot pass by skipping them all.
    EXPECT_GE (variantsRun, 1);
}

// The engine's choice at load is the widest variant the processor has, and a variant it lacks
// cannot be forced on it.
TEST (EqEngine, VariantChosenAtLoadIsTheWidestSupported)
{
    const auto best = bestSimdVariant();
    EXPECT_TRUE (simdVariantSupported (best));
    EXPECT_TRUE (simdVariantSupported (SimdVariant::sse2));
    // If SSE2 is the widest supported, AVX must be absent; if AVX-512 is the widest, AVX must be
    // present too.
    if (best == SimdVariant::sse2)
    {
        EXPECT_FALSE (simdVariantSupported (SimdVariant::avx));
    }
    if (best != SimdVariant::avx512)
    {
        EqEngine e;
        // Forcing AVX-512 on a processor whose best variant is narrower must be refused and return
        // false.
        EXPECT_FALSE (e.useVariant (SimdVariant::avx512));
    }
    else
    {
        EXPECT_TRUE (simdVariantSupported (SimdVariant::avx));
    }
}
