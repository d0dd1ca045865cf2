/*
 * Builds the list of exported FFT and DFT functions in a uniform shape, so that tests can loop
 * over them whatever their signatures. Describe wraps a transform behind untyped array pointers
 * and reads its direction and packing from its name, while Adapt does the same for the two forms
 * of init. MakeKind joins these with the size query, taking the family, precision and layout from
 * the kind's own name. The names therefore carry meaning, and a misspelt one would describe its
 * function wrongly.
 */
#include "tests/transform/exported_kinds.h"

#include <algorithm>
#include <tuple>

namespace vek::test {
namespace {

// The last two parameters must be the setup and the work buffer, and all before them count as
// arrays: a split transform with separate destinations has six parameters and so four arrays, and
// an interleaved one in place has a single array.
template <class... Parameters>
Export Describe(std::string name, VekResult (*function)(Parameters...)) {
  constexpr size_t kArrays = sizeof...(Parameters) - 2;
  const auto has = [&](const char* part) { return name.find(part) != name.npos; };
  // Captures just the function pointer, by value, so the stored callable outlives this call.
  const auto call = [function](void* const* arrays, const void* setup, uint8_t* work) {
    using Types = std::tuple<Parameters...>;
    // Expands to one cast for each array, turning arrays[0], arrays[1] and so on into the types
    // that the function declares.
    return [&]<size_t... kIndex>(std::index_sequence<kIndex...>) {
      return function(static_cast<std::tuple_element_t<kIndex, Types>>(arrays[kIndex])...,
                      static_cast<std::tuple_element_t<kArrays, Types>>(setup), work);
    }(std::make_index_sequence<kArrays>{});
  };
  // Names with neither part fall through to kPerm, complex transforms included, for which the
  // packing says nothing.
  const Packing packing = has("CCS") ? Packing::kCcs : has("Pack") ? Packing::kPack : Packing::kPerm;
  return {name, has("Fwd") ? kForwardSign : kInverseSign, packing, kArrays, call};
}

// The text and the function come from the same token, so the name that Describe searches is always
// that of the function it wraps.
#define EXPORT(function) Describe(#function, function)

// The FFT init reports through a pointer where the setup lies. It gets a typed copy of the
// caller's pointer, which is written back whatever the result; a null setup is passed on as null,
// so that tests can try it.
auto Adapt(VekResult (*init)(VekFftSetup**, int, int, VekHint, uint8_t*, uint8_t*)) {
  return [init](void** setup, int order, int flag, uint8_t* specMem, uint8_t* initMem) {
    auto* typed = static_cast<VekFftSetup*>(setup ? *setup : nullptr);
    const VekResult result = init(setup ? &typed : nullptr, order, flag, vekHintDefault, specMem, initMem);
    if (setup) *setup = typed;
    return result;
  };
}

// The DFT init has no such output, as the setup sits at the start of specMem. That address is
// stored even when init fails, and here setup must not be null.
auto Adapt(VekResult (*init)(int, int, VekHint, VekDftSetup*, uint8_t*)) {
  return [init](void** setup, int length, int flag, uint8_t* specMem, uint8_t* initMem) {
    *setup = specMem;
    return init(length, flag, vekHintDefault, reinterpret_cast<VekDftSetup*>(specMem), initMem);
  };
}

// The parameter type of init selects the matching Adapt.
ExportedKind MakeKind(std::string name, auto getSize, auto init, std::vector<Export> exports) {
  // Works by position: in "DFT R_64f", character 4 is the R of a real kind and character 6 the
  // first digit of the precision, '3' for single. A closing "c" marks interleaved complex data,
  // and what is left is split.
  const Layout layout = name[4] == 'R' ? Layout::kReal : name.ends_with("c") ? Layout::kComplex : Layout::kSplit;
  return {name, name.starts_with("FFT"), name[6] == '3', layout, getSize, Adapt(init), std::move(exports)};
}

}  // namespace

const std::vector<ExportedKind>& ExportedKinds() {
  // Made on the first call and kept until the program ends, so references to its entries stay
  // valid between tests.
  static const std::vector<ExportedKind> kinds{
      MakeKind("FFT C_32fc", veksFFTGetSize_C_32fc, veksFFTInit_C_32fc,
               {EXPORT(veksFFTFwd_CToC_32fc), EXPORT(veksFFTInv_CToC_32fc), EXPORT(veksFFTFwd_CToC_32fc_I),
                EXPORT(veksFFTInv_CToC_32fc_I)}),
      MakeKind("FFT C_64fc", veksFFTGetSize_C_64fc, veksFFTInit_C_64fc,
               {EXPORT(veksFFTFwd_CToC_64fc), EXPORT(veksFFTInv_CToC_64fc), EXPORT(veksFFTFwd_CToC_64fc_I),
                EXPORT(veksFFTInv_CToC_64fc_I)}),
      MakeKind("FFT C_32f", veksFFTGetSize_C_32f, veksFFTInit_C_32f,
               {EXPORT(veksFFTFwd_CToC_32f), EXPORT(veksFFTInv_CToC_32f), EXPORT(veksFFTFwd_CToC_32f_I),
                EXPORT(veksFFTInv_CToC_32f_I)}),
      MakeKind("FFT C_64f", veksFFTGetSize_C_64f, veksFFTInit_C_64f,
               {EXPORT(veksFFTFwd_CToC_64f), EXPORT(veksFFTInv_CToC_64f), EXPORT(veksFFTFwd_CToC_64f_I),
                EXPORT(veksFFTInv_CToC_64f_I)}),
      MakeKind("FFT R_32f", veksFFTGetSize_R_32f, veksFFTInit_R_32f,
               {EXPORT(veksFFTFwd_RToCCS_32f), EXPORT(veksFFTInv_CCSToR_32f), EXPORT(veksFFTFwd_RToPack_32f),
                EXPORT(veksFFTInv_PackToR_32f), EXPORT(veksFFTFwd_RToPerm_32f), EXPORT(veksFFTInv_PermToR_32f),
                EXPORT(veksFFTFwd_RToCCS_32f_I), EXPORT(veksFFTInv_CCSToR_32f_I), EXPORT(veksFFTFwd_RToPack_32f_I),
                EXPORT(veksFFTInv_PackToR_32f_I), EXPORT(veksFFTFwd_RToPerm_32f_I), EXPORT(veksFFTInv_PermToR_32f_I)}),
      MakeKind("FFT R_64f", veksFFTGetSize_R_64f, veksFFTInit_R_64f,
               {EXPORT(veksFFTFwd_RToCCS_64f), EXPORT(veksFFTInv_CCSToR_64f), EXPORT(veksFFTFwd_RToPack_64f),
                EXPORT(veksFFTInv_PackToR_64f), EXPORT(veksFFTFwd_RToPerm_64f), EXPORT(veksFFTInv_PermToR_64f),
                EXPORT(veksFFTFwd_RToCCS_64f_I), EXPORT(veksFFTInv_CCSToR_64f_I), EXPORT(veksFFTFwd_RToPack_64f_I),
                EXPORT(veksFFTInv_PackToR_64f_I), EXPORT(veksFFTFwd_RToPerm_64f_I), EXPORT(veksFFTInv_PermToR_64f_I)}),
      MakeKind("DFT C_32fc", veksDFTGetSize_C_32fc, veksDFTInit_C_32fc,
               {EXPORT(veksDFTFwd_CToC_32fc), EXPORT(veksDFTInv_CToC_32fc)}),
      MakeKind("DFT C_64fc", veksDFTGetSize_C_64fc, veksDFTInit_C_64fc,
               {EXPORT(veksDFTFwd_CToC_64fc), EXPORT(veksDFTInv_CToC_64fc)}),
      MakeKind("DFT C_32f", veksDFTGetSize_C_32f, veksDFTInit_C_32f,
               {EXPORT(veksDFTFwd_CToC_32f), EXPORT(veksDFTInv_CToC_32f)}),
      MakeKind("DFT C_64f", veksDFTGetSize_C_64f, veksDFTInit_C_64f,
               {EXPORT(veksDFTFwd_CToC_64f), EXPORT(veksDFTInv_CToC_64f)}),
      MakeKind("DFT R_32f", veksDFTGetSize_R_32f, veksDFTInit_R_32f,
               {EXPORT(veksDFTFwd_RToCCS_32f), EXPORT(veksDFTInv_CCSToR_32f), EXPORT(veksDFTFwd_RToPack_32f),
                EXPORT(veksDFTInv_PackToR_32f), EXPORT(veksDFTFwd_RToPerm_32f), EXPORT(veksDFTInv_PermToR_32f)}),
      MakeKind("DFT R_64f", veksDFTGetSize_R_64f, veksDFTInit_R_64f,
               {EXPORT(veksDFTFwd_RToCCS_64f), EXPORT(veksDFTInv_CCSToR_64f), EXPORT(veksDFTFwd_RToPack_64f),
                EXPORT(veksDFTInv_PackToR_64f), EXPORT(veksDFTFwd_RToPerm_64f), EXPORT(veksDFTInv_PermToR_64f)}),
  };
  return kinds;
}

// The name must match an entry exactly, as "DFT C_32fc" does, for the result of the search is
// dereferenced at once.
const ExportedKind& KindNamed(const std::string& name) {
  return *std::ranges::find(ExportedKinds(), name, &ExportedKind::name);
}

}  // namespace vek::test
