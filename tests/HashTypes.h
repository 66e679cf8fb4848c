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

// The rows of a tuple for which Keep<Row>::value holds, as a tuple.
template <template <class> class Keep, class Rows, class Found = std::tuple<>>
struct RowsWhere;
template <template <class> class Keep, class Found>
struct RowsWhere<Keep, std::tuple<>, Found> {
  using Type = Found;
};
template <template <class> class Keep, class Row, class... Rest, class... Found>
struct RowsWhere<Keep, std::tuple<Row, Rest...>, std::tuple<Found...>> {
  using Type = typename RowsWhere<
      Keep, std::tuple<Rest...>,
      std::conditional_t<Keep<Row>::value, std::tuple<Found..., Row>, std::tuple<Found...>>>::Type;
};
template <template <class> class Keep>
using CasesWhere = typename CasesOf<
    const typename RowsWhere<Keep, std::remove_const_t<decltype(hashes::kFamily)>>::Type>::Type;

// A row whose type runs on the block engine (HashEngine.h), with its state and
// buffer; BLAKE3's tree has tests of its own (Blake3Test.cpp).
template <class Row>
    struct OnBlockEngine : std::bool_constant < requires {
  typename Row::Type::TraitsType;
} > {};
// A row with the Merkle-Damgard bit counter and padding of the ten.
template <class Row>
    struct MerkleDamgard : std::bool_constant < requires {
  Row::Type::kLengthAt;
} > {};

// Each case has `Type`, the hash type, and `New()`, its factory: every row.
using AllHashCases = CasesOf<decltype(hashes::kFamily)>::Type;
// The rows on the buffered block engine of the ten (HashEngine.h), for the
// cases that look into its bit counter and padding.
using EngineHashCases = CasesWhere<MerkleDamgard>;
// The rows on the block engine: every one but BLAKE3.
using BlockHashCases = CasesWhere<OnBlockEngine>;

}  // namespace testing_hashes
