#pragma once

// The pipelined cascade, written once over a vector type V that each instruction set's source
// file defines before including this. Everything here has internal linkage: copies compiled for
// different instruction sets must never be merged by the linker, or an older processor could be
// handed code it cannot run. For the same reason nothing here calls the standard library.
//
// Lane layout: lane l = band x C + cascade (C = 2 cascades for mid and side, else 1), packed
// into R registers of W lanes. A step moves every band's output C lanes up to become the next
// band's input, and the new sample enters at the bottom.

#include "processor/CascadePipeline.h"
#include "processor/MidSide.h"

namespace
{
constexpr int depth = numBands; // band k works on the sample that entered k steps earlier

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

// What enters the pipeline for sample n (lane 0, and lane 1 for both cascades), and what is made
// of the pipeline's result y for sample n. The mid or side value that no cascade filters is
// formed again from the untouched input, which gives the same bits as keeping it.
template <PipelineFeed feed, PipelineFade fade>
struct Io
{
    float* left;
    float* right;
    Fade f;

    [[gnu::always_inline]] __m128d input (int n) const noexcept
    {
        if constexpr (feed == PipelineFeed::both)
            return midside::encode (left[n], right[n]);
        else if constexpr (feed == PipelineFeed::mono)
            return _mm_set_sd ((double) left[n]);
        else
        {
            const double L = left[n];
            const double R = right[n];
            return _mm_set_sd (feed == PipelineFeed::midOnly ? (L + R) * 0.5 : (L - R) * 0.5);
        }
    }

    [[gnu::always_inline]] void output (int n, __m128d y) noexcept
    {
        if constexpr (fade == PipelineFade::dry)
            return; // the cascades keep running so the state is right when the fade comes back
        else if constexpr (feed == PipelineFeed::both && fade == PipelineFade::wet)
            midside::decode (y, left[n], right[n]);
        else if constexpr (feed == PipelineFeed::mono)
        {
            if constexpr (fade == PipelineFade::moving)
                f.advance();
            writeChannel<fade> (left + n, (double) left[n], _mm_cvtsd_f64 (y), f);
        }
        else
        {
            const double L = left[n];
            const double R = right[n];
            double m, s;
            if constexpr (feed == PipelineFeed::both)
            {
                m = _mm_cvtsd_f64 (y);
                s = _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
            }
            else if constexpr (feed == PipelineFeed::midOnly)
            {
                m = _mm_cvtsd_f64 (y);
                s = (L - R) * 0.5;
            }
            else
            {
                m = (L + R) * 0.5;
                s = _mm_cvtsd_f64 (y);
            }
            const double wetL = s + m;
            const double wetR = m - s;
            if constexpr (fade == PipelineFade::moving)
                f.advance();
            writeChannel<fade> (left + n, L, wetL, f);
            writeChannel<fade> (right + n, R, wetR, f);
        }
    }
};

template <class V, int C>
struct Pipeline
{
    using T = typename V::T;
    static constexpr int W = V::W;
    static constexpr int lanes = depth * C;
    static constexpr int R = (lanes + W - 1) / W;
    static constexpr int outRegister = (lanes - C) / W;
    static constexpr int outLane = (lanes - C) % W;

    T b0[R], b1[R], b2[R], a1[R], a2[R], s1[R], s2[R], band[R], y[R];

    [[gnu::always_inline]] void load (EqCascade* const cascades[C]) noexcept
    {
        alignas (64) double v[8][R * W];
        for (int l = 0; l < R * W; ++l)
        {
            for (int f = 0; f < 7; ++f)
                v[f][l] = 0.0;
            v[7][l] = 1.0e300; // lanes beyond the last band never count as working
        }
        for (int k = 0; k < depth; ++k)
            for (int c = 0; c < C; ++c)
            {
                const int l = k * C + c;
                const auto& q = cascades[c]->coefficients[(unsigned) k];
                const auto& st = cascades[c]->state[(unsigned) k];
                v[0][l] = q.b0;
                v[1][l] = q.b1;
                v[2][l] = q.b2;
                v[3][l] = q.a1;
                v[4][l] = q.a2;
                v[5][l] = st.s1;
                v[6][l] = st.s2;
                v[7][l] = (double) k;
            }
        for (int r = 0; r < R; ++r)
        {
            b0[r] = V::load (v[0] + r * W);
            b1[r] = V::load (v[1] + r * W);
            b2[r] = V::load (v[2] + r * W);
            a1[r] = V::load (v[3] + r * W);
            a2[r] = V::load (v[4] + r * W);
            s1[r] = V::load (v[5] + r * W);
            s2[r] = V::load (v[6] + r * W);
            band[r] = V::load (v[7] + r * W);
            y[r] = V::zero();
        }
    }

    [[gnu::always_inline]] void store (EqCascade* const cascades[C]) const noexcept
    {
        alignas (64) double v[2][R * W];
        for (int r = 0; r < R; ++r)
        {
            V::store (v[0] + r * W, s1[r]);
            V::store (v[1] + r * W, s2[r]);
        }
        for (int k = 0; k < depth; ++k)
            for (int c = 0; c < C; ++c)
            {
                auto& st = cascades[c]->state[(unsigned) k];
                st.s1 = v[0][k * C + c];
                st.s2 = v[1][k * C + c];
            }
    }

    // One step. Masked steps fill and drain the pipeline: a band whose sample lies outside the
    // run computes, but keeps its state, and what it passes on reaches only bands in the same
    // position.
    template <bool masked>
    [[gnu::always_inline]] void step (__m128d in, double t, double tMinusN) noexcept
    {
        T x[R];
        x[0] = V::template shift<C> (V::template spread<C> (in), y[0]);
#pragma GCC unroll 8
        for (int r = 1; r < R; ++r)
            x[r] = V::template shift<C> (y[r - 1], y[r]);

#pragma GCC unroll 8
        for (int r = 0; r < R; ++r)
        {
            const T out = V::add (V::mul (b0[r], x[r]), s1[r]);
            const T n1 = V::add (V::sub (V::mul (b1[r], x[r]), V::mul (a1[r], out)), s2[r]);
            const T n2 = V::sub (V::mul (b2[r], x[r]), V::mul (a2[r], out));
            if constexpr (masked)
            {
                const auto working = V::working (band[r], t, tMinusN);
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

    [[gnu::always_inline]] __m128d result() const noexcept { return V::template group<outLane> (y[outRegister]); }
};

template <class V, int C, PipelineFeed feed, PipelineFade fade>
void runPipeline (PipelineJob& job) noexcept
{
    Pipeline<V, C> p;
    EqCascade* const cascades[2] { job.first, job.second };
    p.load (cascades);

    Io<feed, fade> io { job.left, job.right, { job.dryMix, job.dryMixTarget, job.dryMixStep } };
    const int n = job.numSamples;
    const double nd = n;
    constexpr int lag = depth - 1;

    int t = 0;
    for (; t < lag; ++t)
        p.template step<true> (t < n ? io.input (t) : _mm_setzero_pd(), t, t - nd);
    for (; t < n; ++t)
    {
        p.template step<false> (io.input (t), t, t - nd);
        io.output (t - lag, p.result());
    }
    for (; t < n + lag; ++t)
    {
        p.template step<true> (t < n ? io.input (t) : _mm_setzero_pd(), t, t - nd);
        io.output (t - lag, p.result());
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
