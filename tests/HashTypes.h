// The hash types under test, for typed tests that run one battery over all of
// them: the family's rows (hashes/Family.h), each with its type and factory.
#pragma once

#include <tuple>
#include <type_traits>

#include <gtest/gtest.h>

#include "hashes/Family.h"

namespace testing_hashes {

template <class Rows>
struct CasesOf;
template <class... Row>
struct CasesOf<const std::tuple<Row...>> {
  using Type = ::testing::Types<Row...>;
};

template <class Rows, class Found = std::tuple<>>
struct EngineRows;
template <class Found>
struct EngineRows<std::tuple<>, Found> {
  using Type = Found;
};
template <class Row, class... Rest, class... Found>
struct EngineRows<std::tuple<Row, Rest...>, std::tuple<Found...>> {
  static constexpr bool kOnEngine = requires { Row::Type::kLengthAt; };
  using Type = typename EngineRows<
      std::tuple<Rest...>,
      std::conditional_t<kOnEngine, std::tuple<Found..., Row>, std::tuple<Found...>>>::Type;
};

// Each case has `Type`, the hash type, and `New()`, its factory: every row.
using AllHashCases = CasesOf<decltype(hashes::kFamily)>::Type;
// The rows on the buffered block engine of the ten (HashEngine.h), for the
// cases that look into its bit counter and padding.
using EngineHashCases =
    CasesOf<const typename EngineRows<std::remove_const_t<decltype(hashes::kFamily)>>::Type>::Type;

}  // namespace testing_hashes
