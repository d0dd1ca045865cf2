#include "veks/support.h"

const VekVersionInfo* veksGetLibVersion() {
  static constexpr VekVersionInfo kVersion = {
      .majorVersion = 2020,
      .minorVersion = 0,
      .updateNumber = 1,
      .revision = 0x35c5ec66,
      .targetCode = "q4",
      .productName = "vekSP AVX2 (q4)",
      .versionText = "2020.0.1 (r0x35c5ec66)",
      .compileDate = "Mar  5 2020",
  };
  return &kVersion;
}
