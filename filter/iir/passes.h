// The two vector passes over a chunk, for each type of taps.
//
// FeedForwardPass writes the feed-forward sums work[i] = b[0]·src[i + N] + ... + b[N]·src[i] for i < len.
// RecursivePass goes on from the N outputs in y, y[N + i] = work[i] + c[1]·y[N + i - 1] + ... + c[N]·y[i], and hands
// each new output to `output` under the same index.
//
// No product is fused, and the grouping of every sum is part of the result. It depends on the order, on the place of
// an output in the chunk, and in some passes on an address.
#pragma once

#include "filter/iir/output.h"
#include "filter/iir/tables.h"

namespace vek::iir {

template <class Data>
void FeedForwardPass(const Data* src, float* work, ptrdiff_t len, const FwdTap<float>* taps, int order);
template <class Data>
void FeedForwardPass(const Data* src, double* work, ptrdiff_t len, const FwdTap<double>* taps, int order);
template <class Data>
void FeedForwardPass(const Data* src, Vek32fc* work, ptrdiff_t len, const FwdTap<Vek32fc>* taps, int order);
// For narrower data, work must hold len + order values.
template <class Data>
void FeedForwardPass(const Data* src, Vek64fc* work, ptrdiff_t len, const FwdTap<Vek64fc>* taps, int order);

template <class Data>
void RecursivePass(const float* work, float* y, ptrdiff_t len, const RecRow<float>* rows, int order,
                   Output<float, Data> output);
template <class Data>
void RecursivePass(const double* work, double* y, ptrdiff_t len, const RecRow<double>* rows, int order,
                   Output<double, Data> output);
template <class Data>
void RecursivePass(const Vek32fc* work, Vek32fc* y, ptrdiff_t len, const RecRow<Vek32fc>* rows, int order,
                   Output<Vek32fc, Data> output);
template <class Data>
void RecursivePass(const Vek64fc* work, Vek64fc* y, ptrdiff_t len, const RecRow<Vek64fc>* rows, int order,
                   Output<Vek64fc, Data> output);

// Order 2 for the sections of a filter on 64f data. Only the last len mod 4 outputs are grouped differently.
void SectionRecursivePass_64f(const double* work, double* y, ptrdiff_t len, const RecRow<double>* rows);

}  // namespace vek::iir
