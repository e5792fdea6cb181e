#pragma once

// Sorting texts in unsigned byte order (a prefix first), the order of
// std::string's operator<, or in DOS order (below), with the first eight
// bytes of each text compared as one number: most names and entries differ
// within them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "text/ascii.h"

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

// Sorts [first, last) by keyOf's numbers, from the byte at `shift` down: a
// radix sort in place, by the highest byte first, each bucket of a byte's
// value then by the next byte (small buckets by comparison). It needs no
// copy of the items: a list of many thousand entries is sorted while the
// list and its directory's listing are both held.
template <typename T, typename KeyOf>
void radixSortInPlace(T* first, T* last, KeyOf keyOf, int shift) {
  auto byteOf = [&](const T& item) { return static_cast<std::size_t>((keyOf(item) >> shift) & 0xFF); };
  for (;;) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (count < 64 || shift < 0) {
      if (shift >= 0) std::sort(first, last, [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
      return;
    }
    std::array<std::size_t, 256> counts{};
    for (T* item = first; item != last; ++item) ++counts[byteOf(*item)];
    if (counts[byteOf(*first)] == count) {  // a byte that all share sorts nothing
      shift -= 8;
      continue;
    }
    std::array<std::size_t, 256> next, end;
    std::size_t sum = 0;
    for (std::size_t d = 0; d < 256; ++d) {
      next[d] = sum;
      sum += counts[d];
      end[d] = sum;
    }
    // Each item goes straight to the next free place of its bucket, and the
    // one found there moves on in its turn.
    for (std::size_t d = 0; d < 256; ++d) {
      while (next[d] < end[d]) {
        T item = first[next[d]];
        for (std::size_t digit = byteOf(item); digit != d; digit = byteOf(item)) {
          std::swap(item, first[next[digit]++]);
        }
        first[next[d]++] = item;
      }
    }
    T* bucket = first;
    for (std::size_t d = 0; d < 256; ++d) {
      if (counts[d] > 1) radixSortInPlace(bucket, bucket + counts[d], keyOf, shift - 8);
      bucket += counts[d];
    }
    return;
  }
}

// Sorts `items` by the unsigned number that `keyOf` gives for each (items
// with equal numbers in no set order): many by radix, in place, the rest by
// comparison.
template <typename T, typename KeyOf>
void sortByKey(std::vector<T>& items, KeyOf keyOf) {
  using Key = std::decay_t<decltype(keyOf(items.front()))>;
  static_assert(std::is_unsigned_v<Key>);
  if (items.size() < radixSortFrom) {
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
    return;
  }
  radixSortInPlace(items.data(), items.data() + items.size(), keyOf, static_cast<int>(8 * sizeof(Key)) - 8);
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

// The eight bytes of a number with the small ASCII letters made capitals,
// all at once; bytes from 0x80 stay as they are.
inline std::uint64_t upperAsciiBytes(std::uint64_t bytes) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  std::uint64_t low = bytes & ~highs;
  std::uint64_t fromA = low + (0x80 - 'a') * ones;     // high bit: at least 'a'
  std::uint64_t pastZ = low + (0x80 - 'z' - 1) * ones;  // high bit: beyond 'z'
  std::uint64_t small = fromA & ~pastZ & ~bytes & highs;
  return bytes - (small >> 2);
}

// DOS order: a text's name (its bytes up to the first blank or NUL) with
// the small ASCII letters as capitals, then the rest byte for byte, then all
// bytes. The name's end is not its own step: a text whose folded name is a
// prefix of another's goes on with its next byte (blank, NUL or its rest),
// so texts whose names hold no small letter keep their byte order.

// The first eight bytes of a text in DOS order, as leadingKey gives them.
inline std::uint64_t dosOrderKey(std::string_view text) {
  std::uint64_t key = leadingKey(text);
  std::size_t nameEnd = 0;
  const std::size_t count = std::min<std::size_t>(text.size(), 8);
  while (nameEnd < count && text[nameEnd] != ' ' && text[nameEnd] != '\0') ++nameEnd;
  // The bytes of the name are the highest ones of the key.
  const std::uint64_t nameBytes = nameEnd == 0 ? 0 : ~std::uint64_t{0} << (64 - 8 * nameEnd);
  return (upperAsciiBytes(key) & nameBytes) | (key & ~nameBytes);
}

// Whether `a` comes before `b` in DOS order.
inline bool dosOrderLess(std::string_view a, std::string_view b) {
  auto folded = [](unsigned char c) { return static_cast<unsigned char>(asciiUpper(static_cast<char>(c))); };
  // Up to a difference the two texts are one, and so is the end of their names.
  bool inName = true;
  int byBytes = 0;  // the first difference of case, for texts that are the same folded
  const std::size_t count = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) {
      if (x == ' ' || x == '\0') inName = false;
      continue;
    }
    if (!inName || folded(x) != folded(y)) return (inName ? folded(x) < folded(y) : x < y);
    if (byBytes == 0) byBytes = x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return byBytes < 0;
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
