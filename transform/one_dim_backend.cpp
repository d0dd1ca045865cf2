/*
 * Connects one-dimensional descriptors to the FFT and DFT engines. DescCreateOfKind gives a
 * descriptor its list of backends, and OneDimCommit then either counts the sizes or builds a plan
 * and installs OneDimCompute. That function finds the handles through backendRecord and passes the
 * caller's arrays to the driver for the kind, format and direction. CountPlan and BuildPlan must
 * choose the engine by the same test, or the counted memory would belong to the other plan.
 */
#include "transform/one_dim_backend.h"

#include <climits>
#include <initializer_list>
#include <new>

#include "simd/memory.h"
#include "transform/dft/drivers.h"
#include "transform/dft/setup.h"
#include "transform/fast_path.h"
#include "transform/fft/drivers.h"

namespace vek {
namespace {

using enum RealFormat;

// Engine::Run turns the format and the direction into indices, so the rows must keep the order of
// RealFormat, and forward must come before inverse. DftEngine follows the same rule.
template <class K, class T = typename K::Real>
Engine<K, FftPlan<T>> FftEngine(const FftPlan<T>* plan) {
  if constexpr (K::kReal) {
    return {plan,
            {{FftFwdReal<T, kCcs>, FftInvReal<T, kCcs>},
             {FftFwdReal<T, kPack>, FftInvReal<T, kPack>},
             {FftFwdReal<T, kPerm>, FftInvReal<T, kPerm>}}};
  } else if constexpr (K::kSplit) {
    return {plan, {{FftSplit<T, kForward>, FftSplit<T, kInverse>}}};
  } else {
    return {plan, {{FftComplex<T, kForward>, FftComplex<T, kInverse>}}};
  }
}

template <class K, class T = typename K::Real>
Engine<K, DftPlan<T>> DftEngine(const DftPlan<T>* plan) {
  if constexpr (K::kReal) {
    return {plan,
            {{DftFwdReal<T, kCcs>, DftInvReal<T, kCcs>},
             {DftFwdReal<T, kPack>, DftInvReal<T, kPack>},
             {DftFwdReal<T, kPerm>, DftInvReal<T, kPerm>}}};
  } else if constexpr (K::kSplit) {
    return {plan, {{DftSplit<T, kForward>, DftSplit<T, kInverse>}}};
  } else {
    return {plan, {{DftComplex<T, kForward>, DftComplex<T, kInverse>}}};
  }
}

template <class K, Direction kDir>
DescriptorStatus OneDimCompute(const TransformDescriptor* desc, void* arg1, void* arg2, void* arg3, void* arg4,
                               uint8_t* work) {
  const auto run = [=](RealFormat format, auto*... arrays) {
    const auto* handles = static_cast<const TransformHandles<K>*>(desc->backendRecord);
    return DescStatusFromEngine(handles->Run(kDir, format, work, static_cast<typename K::Element*>(arrays)...));
  };
  if constexpr (K::kReal) {
    // For real data arg3 is no array but points to the packed format, which is read as 64 bits. A
    // value that matches none of the three formats is refused before any driver runs.
    for (RealFormat format : {kCcs, kPack, kPerm})
      if (simd::Load<uint64_t>(arg3) == PackedFormatOf(format)) return run(format, arg1, arg2);
    return DescBadFormat;
  } else if constexpr (K::kSplit) {
    // Split data take all four arguments, two inputs and then two outputs, as K::Driver declares
    // them. The empty format is ignored.
    return run({}, arg1, arg2, arg3, arg4);
  } else {
    return run({}, arg1, arg2);
  }
}

template <class K, class T = typename K::Real>
VekResult CountPlan(int length, int flag, const DescriptorArenas& arenas) {
  PlanSizes sizes;
  // Both functions need the same signature, so that the choice yields a single pointer type.
  // Length 1 counts as a power of two and goes to the FFT.
  const auto getSize = IsPowerOfTwo(length) ? FftSizesOfLength<T> : DftGetSize<T>;
  if (VekResult error = getSize(K::kLayout, length, flag, &sizes)) return error;
  arenas.spec->Take(sizes.plan);
  arenas.init->Take(sizes.init);
  arenas.work->Take(sizes.work);
  return vekResultOk;
}

template <class K, class T = typename K::Real>
VekResult BuildPlan(int length, int flag, const DescriptorArenas& arenas, TransformHandles<K>& handles) {
  // Next reads the cursors without moving them, unlike the takes in CountPlan, so the plan starts
  // right behind the handles.
  uint8_t *const memory = arenas.spec->Next(), *const initBuf = arenas.init->Next();
  if (IsPowerOfTwo(length)) {
    FftPlan<T>* plan = nullptr;
    // FftInit hands back the plan's address through its argument, so the engine can be filled in
    // only after the call. If it fails, the commit returns the error and installs nothing.
    const VekResult result = FftInit(K::kLayout, &plan, FftOrderOf(length), flag, vekHintDefault, memory, initBuf);
    handles.fft = FftEngine<K>(plan);
    return result;
  }
  // DftInit is given the plan's address instead, so the alignment has to be done here.
  auto* const plan = AlignUp<DftPlan<T>>(memory);
  handles.dft = DftEngine<K>(plan);
  return DftInit(K::kLayout, length, flag, vekHintDefault, plan, initBuf);
}

template <class K>
DescriptorStatus OneDimCommit(const BackendMethods* backend, TransformDescriptor* desc) {
  // With 8-byte pointers a complex or split record is 8 + 2 · 24 = 56 bytes, rounded up to 64. A
  // real one has six drivers per engine, so 8 + 2 · 56 = 120, rounded up to 128.
  static_assert(RoundUp(sizeof(TransformHandles<K>), kRecordAlignment) == (K::kReal ? 128 : 64),
                "the published sizes count the handles");
  const int64_t length = desc->dims.items[0].length;
  // The engines take the length as an int, so the range is checked before it narrows.
  if (length < 1 || length > INT_MAX) return DescInternal;

  // The engines scale by the flag alone, and reject the 0 that is left if the factors fit none.
  VekFftScaling flag{};
  ClassifyScaleFactors(desc, &flag);

  const DescriptorArenas& arenas = *desc->arenas;
  uint8_t* const memory = arenas.spec->Take(sizeof(TransformHandles<K>));
  if (arenas.mode == SizePass) return DescStatusFromEngine(CountPlan<K>(length, flag, arenas));
  if (!memory) return DescNoMemory;

  // Both engines start out null and BuildPlan fills just one. TransformHandles::Run relies on
  // this, as it takes the DFT whenever fft.plan is null.
  auto* const handles = new (memory) TransformHandles<K>{K::kTag, {}, {}};
  desc->backendRecord = handles;
  if (VekResult error = BuildPlan(length, flag, arenas, *handles)) return DescStatusFromEngine(error);
  DescInstall(backend, desc, OneDimCompute<K, kForward>, OneDimCompute<K, kInverse>);
  return DescOk;
}

template <class K>
constexpr BackendMethods OneDimMethods{OneDimCommit<K>, DescRelease};

template <class K>
constexpr const BackendMethods* kBackends[] = {&OneDimMethods<K>, nullptr};
// Of the six kinds only Complex32 lists the fast path too, ahead of the engines.
template <>
constexpr const BackendMethods* kBackends<Complex32>[] = {&FastPathMethods, &OneDimMethods<Complex32>, nullptr};

}  // namespace

template <class K>
DescriptorStatus DescCreateOfKind(TransformDescriptor** out, int64_t length, const DescriptorArenas* arenas) {
  const DescriptorStatus status =
      DescCreate(out, kPrecisionOf<typename K::Real>, K::kReal ? DomainReal : DomainComplex, 1, &length, arenas);
  // The list is replaced only if the descriptor was created, and before the caller commits it.
  if (status == DescOk) (*out)->backendList = kBackends<K>;
  return status;
}

// The template's body is visible only here, so a further kind needs its own instantiation to link.
template DescriptorStatus DescCreateOfKind<Complex32>(TransformDescriptor**, int64_t, const DescriptorArenas*);
template DescriptorStatus DescCreateOfKind<Split32>(TransformDescriptor**, int64_t, const DescriptorArenas*);
template DescriptorStatus DescCreateOfKind<Real32>(TransformDescriptor**, int64_t, const DescriptorArenas*);
template DescriptorStatus DescCreateOfKind<Complex64>(TransformDescriptor**, int64_t, const DescriptorArenas*);
template DescriptorStatus DescCreateOfKind<Split64>(TransformDescriptor**, int64_t, const DescriptorArenas*);
template DescriptorStatus DescCreateOfKind<Real64>(TransformDescriptor**, int64_t, const DescriptorArenas*);

}  // namespace vek
