/*
 * Runs DecodeXmlEntity over a table of texts and compares the position it returns, the decoded
 * byte and the count with the expected row.
 */
#include "Corvel/Serialization/XmlEntityDecoding.h"

#include <string>

#include <gtest/gtest.h>

namespace Corvel {
namespace Serialization {
namespace {

TEST(XmlEntityDecodingTest, DecodesOneReference)
{
  struct SRow
  {
    char const* mText;
    int mByte;     // expected byte when decoded
    int mConsumed; // bytes consumed; -1: null result
  };
  // Numeric values are reduced to one byte: 321 - 256 = 65, which is 'A'. An unknown name such as
  // "&nbsp;" yields just the ampersand and consumes 1.
  const SRow rows[] = {
      {"&#65;x", 'A', 5},    {"&#x41;x", 'A', 6},   {"&#x4a;", 'J', 6},     {"&#x4A;", 'J', 6},
      {"&#321;", 65, 6},     {"&#;", 0, 3},          {"&#x;", 0, 4},         {"&#6a;", 0, -1},
      {"&#65", 0, -1},       {"&#x", 0, -1},         {"&#xg1;", 0, -1},      {"&amp;", '&', 5},
      {"&lt;", '<', 4},      {"&gt;", '>', 4},       {"&quot;", '"', 6},     {"&apos;", '\'', 6},
      {"&nbsp;", '&', 1},    {"&#", '&', 1},         {"&", '&', 1},          {"&#0000000065;", 'A', 13},
  };
  for (SRow const& row : rows)
  {
    char byte = 0;
    // Neither expected count (0 or 1), so a call that leaves count unset fails the test.
    int count = -5;
    char const* const next = DecodeXmlEntity(row.mText, byte, count);
    if (row.mConsumed < 0)
    {
      EXPECT_EQ(nullptr, next) << row.mText;
      EXPECT_EQ(0, count) << row.mText;
      continue;
    }
    ASSERT_NE(nullptr, next) << row.mText;
    EXPECT_EQ(row.mConsumed, next - row.mText) << row.mText;
    EXPECT_EQ(row.mByte, static_cast<unsigned char>(byte)) << row.mText;
    EXPECT_EQ(1, count) << row.mText;
  }
}

} // namespace
} // namespace Serialization
} // namespace Corvel
