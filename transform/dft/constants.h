// The cosines and sines of the straight-line butterflies.
//
// Results are defined by these very numbers. Fifteen of them are not the nearest doubles, so they must never be
// computed. Single precision uses them rounded to float.
#pragma once

#include <array>

namespace vek::dft {

struct CosSin {
  double cos, sin;
};

// The angles 2πr/N for r = 1 to (N - 1)/2.
template <int N>
inline constexpr std::array<CosSin, (N - 1) / 2> kHalfTurn{};

inline constexpr double kCosQuarterPi = 0.7071067811865476;
inline constexpr double kCosEighthPi = 0.9238795325112867, kSinEighthPi = 0.3826834323650898;

// clang-format off
template <> inline constexpr std::array<CosSin, 1> kHalfTurn<3>{{
    {-0.5, 0.8660254037844386}}};
template <> inline constexpr std::array<CosSin, 2> kHalfTurn<5>{{
    {0.30901699437494745, 0.9510565162951535},
    {-0.8090169943749473, 0.5877852522924732}}};
template <> inline constexpr std::array<CosSin, 3> kHalfTurn<7>{{
    {0.6234898018587336, 0.7818314824680298},
    {-0.22252093395631434, 0.9749279121818236},
    {-0.900968867902419, 0.43388373911755823}}};
template <> inline constexpr std::array<CosSin, 4> kHalfTurn<9>{{
    {0.766044443118978, 0.6427876096865394},
    {0.17364817766693036, 0.984807753012208},
    kHalfTurn<3>[0],
    {-0.9396926207859084, 0.3420201433256687}}};
template <> inline constexpr std::array<CosSin, 5> kHalfTurn<11>{{
    {0.8412535328311812, 0.5406408174555976},
    {0.41541501300188644, 0.9096319953545183},
    {-0.142314838273285, 0.9898214418809328},
    {-0.654860733945285, 0.7557495743542583},
    {-0.9594929736144974, 0.28173255684142967}}};
template <> inline constexpr std::array<CosSin, 6> kHalfTurn<13>{{
    {0.8854560256532099, 0.4647231720437685},
    {0.5680647467311559, 0.8229838658936564},
    {0.120536680255323, 0.992708874098054},
    {-0.35460488704253545, 0.9350162426854148},
    {-0.7485107481711012, 0.6631226582407952},
    {-0.970941817426052, 0.23931566428755768}}};
template <> inline constexpr std::array<CosSin, 7> kHalfTurn<16>{{
    {kCosEighthPi, kSinEighthPi},
    {kCosQuarterPi, kCosQuarterPi},
    {kSinEighthPi, kCosEighthPi},
    {0, 1},
    {-kSinEighthPi, kCosEighthPi},
    {-kCosQuarterPi, kCosQuarterPi},
    {-kCosEighthPi, kSinEighthPi}}};
// clang-format on

// The angle 2π·exponent/N, for any exponent but that of the half turn.
template <int N>
constexpr CosSin Angle(int exponent) {
  const int r = exponent % N;
  if (r == 0) return {1, 0};
  if (2 * r < N) return kHalfTurn<N>[r - 1];
  return {kHalfTurn<N>[N - r - 1].cos, -kHalfTurn<N>[N - r - 1].sin};
}

template <int N, int kExponent>
inline constexpr double kCos = Angle<N>(kExponent).cos;
template <int N, int kExponent>
inline constexpr double kSin = Angle<N>(kExponent).sin;

}  // namespace vek::dft
