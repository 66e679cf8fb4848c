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

// Each case has `Type`, the hash type, and `New()`, its factory.
using AllHashCases = CasesOf<decltype(hashes::kFamily)>::Type;

// The rows whose type runs on the block engine (HashEngine.h): BLAKE3's tree
// has tests of its own (Blake3Test.cpp).
template <class Kept, class... Rest>
struct EngineRows;
template <class... Kept>
struct EngineRows<std::tuple<Kept...>> {
  using Type = ::testing::Types<Kept...>;
};
template <class... Kept, class Row, class... Rest>
struct EngineRows<std::tuple<Kept...>, Row, Rest...> {
  using Type = typename std::conditional_t < requires { typename Row::Type::TraitsType; }
  , EngineRows<std::tuple<Kept..., Row>, Rest...>, EngineRows < std::tuple<Kept...>,
      Rest... >> ::Type;
};
template <class Rows>
struct EngineCasesOf;
template <class... Row>
struct EngineCasesOf<const std::tuple<Row...>> {
  using Type = typename EngineRows<std::tuple<>, Row...>::Type;
};
using EngineHashCases = EngineCasesOf<decltype(hashes::kFamily)>::Type;

}  // namespace testing_hashes
