#include "platform/byte_order.h"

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

}  // namespace
}  // namespace ordeline
