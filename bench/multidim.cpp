// The engines beneath the exports that no export reaches alone: a two-dimensional transform through the
// multi-dimensional backend, and the straight-line kernels of short lengths, each beside FFTW's measured plan.
#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench.h"
#include "transform/arena.h"
#include "transform/descriptor.h"
#include "transform/multidim/commit.h"
#include "transform/multidim/unrolled/tables.h"
#include "transform/one_dim_backend.h"
#include "transform/status.h"

namespace bench {
namespace {

using vek::TransformDescriptor;

void Check(vek::DescriptorStatus status) {
  if (status != vek::DescOk) std::abort();
}

inline constexpr const vek::BackendMethods* kOnlyMultiDim[] = {&vek::multidim::kMultiDimMethods<vek::Complex64>,
                                                               nullptr};

// A dense complex transform, out of place, committed to the multi-dimensional backend alone.
void CreateAndCommit(TransformDescriptor** desc, const int64_t* lengths, int rank,
                     const vek::DescriptorArenas* arenas) {
  Check(vek::DescCreate(desc, vek::PrecisionDouble, vek::DomainComplex, rank, lengths, arenas));
  (*desc)->backendList = kOnlyMultiDim;
  (*desc)->options.placement = vek::PlacementOutOfPlace;
  Check(vek::DescCommit(*desc));
}

// FFTW's plan is measured on its first call, which overwrites the input; the input is then filled again.
std::function<void()> FftwOnFirstCall(std::function<fftw_plan()> plan, std::function<void()> fill) {
  auto made = std::make_shared<fftw_plan>(nullptr);
  return [=] {
    if (!*made) *made = plan(), fill();
    fftw_execute(*made);
  };
}

// n0 x n1 points, the first dimension varying fastest. FFTW's last dimension varies fastest, which is the same
// transform on a square.
void TwoDimensional(int n) {
  const int64_t lengths[] = {n, n};
  const size_t count = 2 * size_t(n) * n;
  double *in = Zeros<double>(count), *out = Zeros<double>(count);
  const double* noise = Noise<double>(count);
  const auto fill = [=] { std::copy_n(noise, count, in); };
  const auto fftw = FftwOnFirstCall(
      [=] {
        return fftw_plan_dft_2d(n, n, reinterpret_cast<fftw_complex*>(in), reinterpret_cast<fftw_complex*>(out),
                                FFTW_FORWARD, FFTW_MEASURE);
      },
      fill);

  // The size pass counts what the build pass then takes of memory of that size.
  auto* sizes = new vek::CountingArenas;
  auto* scratch = new vek::ScratchDescriptor<2>;
  TransformDescriptor* counted = scratch;
  CreateAndCommit(&counted, lengths, 2, sizes);
  auto* spec = new vek::Arena(vek::Arena::Over(Zeros<uint8_t>(sizes->specCount.cursor)));
  auto* init = new vek::Arena(vek::Arena::Over(Zeros<uint8_t>(sizes->initCount.cursor)));
  uint8_t* work = Zeros<uint8_t>(sizes->workCount.cursor);
  auto* arenas = new vek::DescriptorArenas{spec, init, nullptr, vek::BuildPass};
  TransformDescriptor* desc = nullptr;
  CreateAndCommit(&desc, lengths, 2, arenas);

  Register(
      "MultiDimFwd_C_64fc", n, out, count,
      [=] { return vek::VekResultFromDescStatus(desc->fwdCompute(desc, in, out, nullptr, nullptr, work)); },
      {{"FFTW", fftw}}, 1e-10);
}

// One line of n points.
void StraightLine(int n) {
  double *in = Zeros<double>(2 * n), *out = Zeros<double>(2 * n);
  const double* noise = Noise<double>(2 * n);
  const auto fftw = FftwOnFirstCall(
      [=] {
        return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in), reinterpret_cast<fftw_complex*>(out),
                                FFTW_FORWARD, FFTW_MEASURE);
      },
      [=] { std::copy_n(noise, 2 * n, in); });
  auto* level = new TransformDescriptor;
  level->levelFwdScale = 1;
  const vek::LevelKernel kernel = vek::UnrolledDftTables::kForward[n - vek::UnrolledDftTables::kMinLength];
  Register(
      "UnrolledDftFwd_64fc", n, out, 2 * n,
      [=] { return vek::VekResultFromDescStatus(kernel(in, out, level, nullptr)); }, {{"FFTW", fftw}}, 1e-10);
}

}  // namespace

void RegisterMultiDim() {
  TwoDimensional(512);
  // A prime, two lengths of three factors, and a prime whose Rader transform holds Rader transforms of its own.
  for (int n : {7, 30, 47, 60}) StraightLine(n);
}

}  // namespace bench
