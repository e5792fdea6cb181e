#pragma once

// Sorting texts in unsigned byte order (a prefix first), the order of
// std::string's operator<, with the first eight bytes of each text compared
// as one number: most names and entries differ within them.

#include <algorithm>
#include <cstdint>
#include <string_view>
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

// The indexes of `texts` in the byte order of the texts.
template <typename Texts>
std::vector<std::uint32_t> byteOrder(const Texts& texts) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(texts.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    keyed[i] = {leadingKey(texts[i]), static_cast<std::uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return std::string_view(texts[a.second]) < std::string_view(texts[b.second]);
  });
  std::vector<std::uint32_t> order(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  return order;
}

}  // namespace ordeline
