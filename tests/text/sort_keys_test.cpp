#include "text/sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ordeline {
namespace {

std::vector<std::string> inByteOrder(const std::vector<std::string>& texts) {
  std::vector<std::string> sorted;
  for (std::uint32_t i : byteOrder(texts)) sorted.push_back(texts[i]);
  return sorted;
}

TEST(ByteOrder, SortsAsUnsignedBytesWithPrefixesFirst) {
  // Ties in the first eight bytes, prefixes of every length, bytes from 0x80
  // up (which a signed comparison would put first), and the empty text.
  std::vector<std::string> texts = {"ABCDEFGHJ", "ABCDEFGHI", "ABCDEFGH", "ABCDEFG", "", "\x80", "\xFF" "A",
                                    "A",         "ABCDEFGHIJ", "abc",     "ABC\x01", "ABC",  "ABC ", "ABCDEFGHI"};
  std::vector<std::string> expected = {"", "A", "ABC", "ABC\x01", "ABC ", "ABCDEFG", "ABCDEFGH", "ABCDEFGHI",
                                       "ABCDEFGHI", "ABCDEFGHIJ", "ABCDEFGHJ", "abc", "\x80", "\xFF" "A"};
  EXPECT_EQ(inByteOrder(texts), expected);
}

TEST(ByteOrder, AgreesWithStringOrderOnRandomTexts) {
  std::mt19937 random(7);
  // Few distinct bytes and long shared beginnings, so that keys tie often.
  const std::string alphabet = std::string("AB ") + '\x01' + '\xE9';
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> texts(200);
    for (std::string& text : texts) {
      text = std::string(random() % 10, 'A');
      for (std::size_t n = random() % 6; n > 0; --n) text += alphabet[random() % alphabet.size()];
    }
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(inByteOrder(texts), expected) << "round " << round;
  }
}

// The radix sort against a comparison sort: small and large counts, and
// numbers that share most of their bytes or are equal by the hundred.
TEST(ByteOrder, SortByKeySortsByTheNumber) {
  std::mt19937_64 random(11);
  auto keyOf = [](const std::pair<std::uint64_t, std::uint32_t>& item) { return item.first; };
  for (std::size_t count : {0u, 1u, 1000u, 1023u, 1024u, 1025u, 20000u}) {
    for (std::uint64_t mask : {~std::uint64_t{0}, std::uint64_t{0xFF00FF}, std::uint64_t{0x3} << 40}) {
      std::vector<std::pair<std::uint64_t, std::uint32_t>> items(count);
      for (std::uint32_t i = 0; i < count; ++i) items[i] = {(random() & mask) | (std::uint64_t{0x41} << 56), i};
      std::vector<std::pair<std::uint64_t, std::uint32_t>> expected = items;
      std::sort(expected.begin(), expected.end());
      sortByKey(items, keyOf);
      ASSERT_TRUE(std::is_sorted(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return keyOf(a) < keyOf(b);
      })) << count << " items, mask " << mask;
      // The same items, each once.
      std::sort(items.begin(), items.end());
      ASSERT_EQ(items, expected) << count << " items, mask " << mask;
    }
  }
  std::vector<std::uint32_t> values;
  for (int i = 0; i < 400; ++i) values.insert(values.end(), {70000, 3, 70000, 1u << 31, 0, 3});
  std::vector<std::uint32_t> expected = values;
  std::sort(expected.begin(), expected.end());
  sortByKey(values, [](std::uint32_t value) { return value; });
  EXPECT_EQ(values, expected);
}

TEST(ByteOrder, UpperAsciiBytesChangesOnlySmallLetters) {
  for (int position = 0; position < 8; ++position) {
    for (unsigned value = 0; value < 256; ++value) {
      // The byte among neighbours that must not change it or be changed.
      std::uint64_t around = 0x7A61807B60FF407Aull & ~(std::uint64_t{0xFF} << (8 * position));
      std::uint64_t bytes = around | (std::uint64_t{value} << (8 * position));
      std::uint64_t expected = 0;
      for (int i = 0; i < 8; ++i) {
        unsigned c = static_cast<unsigned>(bytes >> (8 * i)) & 0xFF;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        expected |= std::uint64_t{c} << (8 * i);
      }
      ASSERT_EQ(upperAsciiBytes(bytes), expected) << "byte " << value << " at " << position;
    }
  }
}

TEST(ByteOrder, AgreesWithStringOrderOnManyTexts) {
  // Enough texts for the radix sort, with ties in the first eight bytes.
  std::mt19937 random(3);
  const std::string alphabet = std::string("AB.") + '\xE9';
  std::vector<std::string> texts(5000);
  for (std::string& text : texts) {
    for (std::size_t n = 6 + random() % 6; n > 0; --n) text += alphabet[random() % alphabet.size()];
  }
  std::vector<std::string> expected = texts;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(inByteOrder(texts), expected);
}

}  // namespace
}  // namespace ordeline
