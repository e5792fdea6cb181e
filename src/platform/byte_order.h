#pragma once

// Sorting texts in unsigned byte order (a prefix first), the order of
// std::string's operator<, with the first eight bytes of each text compared
// as one number: most names and entries differ within them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ordeline {

// The first eight bytes as a big-endian number, zeros after the end. A
// smaller key means a smaller text; equal keys leave it open.
inline std::uint64_t leadingKey(std::string_view text) {
  std::uint64_t key = 0;
  std::size_t count = std::min<std::size_t>(text.size(), 8);
  for (std::size_t i = 0; i < count; ++i) key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  return key;
}

// From this many items on, a radix sort costs less than a comparison sort.
constexpr std::size_t radixSortFrom = 1024;

// Sorts `items` by the unsigned number that `keyOf` gives for each (items
// with equal numbers in no set order). Many items go by a radix sort, a
// byte a pass from the lowest, passing over a byte that every number
// shares: a list or a directory of many thousand sorts in a few passes over
// it, where a comparison sort takes a pass and more for every doubling. It
// needs room for a copy of the items while it runs.
template <typename T, typename KeyOf>
void sortByKey(std::vector<T>& items, KeyOf keyOf) {
  using Key = std::decay_t<decltype(keyOf(items.front()))>;
  static_assert(std::is_unsigned_v<Key>);
  constexpr std::size_t bytes = sizeof(Key);
  const std::size_t count = items.size();
  if (count < radixSortFrom) {
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
    return;
  }
  std::array<std::array<std::size_t, 256>, bytes> counts{};
  for (const T& item : items) {
    Key key = keyOf(item);
    for (std::size_t b = 0; b < bytes; ++b) ++counts[b][(key >> (8 * b)) & 0xFF];
  }
  std::vector<T> other(count);
  T* from = items.data();
  T* to = other.data();
  for (std::size_t b = 0; b < bytes; ++b) {
    const std::array<std::size_t, 256>& digits = counts[b];
    if (digits[(keyOf(from[0]) >> (8 * b)) & 0xFF] == count) continue;
    std::array<std::size_t, 256> next;
    std::size_t sum = 0;
    for (std::size_t d = 0; d < 256; ++d) {
      next[d] = sum;
      sum += digits[d];
    }
    for (std::size_t i = 0; i < count; ++i) to[next[(keyOf(from[i]) >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != items.data()) items.swap(other);
}

// Sorts by the numbers of sortByKey, items with equal numbers by `less`.
template <typename T, typename KeyOf, typename Less>
void sortByKeyThen(std::vector<T>& items, KeyOf keyOf, Less less) {
  if (items.size() < radixSortFrom) {
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
      auto keyA = keyOf(a), keyB = keyOf(b);
      return keyA != keyB ? keyA < keyB : less(a, b);
    });
    return;
  }
  sortByKey(items, keyOf);
  for (std::size_t start = 0; start < items.size();) {
    std::size_t end = start + 1;
    while (end < items.size() && keyOf(items[end]) == keyOf(items[start])) ++end;
    if (end - start > 1) {
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(start), items.begin() + static_cast<std::ptrdiff_t>(end),
                less);
    }
    start = end;
  }
}

// The indexes of `texts` in the byte order of the texts.
template <typename Texts>
std::vector<std::uint32_t> byteOrder(const Texts& texts) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(texts.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    keyed[i] = {leadingKey(texts[i]), static_cast<std::uint32_t>(i)};
  }
  sortByKeyThen(keyed, [](const auto& item) { return item.first; }, [&](const auto& a, const auto& b) {
    return std::string_view(texts[a.second]) < std::string_view(texts[b.second]);
  });
  std::vector<std::uint32_t> order(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  return order;
}

}  // namespace ordeline
