// The number of fields of a plain record, worked out by the compiler. A
// copy written field by field states with it how many fields it names, so
// that a field added to the record stops the build until the copy takes it.
//
// For an aggregate (no constructors, no base classes): the count is the
// largest number of values the record can be brace-initialised with. A
// field that is itself an aggregate (a C array, a plain struct) counts as
// its own fields.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace FieldCountDetail {

// Converts to the type of any field (declared only: used unevaluated).
struct AnyField {
    template <class T>
    operator T() const;
};

template <class Record, class Values, class = void>
struct TakesValues : std::false_type {};

template <class Record, std::size_t... I>
struct TakesValues<Record, std::index_sequence<I...>, std::void_t<decltype(Record{(void(I), AnyField{})...})>>
    : std::true_type {};

} // namespace FieldCountDetail

template <class Record, std::size_t Known = 0>
constexpr std::size_t fieldCount()
{
    static_assert(std::is_aggregate_v<Record>, "fieldCount counts the fields of an aggregate");
    if constexpr (FieldCountDetail::TakesValues<Record, std::make_index_sequence<Known + 1>>::value)
        return fieldCount<Record, Known + 1>();
    else
        return Known;
}
