#pragma once

// The pipelined cascade, written once over a vector type V that each instruction set's source
// file defines before including this. Everything here has internal linkage: copies compiled for
// different instruction sets must never be merged by the linker, or an older processor could be
// handed code it cannot run. For the same reason nothing here calls the standard library.
//
// V gives the register type T (GCC's vector types, whose +, - and * are the lane-wise IEEE
// operations, never contracted here) and the shuffles and masks that differ between sets.
// Lane layout: lane l = band x C + cascade (C = 2 cascades for mid and side, else 1), packed
// into R registers of W lanes. A step moves every band's output C lanes up to become the next
// band's input, and the new sample enters at the bottom.

#include "processor/CascadePipeline.h"

#include <emmintrin.h>

namespace
{
constexpr int depth = numBands; // band k works on the sample that entered k steps earlier

// Which bands work in a step outside the run's middle: while the pipeline fills, those that
// already have a sample of the run (band <= t); while it drains, those that still have one
// (band > t - n). Runs are at least as long as the pipeline, so no step needs both.
enum class Mask
{
    none,
    fill,
    drain
};

struct Fade
{
    double mix, target, step;

    // The engine's clamped step, with std::min and std::max spelled out.
    [[gnu::always_inline]] void advance() noexcept
    {
        if (mix == target)
            return;
        if (target > mix)
        {
            const double next = mix + step;
            mix = target < next ? target : next;
        }
        else
        {
            const double next = mix - step;
            mix = next < target ? target : next;
        }
    }
};

template <PipelineFade fade>
[[gnu::always_inline]] inline void writeChannel (float* out, double dry, double wet, const Fade& f) noexcept
{
    if constexpr (fade == PipelineFade::wet)
        *out = (float) wet;
    else if constexpr (fade == PipelineFade::moving)
    {
        if (f.mix == 0.0)
            *out = (float) wet;
        else if (f.mix < 1.0)
            *out = (float) ((dry - wet) * f.mix + wet);
    }
}

// What enters the pipeline and what is made of its results, a chunk of samples at a time so the
// coding and the fade stay out of the pipeline's steps. Samples [from, to) are read into or
// written from dst/src, C doubles per sample (mid, side for both cascades). The mid or side value
// that no cascade filters is formed again from the untouched input, which gives the same bits as
// keeping it.
template <PipelineFeed feed, PipelineFade fade>
struct Io
{
    static constexpr int C = feed == PipelineFeed::both ? 2 : 1;

    float* left;
    float* right;
    Fade f;

    [[gnu::always_inline]] void read (int from, int to, double* dst) const noexcept
    {
        for (int n = from; n < to; ++n, dst += C)
        {
            const double L = left[n];
            if constexpr (feed == PipelineFeed::mono)
                dst[0] = L;
            else
            {
                const double R = right[n];
                if constexpr (feed != PipelineFeed::sideOnly)
                    dst[0] = (L + R) * 0.5;
                if constexpr (feed != PipelineFeed::midOnly)
                    dst[C - 1] = (L - R) * 0.5;
            }
        }
    }

    [[gnu::always_inline]] void write (int from, int to, const double* src) noexcept
    {
        if constexpr (fade == PipelineFade::dry)
            return; // the cascades keep running so the state is right when the fade comes back
        for (int n = from; n < to; ++n, src += C)
        {
            const double L = left[n];
            if constexpr (feed == PipelineFeed::mono)
            {
                if constexpr (fade == PipelineFade::moving)
                    f.advance();
                writeChannel<fade> (left + n, L, src[0], f);
            }
            else
            {
                const double R = right[n];
                const double m = feed == PipelineFeed::sideOnly ? (L + R) * 0.5 : src[0];
                const double s = feed == PipelineFeed::midOnly ? (L - R) * 0.5 : src[C - 1];
                const double wetL = s + m;
                const double wetR = m - s;
                if constexpr (fade == PipelineFade::moving)
                    f.advance();
                writeChannel<fade> (left + n, L, wetL, f);
                writeChannel<fade> (right + n, R, wetR, f);
            }
        }
    }
};

template <class V, int C>
struct PipelineLanes
{
    using T = typename V::T;
    static constexpr int W = sizeof (T) / sizeof (double);

    static T load (const double* p) noexcept { return *reinterpret_cast<const T*> (p); }
    static void store (double* p, T v) noexcept { *reinterpret_cast<T*> (p) = v; }

    // Stores the last band's C lanes.
    static void storeResult (double* p, T v) noexcept
    {
        const __m128d two = V::template pair<outLane / 2> (v);
        if constexpr (C == 2)
            _mm_store_pd (p, two);
        else if constexpr (outLane % 2 == 0)
            _mm_store_sd (p, two);
        else
            _mm_storeh_pd (p, two);
    }
    static constexpr int lanes = depth * C;
    static constexpr int R = (lanes + W - 1) / W;
    static constexpr int outRegister = (lanes - C) / W;
    static constexpr int outLane = (lanes - C) % W;

    using Coefficients = double[5][R * W]; // b0, b1, b2, a1, a2 by lane

    // Each lane's band; lanes beyond the last band never fill, and nothing reads what they drain.
    alignas (64) static constexpr auto bandsOfLanes = [] {
        struct
        {
            double v[R * W];
        } b {};
        for (int l = 0; l < R * W; ++l)
            b.v[l] = l < lanes ? (double) (l / C) : 1.0e300;
        return b;
    }();
    static constexpr const double* bands = bandsOfLanes.v;

    T s1[R], s2[R], band[R], y[R];

    [[gnu::always_inline]] void load (EqCascade* const cascades[C], Coefficients& coefficients) noexcept
    {
        alignas (64) double st[2][R * W];
        for (int l = lanes; l < R * W; ++l)
        {
            for (auto& f : coefficients)
                f[l] = 0.0;
            st[0][l] = st[1][l] = 0.0;
        }
        for (int k = 0; k < depth; ++k)
            for (int c = 0; c < C; ++c)
            {
                const int l = k * C + c;
                const auto& q = cascades[c]->coefficients[(unsigned) k];
                coefficients[0][l] = q.b0;
                coefficients[1][l] = q.b1;
                coefficients[2][l] = q.b2;
                coefficients[3][l] = q.a1;
                coefficients[4][l] = q.a2;
                st[0][l] = cascades[c]->state[(unsigned) k].s1;
                st[1][l] = cascades[c]->state[(unsigned) k].s2;
            }
        for (int r = 0; r < R; ++r)
        {
            s1[r] = load (st[0] + r * W);
            s2[r] = load (st[1] + r * W);
            band[r] = load (bands + r * W);
            y[r] = T {};
        }
    }

    [[gnu::always_inline]] void store (EqCascade* const cascades[C]) const noexcept
    {
        alignas (64) double v[2][R * W];
        for (int r = 0; r < R; ++r)
        {
            store (v[0] + r * W, s1[r]);
            store (v[1] + r * W, s2[r]);
        }
        for (int k = 0; k < depth; ++k)
            for (int c = 0; c < C; ++c)
            {
                auto& st = cascades[c]->state[(unsigned) k];
                st.s1 = v[0][k * C + c];
                st.s2 = v[1][k * C + c];
            }
    }

    // One step; in points at the step's input group, with two readable doubles before it.
    // Masked steps fill and drain the pipeline: a band whose sample lies outside the run computes
    // but keeps its state, and what it passes on reaches only bands in the same position.
    // The coefficients are read from memory at every step (an operand of each multiply, off the
    // recurrence), which leaves the registers to the state.
    template <Mask mask>
    [[gnu::always_inline]] static void stepOn (T (&s1)[R], T (&s2)[R], T (&y)[R], const T (&band)[R], const Coefficients& coefficients,
                                               const double* in, double t, double tMinusN) noexcept
    {
        const double(*c)[R * W] = coefficients;
        asm ("" : "+r"(c)); // hides that the coefficients are the same as last step's
        T x[R];
        x[0] = V::template shift<C> (V::template spread<C> (in), y[0]);
#pragma GCC unroll 8
        for (int r = 1; r < R; ++r)
            x[r] = V::template shift<C> (y[r - 1], y[r]);

#pragma GCC unroll 8
        for (int r = 0; r < R; ++r)
        {
            const T b0 = load (c[0] + r * W), b1 = load (c[1] + r * W), b2 = load (c[2] + r * W);
            const T a1 = load (c[3] + r * W), a2 = load (c[4] + r * W);
            T n1 = s1[r], n2 = s2[r];
            const T out = biquadStep (x[r], b0, b1, b2, a1, a2, n1, n2);
            if constexpr (mask != Mask::none)
            {
                const auto working = mask == Mask::fill ? V::atMost (band[r], t) : V::above (band[r], tMinusN);
                s1[r] = V::select (working, n1, s1[r]);
                s2[r] = V::select (working, n2, s2[r]);
            }
            else
            {
                s1[r] = n1;
                s2[r] = n2;
            }
            y[r] = out;
        }
    }

    template <Mask mask>
    [[gnu::always_inline]] void maskedStep (const Coefficients& coefficients, const double* in, double t, double tMinusN, double* out) noexcept
    {
        stepOn<mask> (s1, s2, y, band, coefficients, in, t, tMinusN);
        if (out != nullptr)
            storeResult (out, y[outRegister]);
    }

    // Steps in which every band works. A function of its own with the state in locals, so the
    // register allocator sees this loop alone: inlined into the run, it kept part of the state
    // in memory, on the recurrence's path.
    [[gnu::noinline]] void steadySteps (const Coefficients& coefficients, const double* in, double* out, int count) noexcept
    {
        T ls1[R], ls2[R], ly[R];
        for (int r = 0; r < R; ++r)
        {
            ls1[r] = s1[r];
            ls2[r] = s2[r];
            ly[r] = y[r];
        }
        for (int i = 0; i < count; ++i)
        {
            stepOn<Mask::none> (ls1, ls2, ly, band, coefficients, in + i * C, 0.0, 0.0);
            storeResult (out + i * C, ly[outRegister]);
        }
        for (int r = 0; r < R; ++r)
        {
            s1[r] = ls1[r];
            s2[r] = ls2[r];
            y[r] = ly[r];
        }
    }
};

template <class V, int C, PipelineFeed feed, PipelineFade fade>
void runPipeline (PipelineJob& job) noexcept
{
    PipelineLanes<V, C> p;
    alignas (64) typename PipelineLanes<V, C>::Coefficients coefficients;
    EqCascade* const cascades[2] { job.first, job.second };
    p.load (cascades, coefficients);

    Io<feed, fade> io { job.left, job.right, { job.dryMix, job.dryMixTarget, job.dryMixStep } };
    const int n = job.numSamples;
    const double nd = n;
    constexpr int lag = depth - 1;
    constexpr int chunk = 64;
    constexpr int lead = 2; // doubles readable before the first input group
    alignas (64) double in[lead + chunk * C];
    alignas (64) double out[chunk * C];
    in[0] = in[1] = 0.0;

    // Steps [t0, t1) take samples t0.. in and put out samples t0 - lag..; the first and last lag
    // steps fill and drain the pipeline.
    for (int t0 = 0; t0 < n + lag; t0 += chunk)
    {
        const int t1 = t0 + chunk < n + lag ? t0 + chunk : n + lag;
        const int inEnd = t1 < n ? t1 : n;
        io.read (t0, inEnd, in + lead);
        for (int t = inEnd > t0 ? inEnd : t0; t < t1; ++t)
            for (int c = 0; c < C; ++c)
                in[lead + (t - t0) * C + c] = 0.0;

        const int steadyFrom = t0 > lag ? t0 : lag;
        const int steadyTo = t1 < n ? t1 : n;
        int t = t0;
        for (; t < t1 && t < steadyFrom; ++t)
        {
            p.template maskedStep<Mask::fill> (coefficients, in + lead + (t - t0) * C, t, t - nd, nullptr);
        }
        if (steadyTo > t)
        {
            p.steadySteps (coefficients, in + lead + (t - t0) * C, out + (t - t0) * C, steadyTo - t);
            t = steadyTo;
        }
        for (; t < t1; ++t)
        {
            p.template maskedStep<Mask::drain> (coefficients, in + lead + (t - t0) * C, t, t - nd, out + (t - t0) * C);
        }

        const int outFrom = t0 > lag ? t0 : lag;
        if (t1 > outFrom)
            io.write (outFrom - lag, t1 - lag, out + (outFrom - t0) * C);
    }

    p.store (cascades);
    job.dryMix = io.f.mix;
}

template <class V, int C, PipelineFeed feed>
void runPipelineFaded (PipelineJob& job) noexcept
{
    switch (job.fade)
    {
        case PipelineFade::wet:    runPipeline<V, C, feed, PipelineFade::wet> (job); break;
        case PipelineFade::dry:    runPipeline<V, C, feed, PipelineFade::dry> (job); break;
        case PipelineFade::moving: runPipeline<V, C, feed, PipelineFade::moving> (job); break;
    }
}

template <class V>
void runPipelineOn (PipelineJob& job) noexcept
{
    switch (job.feed)
    {
        case PipelineFeed::both:     runPipelineFaded<V, 2, PipelineFeed::both> (job); break;
        case PipelineFeed::midOnly:  runPipelineFaded<V, 1, PipelineFeed::midOnly> (job); break;
        case PipelineFeed::sideOnly: runPipelineFaded<V, 1, PipelineFeed::sideOnly> (job); break;
        case PipelineFeed::mono:     runPipelineFaded<V, 1, PipelineFeed::mono> (job); break;
    }
}
} // namespace
