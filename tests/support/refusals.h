// The refusals of Init that every stateful family shares.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "veks/types.h"

namespace vek::test {

// Init was sized by its query, so what the query refuses Init refuses, with the query's code and before it writes a
// byte of the block it is handed. init(block) runs it on a guarded block of 4096 bytes.
template <class Init>
void ExpectInitRefusesLikeTheQuery(VekResult refused, Init init) {
  ASSERT_NE(refused, vekResultOk);
  const GuardedBytes block(4096, kAtPageEnd);
  const std::vector<uint8_t> before = block.Contents();
  EXPECT_EQ(init(block.data()), refused);
  EXPECT_TRUE(block.Contents() == before);
}

}  // namespace vek::test
