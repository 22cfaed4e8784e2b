#pragma once

#include <algorithm>
#include <future>
#include <iterator>
#include <system_error>

namespace zuna::core {

namespace detail {

// Below this many elements starting a thread costs more than it saves.
constexpr std::ptrdiff_t SMALL_SORT = std::ptrdiff_t{1} << 14;

// Sorts the halves at once, the lower on a thread of its own, and merges them: the sorts of a
// hundred thousand bookings were a tenth of an analysis and an export.
template <typename Iterator, typename Compare, typename SortHalf>
void sort_halves_and_merge(Iterator first, Iterator last, Compare less, SortHalf sort_half) {
  const auto count = std::distance(first, last);
  if (count < SMALL_SORT) return sort_half(first, last, less);
  const Iterator middle = std::next(first, count / 2);
  std::future<void> lower;
  try {
    lower = std::async(std::launch::async, [=] { sort_half(first, middle, less); });
  } catch (const std::system_error&) {
    return sort_half(first, last, less);  // no thread to be had: the sort must not fail for it
  }
  sort_half(middle, last, less);
  lower.get();
  std::inplace_merge(first, middle, last, less);
}

}  // namespace detail

// As std::sort: equal elements may come in any order.
template <typename Iterator, typename Compare>
void sort_on_two_cores(Iterator first, Iterator last, Compare less) {
  detail::sort_halves_and_merge(first, last, less,
                                [](Iterator from, Iterator to, Compare by) { std::sort(from, to, by); });
}

// As std::stable_sort: the merge takes equal elements from the lower half first.
template <typename Iterator, typename Compare>
void stable_sort_on_two_cores(Iterator first, Iterator last, Compare less) {
  detail::sort_halves_and_merge(first, last, less,
                                [](Iterator from, Iterator to, Compare by) { std::stable_sort(from, to, by); });
}

}  // namespace zuna::core
