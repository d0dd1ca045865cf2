// Faults that the judge finds and whose mends are still to come: each names its export and the case, and the judge
// passes over the calls that meet it. Remove an entry with its mend. None is known now.
#pragma once

#include "tests/range/judge.h"

namespace vek::test::known {

// Whether a call of this mode meets a known fault, by its divisors and dividends.
template <class T>
using Fault = bool (*)(const CallerMode& mode, const T* divisors, const T* dividends, int len);

}  // namespace vek::test::known
