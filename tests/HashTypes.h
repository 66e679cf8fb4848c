// The hash types under test, for typed tests that run one battery over all of
// them: the family's rows (hashes/Family.h), each with its type and factory.
#pragma once

#include <tuple>

#include <gtest/gtest.h>

#include "hashes/Family.h"

namespace testing_hashes {

template <class Rows>
struct CasesOf;
template <class... Row>
struct CasesOf<const std::tuple<Row...>> {
  using Type = ::testing::Types<Row...>;
};

// Each case has `Type`, the hash type, and `New()`, its factory.
using AllHashCases = CasesOf<decltype(hashes::kFamily)>::Type;

}  // namespace testing_hashes
