// The loops that turn a batch of transforms into calls of the level kernels, which do all the scaling.
//
// The data pointers include the descriptor's offsets. In place, the complex and the packed loops are given the same
// pointer twice and use the input's strides and distance for both sides. T is float or double.
#pragma once

#include "transform/fft/real_format.h"
#include "transform/multidim/level_kernels.h"
#include "transform/multidim/volume.h"

namespace vek::multidim {

// Out of place, `in` is written only under OptionReuseInput.
template <class T>
DescriptorStatus ComplexLoop(const Call<T>& call, Complex<T>* in, Complex<T>* out);

// DescBadFormat unless there is one dimension.
template <class T>
DescriptorStatus SplitLoop(const Call<T>& call, SplitArrays<T> in, SplitArrays<T> out);

// Between real data and a spectrum packed in a real array. DescBadFormat unless there are one or two dimensions.
template <class T>
DescriptorStatus PackedLoop(const Call<T>& call, RealFormat format, const T* in, T* out);

// Between real data and the complex half spectrum, which has n/2 + 1 values along dimension 0. In place the two may
// overlap in any way.
template <class T>
DescriptorStatus HalfSpectrumLoop(const Call<T>& call, const T* in, Complex<T>* out);
template <class T>
DescriptorStatus HalfSpectrumLoop(const Call<T>& call, const Complex<T>* in, T* out);

// The output side of the complex and the packed loops.
inline Layout OutputLayoutOf(const TransformLevel& top) { return IsInPlace(top) ? InputLayout : OutputLayout; }
inline int64_t OutputDistanceOf(const TransformLevel& top) { return IsInPlace(top) ? top.inDistance : top.outDistance; }

// The imaginary scratch line of SplitLoop starts at a multiple of this.
inline constexpr int kSplitLineAlignment = 256;

}  // namespace vek::multidim
