// A call deeper than its thread's stack meets the guard page below that stack and faults: it never steps over the
// guard page and writes into the memory below it, which in a program is another thread's stack or the heap.
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/small_stack.h"
#include "tests/support/values.h"
#include "veks.h"

namespace vek::test {
namespace {

// A call of a large frame, made ready on this thread, to be run on another.
struct DeepCall {
  std::string name;
  std::function<void()> run;
};

// The memory that a call reads and writes, which it keeps for as long as it lives.
struct Memory {
  Memory(int spec, int init, int work, size_t floats)
      : spec(std::max(spec, 1)),
        init(std::max(init, 1)),
        work(std::max(work, 1)),
        src(Noise<float>(floats, 5)),
        dst(floats) {}
  std::vector<uint8_t> spec, init, work;
  std::vector<float> src, dst;
};

DeepCall Fft(int order, bool inverse) {
  int spec = 0, init = 0, work = 0;
  EXPECT_EQ(veksFFTGetSize_C_32fc(order, vekFftScaleNone, vekHintDefault, &spec, &init, &work), vekResultOk);
  auto memory = std::make_shared<Memory>(spec, init, work, 2 << order);
  VekFftSetup* setup = nullptr;
  EXPECT_EQ(
      veksFFTInit_C_32fc(&setup, order, vekFftScaleNone, vekHintDefault, memory->spec.data(), memory->init.data()),
      vekResultOk);
  return {"FFT C_32fc of order " + std::to_string(order) + (inverse ? ", inverse" : ""), [=] {
            const auto* src = reinterpret_cast<const Vek32fc*>(memory->src.data());
            auto* dst = reinterpret_cast<Vek32fc*>(memory->dst.data());
            (inverse ? veksFFTInv_CToC_32fc : veksFFTFwd_CToC_32fc)(src, dst, setup, memory->work.data());
          }};
}

DeepCall Dft(int length) {
  int spec = 0, init = 0, work = 0;
  EXPECT_EQ(veksDFTGetSize_C_32fc(length, vekFftScaleNone, vekHintDefault, &spec, &init, &work), vekResultOk);
  auto memory = std::make_shared<Memory>(spec, init, work, 2 * length);
  auto* setup = reinterpret_cast<VekDftSetup*>(memory->spec.data());
  EXPECT_EQ(veksDFTInit_C_32fc(length, vekFftScaleNone, vekHintDefault, setup, memory->init.data()), vekResultOk);
  return {"DFT C_32fc of " + std::to_string(length), [=] {
            veksDFTFwd_CToC_32fc(reinterpret_cast<const Vek32fc*>(memory->src.data()),
                                 reinterpret_cast<Vek32fc*>(memory->dst.data()), setup, memory->work.data());
          }};
}

DeepCall Dct(int len) {
  int spec = 0, init = 0, work = 0;
  EXPECT_EQ(veksDCTFwdGetSize_32f(len, vekHintDefault, &spec, &init, &work), vekResultOk);
  auto memory = std::make_shared<Memory>(spec, init, work, len);
  VekDctSetup* setup = nullptr;
  EXPECT_EQ(veksDCTFwdInit_32f(&setup, len, vekHintDefault, memory->spec.data(), memory->init.data()), vekResultOk);
  return {"DCT 32f of " + std::to_string(len),
          [=] { veksDCTFwd_32f(memory->src.data(), memory->dst.data(), setup, memory->work.data()); }};
}

// Each call, made `lower` bytes down a stack of `tooShort` bytes, dies by the fault at the guard page and leaves the
// memory below that page as it was; on a stack of `enough` bytes it returns, which shows that the depth killed it.
void ExpectEachMeetsTheGuardPage(const std::vector<DeepCall>& calls, size_t tooShort, size_t lower, size_t enough) {
  for (const DeepCall& call : calls) {
    const Overrun overrun = OnGuardedStack(tooShort, call.run, lower);
    EXPECT_FALSE(overrun.returned) << call.name;
    EXPECT_EQ(overrun.signal, SIGSEGV) << call.name;
    EXPECT_EQ(overrun.changed, 0u) << call.name << ": bytes written below the guard page";

    const Overrun roomy = OnGuardedStack(enough, call.run);
    EXPECT_TRUE(roomy.returned) << call.name << ", signal " << roomy.signal;
    EXPECT_EQ(roomy.changed, 0u) << call.name;
  }
}

// The fast path takes its matrix of 16 KiB in one frame, larger than the guard page below a thread's stack. On a
// stack too short for it, that frame must meet the guard page and fault, not step over it into the memory below,
// which in a program is another thread's stack or the heap. On the stack that the README asks for, they return.
TEST(GuardPage, MetByACallOnAStackTooShortForIt) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer handles the fault itself, and lays frames out otherwise";
  ExpectEachMeetsTheGuardPage({Fft(7, false), Fft(9, true), Fft(11, false), Dft(2048), Dct(1023)}, kSmallestStack, 0,
                              kFastTransformStack);
}

DeepCall Sort(int len) {
  auto values = std::make_shared<std::vector<int16_t>>(len);
  for (int i = 0; i < len; ++i) (*values)[i] = int16_t(i * 7919 % 65536 - 32768);
  return {"Sort 16s of " + std::to_string(len), [=] { veksSortAscend_16s_I(values->data(), len); }};
}

DeepCall IirInit(int order) {
  int bytes = 0;
  EXPECT_EQ(veksIIRGetStateSize_64fc(order, &bytes), vekResultOk);
  auto buffer = std::make_shared<std::vector<uint8_t>>(bytes);
  auto taps = std::make_shared<std::vector<Vek64fc>>(2 * (order + 1), Vek64fc{0.25, -0.125});
  (*taps)[order + 1] = {1, 0};
  return {"IIR Init 64fc of order " + std::to_string(order), [=] {
            VekIirState* state = nullptr;
            veksIIRInit_64fc(&state, taps->data(), order, nullptr, buffer->data());
          }};
}

// The sorts of narrow integers and the Inits of complex IIR filters of low order take frames larger than a page (the
// README's Stack section gives how deep), which a thread of the least stack has room for: left less room than a page,
// they must meet the guard page too.
TEST(GuardPage, MetByACallLeftTooLittleStack) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer handles the fault itself, and lays frames out otherwise";
  const size_t room = 512;
  ExpectEachMeetsTheGuardPage({Sort(1000), IirInit(8)}, kSmallestStack, kSmallestStack - ThreadOverhead() - room,
                              kSmallestStack);
}

}  // namespace
}  // namespace vek::test
