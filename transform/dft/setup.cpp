#include "transform/dft/setup.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "core/checks.h"
#include "core/record_layout.h"
#include "transform/dft/chirp.h"
#include "transform/dft/mixed.h"
#include "transform/dft/recombine.h"
#include "transform/dft/roots.h"

namespace vek {
namespace {

// The limits for lengths that are not powers of two, and for the points of a chirp-z transform.
template <class T>
constexpr int kMaxLength = (sizeof(T) == sizeof(float) ? 1 << 27 : 1 << 26) - 1;
template <class T>
constexpr int kMaxChirpLength = kMaxLength<T> / 2;

enum class Method {
  // Without a table of roots.
  kSmall,
  kPowerOfTwo,
  kTooLong,
  // With one.
  kSmallHalf,
  kMixedRadix,
  kDirect,
  kChirp,
  kTooLongForChirp,
};

struct Choice {
  Method method;
  int points;  // The length that the method transforms: half the plan's if that is recombined.
  bool oddReal = false;
};

template <class T>
VekResult WriteHeader(DftPlan<T>& plan, FftKind kind, int len, int flag, VekHint hint) {
  plan.identifier = DftIdentifier<T>(kind);
  plan.length = len;
  plan.hint = hint;
  if (!IsScalingFlag(flag)) return vekResultBadScalingFlag;
  plan.fwdScaled = flag == vekFftScaleFwdByN || flag == vekFftScaleBySqrtN;
  plan.invScaled = flag == vekFftScaleInvByN || flag == vekFftScaleBySqrtN;
  if (flag != vekFftScaleNone) plan.scale = flag == vekFftScaleBySqrtN ? T(1 / std::sqrt(len)) : 1 / T(len);
  return vekResultOk;
}

// The size query and Init both choose here. A mixed-radix plan is left with its factors. Inlined, for g++ 12 returned
// the choice through its stack, two narrow stores read back as one wide load that waited for both. The Hilbert
// transform's size query, which asks twice, took 1.2 to 1.3 times as long as clang 16's on an AMD EPYC of family 26;
// inlined, g++'s ran 1.1 to 1.25 times as fast from 7 to 1000 points, within 6 % of clang's.
template <class T>
VEK_INLINE Choice Choose(DftPlan<T>& plan, FftKind kind) {
  const int len = plan.length;
  if (len <= kMaxSmallDftLength) return {Method::kSmall, len};
  if (IsPowerOfTwo(len)) return {Method::kPowerOfTwo, len};
  if (len > kMaxLength<T>) return {Method::kTooLong, len};

  const bool oddReal = kind == FftKind::kReal && len % 2;
  const int points = kind == FftKind::kReal && !oddReal ? len / 2 : len;
  if (points <= kMaxSmallDftLength) return {Method::kSmallHalf, points};
  if (DftChooseFactors(plan, points)) {
    plan.oddReal = oddReal;
    return {Method::kMixedRadix, points, oddReal};
  }
  if (points <= kMaxDirectDftLength<T>) return {Method::kDirect, points, oddReal};
  return {points <= kMaxChirpLength<T> ? Method::kChirp : Method::kTooLongForChirp, points, oddReal};
}

template <class T>
int DirectWorkBytes(const Choice& choice) {
  return choice.points * (choice.oddReal ? sizeof(T) : sizeof(Complex<T>));
}

// What the chosen method adds to the header, the roots and the recombination tables.
template <class T>
VekResult MethodSizes(DftPlan<T>& header, FftKind kind, int flag, const Choice& choice, PlanSizes* sizes) {
  switch (choice.method) {
    case Method::kSmall:
    case Method::kSmallHalf:
      return vekResultOk;
    case Method::kPowerOfTwo:
      return FftSizesOfLength<T>(kind, choice.points, flag, sizes);
    case Method::kMixedRadix:
      sizes->plan = DftMixedPlanSize(header, choice.points);
      sizes->work = header.workBytes;
      return vekResultOk;
    case Method::kDirect:
      sizes->plan = DftDirectTableSize<T>(choice.points);
      sizes->work = DirectWorkBytes<T>(choice);
      return vekResultOk;
    case Method::kChirp:
      return DftBluesteinGetSize<T>(choice.points, sizes);
    default:
      return vekResultBadLength;
  }
}

template <class T>
VekResult InitPowerOfTwo(DftPlan<T>& plan, FftKind kind, int flag, uint8_t* tables, uint8_t* initBuf) {
  plan.isPowerOfTwo = true;
  FftPlan<T>* fftPlan = nullptr;
  if (VekResult error = FftInit(kind, &fftPlan, FftOrderOf(plan.length), flag, plan.hint, tables, initBuf))
    return error;
  plan.fftPlan = fftPlan;
  return FftGetWorkSize(kind, fftPlan, &plan.workBytes);
}

template <class T>
VekResult InitFromRoots(DftPlan<T>& plan, const Choice& choice, RecordLayout tables, RecordLayout scratch) {
  const int len = plan.length;
  const Complex<T>* const roots = DftRootsBuild<T>(len, scratch);
  if (choice.points != len) {
    plan.recombFwd = DftRealRecombineTable<T, kForward>(len, roots, tables);
    plan.recombInv = DftRealRecombineTable<T, kInverse>(len, roots, tables);
  }
  if (choice.method == Method::kMixedRadix) {
    DftMixedPlanBuild(plan, choice.points, roots, len, tables);
  } else if (choice.method == Method::kDirect) {
    plan.directTable = DftRootsSubsample<T>(choice.points, roots, len, tables);
    plan.workBytes = DirectWorkBytes<T>(choice) + kRecordAlignment;
  } else if (choice.method == Method::kChirp) {
    return DftBluesteinInit(plan, choice.points, roots, tables, scratch);
  }
  return vekResultOk;
}

}  // namespace

void PlanSizes::Append(const PlanSizes& areas) {
  plan += RoundUp(areas.plan, kRecordAlignment);
  init += RoundUp(areas.init, kRecordAlignment);
  work += RoundUp(areas.work, kRecordAlignment);
}

template <class T>
VekResult FftSizesOfLength(FftKind kind, int length, int flag, PlanSizes* sizes) {
  int plan, init, work;
  if (VekResult error = FftGetSize<T>(kind, FftOrderOf(length), flag, &plan, &init, &work)) return error;
  *sizes = {plan, init, work};
  return vekResultOk;
}

template <class T>
VekResult DftGetSize(FftKind kind, int len, int flag, PlanSizes* sizes) {
  if (VekResult error = CheckVectors(len, sizes)) return error;
  *sizes = {.plan = kDftPlanHeaderBytes};
  // Left uncleared, for the query reads only what it has written: WriteHeader the length, the factoring the radices and
  // lastStage, and the mixed-radix count the rest of each stage and workBytes. On an AMD EPYC of family 26 that took 5
  // to 12 % less time at 7 points than the clear by the library's fill under g++ 12, and 3 to 8 % less than the
  // value-initialised record under clang 16, and no more from 23 to 1000 points. Against builds moved by 16 bytes it
  // took 14 to 20 % less under g++ and 6 to 11 % less under clang, where the clearing builds, moved and unmoved,
  // differed by up to 19 % and 2.5 %.
  DftPlan<T> header;
  VekResult result = WriteHeader(header, kind, len, flag, vekHintDefault);
  if (result == vekResultOk) {
    const Choice choice = Choose(header, kind);
    if (choice.method >= Method::kSmallHalf) sizes->init += DftRootsSize<T>(len);
    if (choice.points != len) sizes->plan += 2 * DftRealRecombineSize<T>(len);
    PlanSizes method;
    result = MethodSizes(header, kind, flag, choice, &method);
    sizes->Append(method);
  }
  for (int64_t* size : {&sizes->plan, &sizes->init, &sizes->work})
    if (*size > 0) *size += kRecordAlignment;
  return result;
}

template <class T>
VekResult DftInit(FftKind kind, int len, int flag, VekHint hint, DftPlan<T>* plan, uint8_t* initBuf) {
  if (VekResult error = CheckVectors(len, plan)) return error;
  if (VekResult error = WriteHeader(*new (plan) DftPlan<T>{}, kind, len, flag, hint)) return error;

  uint8_t* const tables = reinterpret_cast<uint8_t*>(plan) + kDftPlanHeaderBytes;
  const Choice choice = Choose(*plan, kind);
  if (choice.method == Method::kSmall) return vekResultOk;
  if (choice.method == Method::kPowerOfTwo) return InitPowerOfTwo(*plan, kind, flag, tables, initBuf);
  if (choice.method == Method::kTooLong) return vekResultBadLength;
  if (!initBuf) return vekResultNullPointer;
  if (choice.method == Method::kTooLongForChirp) return vekResultBadLength;
  return InitFromRoots(*plan, choice, RecordLayout(tables), RecordLayout(initBuf));
}

template <class T>
VekResult DftGetWorkSize(FftKind kind, const DftPlan<T>* plan, int* workBytes) {
  if (VekResult error = CheckPointers(plan, workBytes)) return error;
  if (IdentifierOf(plan) != DftIdentifier<T>(kind)) return vekResultRecordMismatch;
  *workBytes = plan->workBytes;
  return vekResultOk;
}

template VekResult FftSizesOfLength<float>(FftKind, int, int, PlanSizes*);
template VekResult FftSizesOfLength<double>(FftKind, int, int, PlanSizes*);
template VekResult DftGetSize<float>(FftKind, int, int, PlanSizes*);
template VekResult DftGetSize<double>(FftKind, int, int, PlanSizes*);
template VekResult DftInit(FftKind, int, int, VekHint, DftPlan<float>*, uint8_t*);
template VekResult DftInit(FftKind, int, int, VekHint, DftPlan<double>*, uint8_t*);
template VekResult DftGetWorkSize(FftKind, const DftPlan<float>*, int*);
template VekResult DftGetWorkSize(FftKind, const DftPlan<double>*, int*);

}  // namespace vek
