/*
 * Answers how much memory a plan needs and builds the plan in memory that the caller provides. The
 * size query and the setup choose their tables by the same order limits, and the setup writes
 * without checking lengths, so a change to one must be matched in the other. The header comes
 * first, then the tables of the complex transform, then for a real plan its forward and inverse
 * twiddles. Alignment room is added only to the sizes reported to the caller; the plan stores its
 * work size without it.
 */
#include "transform/fft/plan.h"

#include "core/checks.h"
#include "core/fill.h"
#include "core/record_layout.h"
#include "transform/fft/bit_reverse.h"
#include "transform/fft/large_plan.h"
#include "transform/fft/real_steps.h"
#include "transform/fft/small_kernels.h"
#include "transform/fft/tables.h"

namespace vek {
namespace fft {
namespace {

// What the sizes count for the header, whatever it takes.
constexpr int kHeaderBytes = 144;
// The tables start kHeaderBytes into the plan, so a larger struct would overlap them. The double
// plan is the larger of the two.
static_assert(sizeof(FftPlan<double>) <= kHeaderBytes);

// A size query takes larger orders for nonsense before it looks at its other arguments.
constexpr unsigned kMaxPlausibleOrder = 30;

constexpr int64_t Padded(int64_t bytes) { return RoundUp(bytes, kRecordAlignment); }
// Zero stays zero, which tells the caller that the buffer is not needed at all.
constexpr int WithRoomToAlign(int64_t bytes) { return bytes > 0 ? bytes + kRecordAlignment : 0; }

constexpr bool IsScalingFlag(int flag) {
  return flag == vekFftScaleNone || flag == vekFftScaleFwdByN || flag == vekFftScaleInvByN ||
         flag == vekFftScaleBySqrtN;
}

// `order` is the plan's own, not that of the complex transform inside it.
constexpr bool NeedsTables(FftKind kind, int order) {
  return order > (kind == FftKind::kReal ? kFftMaxSmallRealOrder : kFftMaxSmallOrder);
}

// The order of the complex transform inside a plan.
constexpr int ComplexOrder(FftKind kind, int order) { return order - (kind == FftKind::kReal); }

template <class T>
TableSizes ComplexSizes(int order) {
  if (order <= kFftMaxSmallOrder) return {0, 0};
  if (order > Precision<T>::kMaxInCacheOrder) return FftLargeGetSize<T>(order);
  const int64_t n = PointCount(order), pointBytes = sizeof(Complex<T>);
  // Twiddles and bit reversal, each padded, then the work buffer. For 1024 points in single
  // precision that is 8 · 1025 and 4 · 257 bytes before padding, and 8192 bytes of work.
  return {Padded(pointBytes * (n + 1)) + Padded(sizeof(uint32_t) * (n / 4 + 1)), pointBytes * n};
}

template <class T>
void SetScaling(FftPlan<T>& plan, int flag) {
  // For a real plan n counts the real points, twice those of the inner complex transform. Order 4
  // gives 1/16, or 1/4 by the square root.
  const double n = PointCount(plan.order);
  plan.fwdScaled = flag == vekFftScaleFwdByN || flag == vekFftScaleBySqrtN;
  plan.invScaled = flag == vekFftScaleInvByN || flag == vekFftScaleBySqrtN;
  // Without scaling the factor keeps the zero of the cleared header, so it may be used only where
  // IsScaled holds.
  if (flag != vekFftScaleNone) plan.scaleFactor = static_cast<T>(1 / (flag == vekFftScaleBySqrtN ? simd::Sqrt(n) : n));
}

// Returns where the next table may begin.
template <class T>
T* BuildComplexTables(FftPlan<T>& plan, int order, SineTable<T> sines, uint32_t* start) {
  // Only a real plan gets here with so small an order, since the other kinds then skip the tables
  // altogether. Its table pointers stay null and its work size 0.
  if (order <= kFftMaxSmallOrder) return AlignUp<T>(start);
  plan.bitRevTable = start;
  // This call enters the twiddle pointers and the work size itself.
  if (order > Precision<T>::kMaxInCacheOrder) return FftLargeInit(plan, order, sines, start);
  T* const twiddles = reinterpret_cast<T*>(FftBitRevIndexBuild(order, start));
  plan.twiddleTable = twiddles;
  plan.workBytes = ComplexSizes<T>(order).workBytes;
  return FftTwiddleBuild(order, sines, twiddles);
}

template <class T>
void BuildTables(FftKind kind, FftPlan<T>& plan, SineTable<T> sines) {
  auto* const start = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(&plan) + kHeaderBytes);
  // The sine table is made for the plan's order, which the real twiddles need; the complex tables
  // of a real plan take their smaller order from the same one.
  T* const forward = BuildComplexTables(plan, ComplexOrder(kind, plan.order), sines, start);
  if (kind != FftKind::kReal) return;
  T* const inverse = FftRealTwiddleBuild<T, kForward>(plan.order, sines, forward);
  FftRealTwiddleBuild<T, kInverse>(plan.order, sines, inverse);
  plan.realFwdTwiddles = forward;
  plan.realInvTwiddles = inverse;
}

}  // namespace
}  // namespace fft

template <class T>
VekResult FftGetSize(FftKind kind, int order, int flag, int* planBytes, int* initBytes, int* workBytes) {
  using namespace fft;
  // The cast turns a negative order into a huge one, so a single comparison rejects both ends.
  if (static_cast<unsigned>(order) > kMaxPlausibleOrder) return vekResultBadFftOrder;
  if (VekResult error = CheckPointers(planBytes, initBytes, workBytes)) return error;
  if (!IsScalingFlag(flag)) return vekResultBadScalingFlag;
  // Orders between the kind's maximum and 30 are refused only here. A single-precision complex
  // order of 29 with a null pointer therefore reports the pointer.
  if (order > FftMaxOrder<T>(kind)) return vekResultBadFftOrder;

  const TableSizes complex = ComplexSizes<T>(ComplexOrder(kind, order));
  const int64_t realBytes = kind == FftKind::kReal ? 2 * Padded(sizeof(Complex<T>) * RealTableEntries<T>(order)) : 0;
  *planBytes =
      WithRoomToAlign(NeedsTables(kind, order) ? Padded(kHeaderBytes) + complex.planBytes + realBytes : kHeaderBytes);
  *initBytes = WithRoomToAlign(order > kStoredSineOrder ? Padded(sizeof(T) * (PointCount(order) / 4 + 1)) : 0);
  *workBytes = WithRoomToAlign(complex.workBytes);
  return vekResultOk;
}

template <class T>
VekResult FftGetWorkSize(FftKind kind, const FftPlan<T>* plan, int* workBytes) {
  if (VekResult error = CheckPointers(workBytes, plan)) return error;
  // Kind and precision must both match: a split plan in single precision holds 5 and is refused as
  // a complex one, which needs 4.
  if (IdentifierOf(plan) != FftIdentifier<T>(kind)) return vekResultRecordMismatch;
  *workBytes = fft::WithRoomToAlign(plan->workBytes);
  return vekResultOk;
}

template <class T>
VekResult FftInit(FftKind kind, FftPlan<T>** planOut, int order, int flag, VekHint hint, uint8_t* planMem,
                  uint8_t* initBuf) {
  using namespace fft;
  if (!planOut) return vekResultNullPointer;
  if (order < 0 || order > FftMaxOrder<T>(kind)) return vekResultBadFftOrder;
  if (!planMem) return vekResultNullPointer;

  // The plan may begin past planMem but lies inside it, so the caller must keep that memory for as
  // long as the plan is used.
  FftPlan<T>* const plan = AlignUp<FftPlan<T>>(planMem);
  // Clearing comes before the flag check, so a bad flag leaves an identifier of 0, which no kind
  // uses. It also makes the pointers of unneeded tables null.
  ZeroBytes(plan, kHeaderBytes);
  plan->order = order;
  plan->hint = hint;
  if (!IsScalingFlag(flag)) return vekResultBadScalingFlag;
  plan->identifier = FftIdentifier<T>(kind);
  SetScaling(*plan, flag);

  if (NeedsTables(kind, order)) {
    const bool stored = order <= kStoredSineOrder;
    // The buffer is checked only where it is needed, so smaller orders may pass null.
    if (!stored && !initBuf) return vekResultNullPointer;
    BuildTables(kind, *plan, stored ? QuarterSineTable<T>() : FftSineTableBuild(order, AlignUp<T>(initBuf)));
  }
  *planOut = plan;
  return vekResultOk;
}

// The templates are defined here, so other files can link only to these two precisions.
template VekResult FftGetSize<float>(FftKind, int, int, int*, int*, int*);
template VekResult FftGetSize<double>(FftKind, int, int, int*, int*, int*);
template VekResult FftGetWorkSize(FftKind, const FftPlan<float>*, int*);
template VekResult FftGetWorkSize(FftKind, const FftPlan<double>*, int*);
template VekResult FftInit(FftKind, FftPlan<float>**, int, int, VekHint, uint8_t*, uint8_t*);
template VekResult FftInit(FftKind, FftPlan<double>**, int, int, VekHint, uint8_t*, uint8_t*);

}  // namespace vek
