// The wavelet members, the band models they are held to, and records in guarded memory.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/wavelet.h"

namespace vek::test {

template <class Sample>
struct FwdMember {
  const char* name;
  VekElementType type;
  VekResult (*init)(VekWtFwdSetup*, const float*, int, int, const float*, int, int);
  VekResult (*transform)(const Sample*, float*, float*, int, VekWtFwdSetup*);
  VekResult (*getLine)(const VekWtFwdSetup*, float*, float*);
  VekResult (*setLine)(VekWtFwdSetup*, const float*, const float*);
  using Setup = VekWtFwdSetup;
  static constexpr auto getSize = veksWTFwdGetSize;
};

template <class Sample>
struct InvMember {
  const char* name;
  VekElementType type;
  VekResult (*init)(VekWtInvSetup*, const float*, int, int, const float*, int, int);
  VekResult (*transform)(const float*, const float*, int, Sample*, VekWtInvSetup*);
  VekResult (*getLine)(const VekWtInvSetup*, float*, float*);
  VekResult (*setLine)(VekWtInvSetup*, const float*, const float*);
  using Setup = VekWtInvSetup;
  static constexpr auto getSize = veksWTInvGetSize;
};

// clang-format off
inline const FwdMember<float> kFwd32f{"32f", vekElementType32f, veksWTFwdInit_32f, veksWTFwd_32f, veksWTFwdGetDlyLine_32f, veksWTFwdSetDlyLine_32f};
inline const FwdMember<uint8_t> kFwd8u{"8u32f", vekElementType8u, veksWTFwdInit_8u32f, veksWTFwd_8u32f, veksWTFwdGetDlyLine_8u32f, veksWTFwdSetDlyLine_8u32f};
inline const FwdMember<uint16_t> kFwd16u{"16u32f", vekElementType16u, veksWTFwdInit_16u32f, veksWTFwd_16u32f, veksWTFwdGetDlyLine_16u32f, veksWTFwdSetDlyLine_16u32f};
inline const FwdMember<int16_t> kFwd16s{"16s32f", vekElementType16s, veksWTFwdInit_16s32f, veksWTFwd_16s32f, veksWTFwdGetDlyLine_16s32f, veksWTFwdSetDlyLine_16s32f};
inline const InvMember<float> kInv32f{"32f", vekElementType32f, veksWTInvInit_32f, veksWTInv_32f, veksWTInvGetDlyLine_32f, veksWTInvSetDlyLine_32f};
inline const InvMember<uint8_t> kInv8u{"32f8u", vekElementType8u, veksWTInvInit_32f8u, veksWTInv_32f8u, veksWTInvGetDlyLine_32f8u, veksWTInvSetDlyLine_32f8u};
inline const InvMember<uint16_t> kInv16u{"32f16u", vekElementType16u, veksWTInvInit_32f16u, veksWTInv_32f16u, veksWTInvGetDlyLine_32f16u, veksWTInvSetDlyLine_32f16u};
inline const InvMember<int16_t> kInv16s{"32f16s", vekElementType16s, veksWTInvInit_32f16s, veksWTInv_32f16s, veksWTInvGetDlyLine_32f16s, veksWTInvSetDlyLine_32f16s};
// clang-format on

struct BandSpec {
  std::vector<float> taps;
  int offset;
};

// The values of a band's delay line: forward L + d - 1 and none below; inverse (L + d - 1)/2, L/2 for an offset of -1.
inline int FwdLineLength(const BandSpec& band) {
  return std::max(static_cast<int>(band.taps.size()) + band.offset - 1, 0);
}
inline int InvLineLength(const BandSpec& band) {
  const int L = static_cast<int>(band.taps.size());
  return band.offset == -1 ? L / 2 : (L + band.offset - 1) / 2;
}

// Output k = Σ h[j]·x[2k - d - j], where x is the band's stream after its delay line.
inline std::vector<double> FwdModel(const BandSpec& band, const std::vector<double>& line,
                                    const std::vector<double>& x) {
  const int L = static_cast<int>(band.taps.size()), d = band.offset;
  const ptrdiff_t history = static_cast<ptrdiff_t>(line.size());
  std::vector<double> ext = line;
  ext.insert(ext.end(), x.begin(), x.end());
  std::vector<double> y(x.size() / 2);
  for (ptrdiff_t k = 0; k < static_cast<ptrdiff_t>(y.size()); ++k) {
    for (int j = 0; j < L; ++j) y[k] += band.taps[j] * ext[history + 2 * k - d - j];
  }
  return y;
}

// Output n = Σ h[k]·u[n - k - D], where u is the band's stream after its delay line, upsampled by two, and D is the
// offset, or 1 for -1.
inline std::vector<double> InvModel(const BandSpec& band, const std::vector<double>& line,
                                    const std::vector<double>& x) {
  const int L = static_cast<int>(band.taps.size()), delay = band.offset == -1 ? 1 : band.offset;
  const ptrdiff_t history = static_cast<ptrdiff_t>(line.size());
  std::vector<double> ext = line;
  ext.insert(ext.end(), x.begin(), x.end());
  std::vector<double> y(2 * x.size());
  for (ptrdiff_t n = 0; n < static_cast<ptrdiff_t>(y.size()); ++n) {
    for (int k = 0; k < L; ++k) {
      const ptrdiff_t t = n - k - delay;
      if (t % 2 == 0) y[n] += band.taps[k] * ext[history + t / 2];
    }
  }
  return y;
}

// Small integers, with which every product and sum is exact in any order.
template <class T>
std::vector<double> SmallIntegers(size_t count, uint64_t seed) {
  const int low = std::is_unsigned_v<T> ? 0 : -7;
  std::vector<double> values(count);
  Random random(seed);
  for (double& v : values) v = std::uniform_int_distribution(low, 7)(random);
  return values;
}

inline BandSpec SmallBand(int length, int offset, uint64_t seed) {
  BandSpec band{std::vector<float>(length), offset};
  Random random(seed);
  for (float& tap : band.taps) tap = std::uniform_int_distribution(-3, 3)(random);
  return band;
}

inline std::vector<float> ToFloat(const std::vector<double>& values) { return {values.begin(), values.end()}; }

template <class Member>
auto* SetupOf(const Member&, const GuardedBytes& block) {
  return reinterpret_cast<typename Member::Setup*>(block.data());
}

// A record of exactly the queried size, by default at an odd address, built over junk.
template <class Member>
GuardedBytes BuildRecord(const Member& member, const BandSpec& low, const BandSpec& high,
                         Placement placement = kWorstAlignment) {
  const int lenLow = static_cast<int>(low.taps.size()), lenHigh = static_cast<int>(high.taps.size());
  int size = 0;
  EXPECT_EQ(member.getSize(member.type, lenLow, low.offset, lenHigh, high.offset, &size), vekResultOk);
  GuardedBytes block(size, placement);
  EXPECT_EQ(
      member.init(SetupOf(member, block), low.taps.data(), lenLow, low.offset, high.taps.data(), lenHigh, high.offset),
      vekResultOk);
  return block;
}

// How a stream goes through one direction: its inputs, a call, and what the band models give. Outputs are compared
// as one list; forward, the two bands' values of each output alternate.
template <class Sample>
struct FwdStream {
  const FwdMember<Sample>& member;
  using Output = float;

  static int LineLength(const BandSpec& band) { return FwdLineLength(band); }

  std::vector<double> Inputs(int total) const { return SmallIntegers<Sample>(2 * total, total); }

  void Model(const BandSpec& low, const BandSpec& high, const std::vector<double>& lowLine,
             const std::vector<double>& highLine, const std::vector<double>& x, int from, int to,
             std::vector<Output>& want) const {
    const std::vector<double> part(x.begin() + 2 * from, x.begin() + 2 * to);
    const std::vector<double> a = FwdModel(low, lowLine, part), b = FwdModel(high, highLine, part);
    for (size_t k = 0; k < a.size(); ++k) want.insert(want.end(), {static_cast<float>(a[k]), static_cast<float>(b[k])});
  }

  VekResult Call(VekWtFwdSetup* state, const std::vector<double>& x, int done, int n, int alignment,
                 std::vector<Output>& got) const {
    std::vector<Sample> samples(2 * n);
    for (int i = 0; i < 2 * n; ++i) samples[i] = static_cast<Sample>(x[2 * done + i]);
    const GuardedArray<Sample> src(samples);
    GuardedArray<float> low(n, AtOffset(alignment)), high(n, AtOffset(alignment));
    const VekResult result = member.transform(src.data(), low.data(), high.data(), n, state);
    for (int k = 0; k < n; ++k) got.insert(got.end(), {low[k], high[k]});
    return result;
  }
};

template <class Sample>
FwdStream(const FwdMember<Sample>&) -> FwdStream<Sample>;

template <class Sample>
struct InvStream {
  const InvMember<Sample>& member;
  using Output = Sample;

  static int LineLength(const BandSpec& band) { return InvLineLength(band); }

  // The low band's inputs, then the high band's.
  std::vector<double> Inputs(int total) const {
    std::vector<double> x = SmallIntegers<float>(total, total), high = SmallIntegers<float>(total, total + 1);
    x.insert(x.end(), high.begin(), high.end());
    return x;
  }

  static Sample Rounded(double value) {
    if constexpr (std::is_floating_point_v<Sample>) return static_cast<Sample>(value);
    using Limits = std::numeric_limits<Sample>;
    return static_cast<Sample>(std::nearbyint(std::clamp<double>(value, Limits::min(), Limits::max())));
  }

  void Model(const BandSpec& low, const BandSpec& high, const std::vector<double>& lowLine,
             const std::vector<double>& highLine, const std::vector<double>& x, int from, int to,
             std::vector<Output>& want) const {
    const size_t total = x.size() / 2;
    const std::vector<double> a = InvModel(low, lowLine, {x.begin() + from, x.begin() + to});
    const std::vector<double> b = InvModel(high, highLine, {x.begin() + total + from, x.begin() + total + to});
    for (size_t n = 0; n < a.size(); ++n) want.push_back(Rounded(a[n] + b[n]));
  }

  VekResult Call(VekWtInvSetup* state, const std::vector<double>& x, int done, int n, int alignment,
                 std::vector<Output>& got) const {
    const size_t total = x.size() / 2;
    const GuardedArray<float> low(ToFloat({x.begin() + done, x.begin() + done + n}));
    const GuardedArray<float> high(ToFloat({x.begin() + total + done, x.begin() + total + done + n}));
    GuardedArray<Sample> dst(2 * n, AtOffset(alignment));
    const VekResult result = member.transform(low.data(), high.data(), n, dst.data(), state);
    got.insert(got.end(), dst.begin(), dst.end());
    return result;
  }
};

template <class Sample>
InvStream(const InvMember<Sample>&) -> InvStream<Sample>;

// Feeds a stream in calls of the given lengths, with the destinations `alignment` bytes past a page, and sets the
// delay lines before the call `lineAt`. The outputs must be those of the band models, exactly.
template <class Direction>
void ExpectStream(const Direction& direction, const BandSpec& low, const BandSpec& high, const std::vector<int>& calls,
                  int alignment, int lineAt = -1) {
  const auto& member = direction.member;
  SCOPED_TRACE(testing::Message() << member.name << ": L " << low.taps.size() << " and " << high.taps.size()
                                  << ", offsets " << low.offset << " and " << high.offset << ", alignment "
                                  << alignment);
  GuardedBytes block = BuildRecord(member, low, high);
  auto* const state = SetupOf(member, block);
  const std::vector<double> x = direction.Inputs(std::accumulate(calls.begin(), calls.end(), 0));
  std::vector<double> lowLine(direction.LineLength(low)), highLine(direction.LineLength(high));
  std::vector<typename Direction::Output> want, got;
  int done = 0, from = 0;
  const auto model = [&](int to) {
    direction.Model(low, high, lowLine, highLine, x, from, to, want);
    from = to;
  };
  for (size_t call = 0; call < calls.size(); ++call) {
    if (static_cast<int>(call) == lineAt) {
      model(done);
      lowLine = SmallIntegers<float>(lowLine.size(), 5), highLine = SmallIntegers<float>(highLine.size(), 6);
      const std::vector<float> lowSet = ToFloat(lowLine), highSet = ToFloat(highLine);
      float spare;
      ASSERT_EQ(
          member.setLine(state, lowSet.empty() ? &spare : lowSet.data(), highSet.empty() ? &spare : highSet.data()),
          vekResultOk);
    }
    ASSERT_EQ(direction.Call(state, x, done, calls[call], alignment, got), vekResultOk);
    done += calls[call];
  }
  model(done);
  ASSERT_EQ(got, want);
}

// The band shapes of the stream tests: every length with every offset for the low band, and a high band that
// differs from it in both.
template <class Check>
void ForEachBandPair(std::initializer_list<int> lengths, std::initializer_list<int> offsets, Check check) {
  for (int L : lengths) {
    for (int offset : offsets) check(SmallBand(L, offset, L), SmallBand((3 * L) % 10 + 1, (offset + 3) % 7 - 1, L + 1));
  }
}

}  // namespace vek::test
