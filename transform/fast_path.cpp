#include "transform/fast_path.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "transform/fast_path_kernels.h"
#include "transform/fft/direction.h"

namespace vek {
namespace {

struct FastPathRecord {
  // First, where other backends keep a kind tag: the exports rely on finding the 0 of a single transform there.
  int64_t inDistance;
  int64_t outDistance;
  int64_t count;
  const FastPathTwiddleBlock* twiddles;
  FastPathKernels kernels;
};

// The twiddles begin inside the record's block, at the first vector boundary after its fields. That aligns their loads,
// and leaves free the 16 bytes by which the header of a setup record pushes the arena towards the buffer's end.
constexpr int kRecordBytes = 128;
static_assert(sizeof(FastPathRecord) + simd::kRegisterBytes <= kRecordBytes);

constexpr int kColumnsPerBlock = simd::kWidth<Vek32fc>;

// The matrix between the two passes lives in the frame of each call, or of each chunk, so that a transform needs no
// work buffer and no two calls share one: 16 KiB on a page boundary, which a thread that runs these lengths must have
// room for beside the rest of its stack. It is aligned within a byte array rather than declared aligned, which would
// align the whole frame to a page, and under clang leave a page of it unused.
constexpr int kScratchAlignment = 4096;
constexpr int kScratchFrameBytes = kFastPathMaxLength * sizeof(Vek32fc) + kScratchAlignment - kRecordAlignment;

// Less data than this is not worth dividing among workers.
constexpr int kMaxSerialBytes = 4096;

struct FastPathContext {
  const FastPathRecord* record;
  const Vek32fc* in;
  Vek32fc* out;
};

// The first pass has read the whole input before the second writes, so in place needs no copy.
template <Direction kDir>
VEK_INLINE void RunTransforms(FastPathContext context, int64_t first, int64_t end) {
  alignas(kRecordAlignment) uint8_t frame[kScratchFrameBytes];
  Vek32fc* const scratch = AlignUp<Vek32fc>(frame, kScratchAlignment);
  const FastPathRecord& record = *context.record;
  const FastPathKernels& kernels = record.kernels;
  for (int64_t t = first; t < end; ++t) {
    (kDir == kForward ? kernels.firstForward : kernels.firstInverse)(context.in + t * record.inDistance, scratch);
    (kDir == kForward ? kernels.secondForward : kernels.secondInverse)(scratch, context.out + t * record.outDistance,
                                                                       record.twiddles);
  }
}

template <Direction kDir>
DescriptorStatus FastPathRunChunk(int64_t worker, int64_t workerCount, const void* opaque) {
  const FastPathContext& context = *static_cast<const FastPathContext*>(opaque);
  const int64_t count = context.record->count;
  if (workerCount <= 1) worker = 0, workerCount = 1;
  const int64_t share = DivideRoundingUp(count, workerCount);
  RunTransforms<kDir>(context, worker * share, std::min(count, (worker + 1) * share));
  return DescOk;
}

template <Direction kDir>
DescriptorStatus FastPathCompute(const TransformDescriptor* desc, void* src, void* dst, void*, void*, uint8_t*) {
  Vek32fc* const in = static_cast<Vek32fc*>(src) + desc->inOffset;
  Vek32fc* const out = !dst || dst == src ? in : static_cast<Vek32fc*>(dst) + desc->outOffset;
  const auto* record = static_cast<const FastPathRecord*>(desc->backendRecord);
  if (desc->workerCount != 1 && desc->services->parallelFor) [[unlikely]] {
    const FastPathContext context{record, in, out};
    return desc->services->parallelFor(desc->workerCount, FastPathRunChunk<kDir>, &context);
  }
  RunTransforms<kDir>({record, in, out}, 0, record->count);
  return DescOk;
}

const FastPathSize* EligibleSize(const TransformDescriptor& desc) {
  if (desc.domain != DomainComplex || desc.options.storage != StorageInterleaved) return nullptr;
  if (desc.fwdScale != 1 || desc.bwdScale != 1 || desc.dims.count != 1) return nullptr;
  const DimTriple& dim = desc.dims.items[0];
  return dim.inStride == 1 && dim.outStride == 1 ? FindFastPathSize(dim.length) : nullptr;
}

int TwiddleBytes(const FastPathSize& size) {
  return size.firstFactor / kColumnsPerBlock * (size.secondFactor - 1) * sizeof(FastPathTwiddleBlock);
}

void BuildTwiddles(const FastPathSize& size, FastPathTwiddleBlock* block) {
  const int length = size.firstFactor * size.secondFactor;
  for (int column = 0; column < size.firstFactor; column += kColumnsPerBlock) {
    for (int row = 1; row < size.secondFactor; ++row, ++block) {
      for (int lane = 0; lane < kColumnsPerBlock; ++lane) {
        const double angle = -2.0 * (row * (column + lane)) / length * std::numbers::pi;
        const float cos = std::cos(angle), sin = std::sin(angle);
        block->cos[2 * lane] = block->cos[2 * lane + 1] = cos;
        block->sin[2 * lane] = sin;
        block->sin[2 * lane + 1] = -sin;
      }
    }
  }
}

// No more workers than transforms, and only one for a small batch.
int32_t LimitedWorkerCount(const TransformDescriptor& desc) {
  const int64_t count = desc.Batch().length;
  const int64_t bytesEach = desc.dims.items[0].length * sizeof(Vek32fc) * desc.dataPointerCount;
  return std::min<int64_t>(desc.workerCount, count <= kMaxSerialBytes / bytesEach ? 1 : count);
}

DescriptorStatus FastPathCommit(const BackendMethods* backend, TransformDescriptor* desc) {
  const FastPathSize* const size = EligibleSize(*desc);
  if (!size) return BackendRefused;
  if (desc->committedBackend != backend || desc->backendRecord) desc->uncommitEntry(desc);

  uint8_t* const memory = desc->arenas->spec->Take(kRecordBytes + TwiddleBytes(*size));
  if (desc->arenas->mode == SizePass) {
    desc->committedBackend = backend;
    return DescOk;
  }
  desc->backendRecord = memory;
  if (!memory) return DescNoMemory;

  auto* const twiddles = AlignUp<FastPathTwiddleBlock>(memory + sizeof(FastPathRecord), simd::kRegisterBytes);
  BuildTwiddles(*size, twiddles);
  const DimTriple& batch = desc->Batch();
  new (memory) FastPathRecord{batch.inStride, batch.outStride, batch.length, twiddles, size->kernels};

  desc->dataPointerCount = desc->options.placement == PlacementInPlace ? 1 : 2;
  desc->workerCount = LimitedWorkerCount(*desc);
  desc->fwdKernel32 = desc->fwdKernel64 = LevelFwdThroughCompute;
  desc->invKernel32 = desc->invKernel64 = LevelInvThroughCompute;
  desc->workBytes = 0;
  DescInstall(backend, desc, FastPathCompute<kForward>, FastPathCompute<kInverse>);
  return DescOk;
}

DescriptorStatus FastPathRelease(const BackendMethods* backend, TransformDescriptor* desc) {
  if (DescriptorStatus status = DescRelease(backend, desc)) return status;
  if (auto* record = static_cast<FastPathRecord*>(desc->backendRecord)) {
    record->kernels = {};
    record->twiddles = nullptr;
  }
  desc->backendRecord = nullptr;
  return DescOk;
}

}  // namespace

constinit const BackendMethods FastPathMethods{FastPathCommit, FastPathRelease};

}  // namespace vek
