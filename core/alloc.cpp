// Allocation on behalf of applications. The library itself never calls these.
#include <climits>

#include "vekcore.h"
#include "veks/support.h"

namespace vek {
namespace {

// Turns a count of elements into bytes for vekMalloc, and gives null without calling it when the
// count is below 1 or the bytes pass INT_MAX.
template <class T>
T* Allocate(int len) {
  // The sign test must come first: sizeof makes the product unsigned, so a negative len would turn
  // into a huge size. For double, 268435455 elements make 2147483640 bytes and pass, while one
  // more makes 2147483648 and gives null.
  if (len < 1 || len * sizeof(T) > INT_MAX) return nullptr;
  return static_cast<T*>(vekMalloc(len * sizeof(T)));
}

// The 64-bit counterpart of Allocate: INT_MAX is no bound here, only a product that does not fit
// in uint64_t is refused.
template <class T>
T* AllocateLarge(int64_t len) {
  // Stays unset when len is below 1, since the multiplication is then skipped, so it may be read
  // only after the test. For an 8-byte element, a len of 2^61 makes 2^64, which overflows and
  // gives null.
  uint64_t bytes;
  if (len < 1 || __builtin_mul_overflow(len, sizeof(T), &bytes)) return nullptr;
  return static_cast<T*>(vekMalloc_L(bytes));
}

}  // namespace
}  // namespace vek

// In this family len counts elements of the returned type, not bytes, so the largest len shrinks
// as the element grows.
uint8_t* veksMalloc_8u(int len) { return vek::Allocate<uint8_t>(len); }
int8_t* veksMalloc_8s(int len) { return vek::Allocate<int8_t>(len); }
Vek8sc* veksMalloc_8sc(int len) { return vek::Allocate<Vek8sc>(len); }
uint16_t* veksMalloc_16u(int len) { return vek::Allocate<uint16_t>(len); }
int16_t* veksMalloc_16s(int len) { return vek::Allocate<int16_t>(len); }
Vek16sc* veksMalloc_16sc(int len) { return vek::Allocate<Vek16sc>(len); }
uint32_t* veksMalloc_32u(int len) { return vek::Allocate<uint32_t>(len); }
int32_t* veksMalloc_32s(int len) { return vek::Allocate<int32_t>(len); }
Vek32sc* veksMalloc_32sc(int len) { return vek::Allocate<Vek32sc>(len); }
float* veksMalloc_32f(int len) { return vek::Allocate<float>(len); }
Vek32fc* veksMalloc_32fc(int len) { return vek::Allocate<Vek32fc>(len); }
int64_t* veksMalloc_64s(int len) { return vek::Allocate<int64_t>(len); }
Vek64sc* veksMalloc_64sc(int len) { return vek::Allocate<Vek64sc>(len); }
double* veksMalloc_64f(int len) { return vek::Allocate<double>(len); }
Vek64fc* veksMalloc_64fc(int len) { return vek::Allocate<Vek64fc>(len); }

uint8_t* veksMalloc_8u_L(int64_t len) { return vek::AllocateLarge<uint8_t>(len); }
int8_t* veksMalloc_8s_L(int64_t len) { return vek::AllocateLarge<int8_t>(len); }
Vek8sc* veksMalloc_8sc_L(int64_t len) { return vek::AllocateLarge<Vek8sc>(len); }
uint16_t* veksMalloc_16u_L(int64_t len) { return vek::AllocateLarge<uint16_t>(len); }
int16_t* veksMalloc_16s_L(int64_t len) { return vek::AllocateLarge<int16_t>(len); }
Vek16sc* veksMalloc_16sc_L(int64_t len) { return vek::AllocateLarge<Vek16sc>(len); }
uint32_t* veksMalloc_32u_L(int64_t len) { return vek::AllocateLarge<uint32_t>(len); }
int32_t* veksMalloc_32s_L(int64_t len) { return vek::AllocateLarge<int32_t>(len); }
Vek32sc* veksMalloc_32sc_L(int64_t len) { return vek::AllocateLarge<Vek32sc>(len); }
float* veksMalloc_32f_L(int64_t len) { return vek::AllocateLarge<float>(len); }
Vek32fc* veksMalloc_32fc_L(int64_t len) { return vek::AllocateLarge<Vek32fc>(len); }
int64_t* veksMalloc_64s_L(int64_t len) { return vek::AllocateLarge<int64_t>(len); }
Vek64sc* veksMalloc_64sc_L(int64_t len) { return vek::AllocateLarge<Vek64sc>(len); }
double* veksMalloc_64f_L(int64_t len) { return vek::AllocateLarge<double>(len); }
Vek64fc* veksMalloc_64fc_L(int64_t len) { return vek::AllocateLarge<Vek64fc>(len); }

// Takes blocks of either family, whatever their element type.
void veksFree(void* block) { vekFree(block); }
