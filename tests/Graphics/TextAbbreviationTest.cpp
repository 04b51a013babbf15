#include "Corvel/Graphics/TextAbbreviation.h"

#include <gtest/gtest.h>

#include <cstring>

using Corvel::Graphics::AbbreviateText;
using Corvel::Graphics::RemoveRightmostSpaces;

namespace {

struct SAbbreviationCase
{
  char const* mText;
  int mMaxLength;
  char const* mExpected;
};

TEST(TextAbbreviationTest, AbbreviatesByPasses)
{
  SAbbreviationCase const cases[] = {
      {"Frequency", 5, "Frqnc"},     // vowels from the right
      {"Low Freq.", 4, "LFrq"},      // space, full stop, vowels, then the last letter of "Lw"
      {"a b c", 4, "a bc"},          // only the rightmost space goes
      {"(ab)", 2, "()"},             // parentheses survive every pass
      {"Gain", 4, "Gain"},           // own length: unchanged
      {"Gain", 10, "Gain"},          // shorter than asked: unchanged
      {"a  b", 3, "a b"},            // empty pieces between spaces count
      {"Fee", 2, "Fe"},              // vowel pass stops in the middle of a word
      {"Buzzz", 3, "Bzz"},           // the vowel, then a doubled letter from the right
      {"ABCDEF", 3, "ABC"},          // nothing removable: cut to length
      {"Mix-Level", 6, "MixLvl"},    // punctuation first, then vowels from the right
  };
  for (SAbbreviationCase const& c : cases)
  {
    Corvel::Core::CCharString const result = AbbreviateText(c.mText, c.mMaxLength);
    EXPECT_STREQ(c.mExpected, result.GetText()) << c.mText << " -> " << c.mMaxLength;
  }
}

TEST(TextAbbreviationTest, ResultHasExactlyMaxLengthWhenShortened)
{
  char const* const texts[] = {"Low Freq.", "High Shelf Gain", "((x))", "a.b.c.d", "Q", "Output Level (dB)"};
  for (char const* text : texts)
    for (int maxLength = 0; maxLength < static_cast<int>(std::strlen(text)); ++maxLength)
      EXPECT_EQ(maxLength, AbbreviateText(text, maxLength).GetLength()) << text << " -> " << maxLength;
}

TEST(TextAbbreviationTest, RemoveRightmostSpacesKeepsTheRest)
{
  EXPECT_STREQ("a b cd", RemoveRightmostSpaces("a b c d", 6).GetText());
  EXPECT_STREQ("a bcd", RemoveRightmostSpaces("a b c d", 5).GetText());
  EXPECT_STREQ("a b c d", RemoveRightmostSpaces("a b c d", 7).GetText());
  EXPECT_STREQ("", RemoveRightmostSpaces("", 0).GetText());
}

} // namespace
