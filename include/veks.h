/* vekSP: signal-processing primitives for x86-64 with AVX2 and FMA.
 *
 * A name is "veks", the operation, the type codes and the modifiers: veksAdd_16s_ISfs.
 *   8u ... 64s   integers of that width, unsigned or signed; 16f, 32f, 64f floating point; a trailing c: complex
 *   two codes    the source type and the result type, or the types of the two operands
 *   _I           in place
 *   _Sfs         the exact result is multiplied by 2^-scaleFactor, rounded and saturated: half to even unless the
 *                family's header states another rounding, such as the caller's rounding mode
 *   _L           64-bit lengths and sizes
 *   _P           several channels, given as arrays of pointers
 *
 * Arrays may have any length and any alignment. The library starts no thread, keeps no state of its own and allocates
 * only in veksMalloc, so any function may be called from any thread; calls that write the same array or record must
 * be serialised by the caller. The caller's floating-point control bits are the same after a call as before it.
 *
 * Under the caller's denormals-are-zero, arithmetic reads a subnormal input as a zero of its sign, as the processor
 * does, and a selection or a copy gives an element out with its own bits; a family's header says where it reads one
 * otherwise. An error bound that a header states holds in every rounding mode, unless the header says which.
 *
 * A family that keeps state does so in the caller's memory. A size query reports the bytes needed, an Init function
 * builds the record there, and the processing functions take the record. To be rid of it, release the memory. */
#ifndef VEKS_H
#define VEKS_H

#include "veks/add.h"
#include "veks/complex.h"
#include "veks/convert.h"
#include "veks/convolve.h"
#include "veks/copy.h"
#include "veks/dct.h"
#include "veks/dft.h"
#include "veks/div.h"
#include "veks/dot.h"
#include "veks/extremes.h"
#include "veks/extremes_abs.h"
#include "veks/fft.h"
#include "veks/fir.h"
#include "veks/fir_design.h"
#include "veks/fir_lms.h"
#include "veks/fir_multirate.h"
#include "veks/fir_sparse.h"
#include "veks/generate.h"
#include "veks/goertzel.h"
#include "veks/hilbert.h"
#include "veks/iir.h"
#include "veks/iir_design.h"
#include "veks/logic.h"
#include "veks/measure.h"
#include "veks/median.h"
#include "veks/mul.h"
#include "veks/norm.h"
#include "veks/normalize.h"
#include "veks/polar.h"
#include "veks/powers.h"
#include "veks/random.h"
#include "veks/reorder.h"
#include "veks/replace_nan.h"
#include "veks/resample.h"
#include "veks/sample.h"
#include "veks/sort.h"
#include "veks/stats.h"
#include "veks/support.h"
#include "veks/threshold.h"
#include "veks/transcendental.h"
#include "veks/types.h"
#include "veks/wavelet.h"
#include "veks/window.h"

#endif
