#pragma once

// RMS level of one channel as the plain form defines it: each sample squared in single precision,
// the squares summed in double precision, divided by the count, the square root narrowed to float.
// The sum runs in several accumulators, so the result can differ from a serial sum's by rounding:
// at most one float ulp, which the face's glow cannot show.
[[nodiscard]] float channelRmsLevel (const float* samples, int numSamples) noexcept;

// The sums it chooses between by the processor's instruction set (as the engine's pipeline is
// chosen); for tests, each only on a processor that has its set.
[[nodiscard]] double sumOfSquaresSse2 (const float* samples, int numSamples) noexcept;
[[nodiscard]] double sumOfSquaresAvx (const float* samples, int numSamples) noexcept;
[[nodiscard]] double sumOfSquaresAvx512 (const float* samples, int numSamples) noexcept;
