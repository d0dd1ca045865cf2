// The exported FFT and DFT by element type, for the templates that are built on them: Fft<Vek32fc>::Fwd is
// veksFFTFwd_CToC_32fc, and Dft<double>::FwdToCcs is veksDFTFwd_RToCCS_64f. To work in place, pass dst = src.
#pragma once

#include <type_traits>

#include "simd/element.h"
#include "veks/dft.h"
#include "veks/fft.h"

namespace vek {

// Picks at compile time between two functions of different types, which is why both parameters and
// the result are deduced: a conditional expression would need one common type. The choice falls on
// the second whenever the parts of Element are not float.
template <class Element>
constexpr auto ByPrecision(auto ofSingle, auto ofDouble) {
  if constexpr (std::is_same_v<Part<Element>, float>) {
    return ofSingle;
  } else {
    return ofDouble;
  }
}

// The primary template serves the elements that are not complex. Its members are plain function
// pointers to the exports, so a call through them takes the export's own arguments and returns its
// status unchanged.
template <class Element>
struct Fft {
  static constexpr auto GetSize = ByPrecision<Element>(veksFFTGetSize_R_32f, veksFFTGetSize_R_64f);
  static constexpr auto Init = ByPrecision<Element>(veksFFTInit_R_32f, veksFFTInit_R_64f);
  static constexpr auto FwdToCcs = ByPrecision<Element>(veksFFTFwd_RToCCS_32f, veksFFTFwd_RToCCS_64f);
  static constexpr auto FwdToPack = ByPrecision<Element>(veksFFTFwd_RToPack_32f, veksFFTFwd_RToPack_64f);
  static constexpr auto FwdToPerm = ByPrecision<Element>(veksFFTFwd_RToPerm_32f, veksFFTFwd_RToPerm_64f);
  static constexpr auto InvFromCcs = ByPrecision<Element>(veksFFTInv_CCSToR_32f, veksFFTInv_CCSToR_64f);
  static constexpr auto InvFromPack = ByPrecision<Element>(veksFFTInv_PackToR_32f, veksFFTInv_PackToR_64f);
  static constexpr auto InvFromPerm = ByPrecision<Element>(veksFFTInv_PermToR_32f, veksFFTInv_PermToR_64f);
};

// Chosen over the primary template for complex elements. It shares nothing with that one, so code
// generic in Element finds Fwd and Inv here and the six packed-format members there, and must
// branch itself. Only interleaved data is covered; the split exports are not reachable through
// Fft.
template <ComplexElement Element>
struct Fft<Element> {
  static constexpr auto GetSize = ByPrecision<Element>(veksFFTGetSize_C_32fc, veksFFTGetSize_C_64fc);
  static constexpr auto Init = ByPrecision<Element>(veksFFTInit_C_32fc, veksFFTInit_C_64fc);
  static constexpr auto Fwd = ByPrecision<Element>(veksFFTFwd_CToC_32fc, veksFFTFwd_CToC_64fc);
  static constexpr auto Inv = ByPrecision<Element>(veksFFTInv_CToC_32fc, veksFFTInv_CToC_64fc);
};

// Carries the member names of Fft, so a template can be handed either one; the argument lists are
// still those of the respective exports.
template <class Element>
struct Dft {
  static constexpr auto GetSize = ByPrecision<Element>(veksDFTGetSize_R_32f, veksDFTGetSize_R_64f);
  static constexpr auto Init = ByPrecision<Element>(veksDFTInit_R_32f, veksDFTInit_R_64f);
  static constexpr auto FwdToCcs = ByPrecision<Element>(veksDFTFwd_RToCCS_32f, veksDFTFwd_RToCCS_64f);
  static constexpr auto FwdToPack = ByPrecision<Element>(veksDFTFwd_RToPack_32f, veksDFTFwd_RToPack_64f);
  static constexpr auto FwdToPerm = ByPrecision<Element>(veksDFTFwd_RToPerm_32f, veksDFTFwd_RToPerm_64f);
  static constexpr auto InvFromCcs = ByPrecision<Element>(veksDFTInv_CCSToR_32f, veksDFTInv_CCSToR_64f);
  static constexpr auto InvFromPack = ByPrecision<Element>(veksDFTInv_PackToR_32f, veksDFTInv_PackToR_64f);
  static constexpr auto InvFromPerm = ByPrecision<Element>(veksDFTInv_PermToR_32f, veksDFTInv_PermToR_64f);
};

// Has the four names of the complex Fft, and again no packed formats.
template <ComplexElement Element>
struct Dft<Element> {
  static constexpr auto GetSize = ByPrecision<Element>(veksDFTGetSize_C_32fc, veksDFTGetSize_C_64fc);
  static constexpr auto Init = ByPrecision<Element>(veksDFTInit_C_32fc, veksDFTInit_C_64fc);
  static constexpr auto Fwd = ByPrecision<Element>(veksDFTFwd_CToC_32fc, veksDFTFwd_CToC_64fc);
  static constexpr auto Inv = ByPrecision<Element>(veksDFTInv_CToC_32fc, veksDFTInv_CToC_64fc);
};

}  // namespace vek
