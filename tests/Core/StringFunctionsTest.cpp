/*
 * Checks free functions on C strings: wildcard matching, comparison, upper-casing, searching,
 * number parsing and UTF-8 encoding. Most tests run a table of inputs and expected results, with
 * rows chosen at the edges: null, empty, a start at or past the end, and the limits of each
 * encoded length. Number parsing is run once more under a locale with a decimal comma, because its
 * result must not depend on the process locale.
 */
#include "Corvel/Core/StringFunctions.h"

#include <string>

#include <gtest/gtest.h>

#include "Core/CommaDecimalLocale.h"

using namespace Corvel::Core;

namespace {

TEST(StringFunctionsTest, WildcardMatch)
{
  struct Case
  {
    char const* text;
    char const* pattern;
    bool caseSensitive;
    char terminator;
    bool expected;
  };
  // "abcbcd" against "a*bcd" needs backtracking: "bc" fits at first, then 'b' meets 'd', so the
  // star has to grow to cover "bc" before the rest fits. A terminator such as '|' ends the text
  // and the pattern alike, and a zero byte still ends either one. '@' and '`' differ only in the
  // bit that separates upper from lower case letters, so ignoring case by masking that bit would
  // wrongly match them.
  const Case cases[] = {
      {"dsp.input1", "dsp.*", true, '\0', true},
      {"DSP.X", "dsp.*", false, '\0', true},
      {"DSP.X", "dsp.*", true, '\0', false},
      {"anything", "*", true, '\0', true},
      {"", "*", true, '\0', true},
      {"", "", true, '\0', true},
      {"a", "", true, '\0', false},
      {"", "a", true, '\0', false},
      {"dsp.input1", "dsp.input1", true, '\0', true},
      {"dsp.input1", "dsp.input2", true, '\0', false},
      {"dsp.input1", "*.input*", true, '\0', true},
      {"dsp.input1", "*input", true, '\0', false},
      {"aaab", "*aab", true, '\0', true},
      {"abcbcd", "a*bcd", true, '\0', true},
      {"abc", "a**c", true, '\0', true},
      {"abc", "abc*", true, '\0', true},
      {"abc", "abcd*", true, '\0', false},
      {"x.y", "x*z", true, '\0', false},
      {"gain|rest", "gain", true, '|', true},
      {"gain", "ga*|tail", true, '|', true},
      {"gain|rest", "gai", true, '|', false},
      {"[]", "[]", false, '\0', true},
      {"@", "`", false, '\0', false},
  };
  for (Case const& c : cases)
    EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseSensitive, c.terminator), c.expected)
        << "'" << c.text << "' against '" << c.pattern << "' case " << c.caseSensitive;
  EXPECT_TRUE(WildcardMatch("dsp.input1", "dsp.*"));
  EXPECT_TRUE(HasWildcard("a*"));
  EXPECT_FALSE(HasWildcard("a"));
  EXPECT_FALSE(HasWildcard(nullptr));
}

TEST(StringFunctionsTest, LengthsAndEquality)
{
  EXPECT_EQ(SafeStrLen(nullptr), 0);
  EXPECT_EQ(SafeStrLen("abc"), 3);
  // Null equals only null; it is not treated as an empty string.
  EXPECT_TRUE(StrEqual(nullptr, nullptr));
  EXPECT_FALSE(StrEqual(nullptr, ""));
  EXPECT_FALSE(StrEqual("", nullptr));
  EXPECT_TRUE(StrEqual("a", "a"));
  EXPECT_FALSE(StrEqual("a", "A"));
}

TEST(StringFunctionsTest, UpperCasing)
{
  // The two escaped bytes are one non-ASCII letter in UTF-8. They must pass through unchanged,
  // since changing single bytes would corrupt the character.
  char text[] = "hello w\xC3\xB6rld";
  ToUpperFirst(text);
  EXPECT_STREQ(text, "Hello w\xC3\xB6rld");
  ToUpper(text);
  EXPECT_STREQ(text, "HELLO W\xC3\xB6RLD");
  char empty[] = "";
  ToUpperFirst(empty);
  ToUpper(nullptr);
  ToUpperFirst(nullptr);
  EXPECT_STREQ(empty, "");
}

TEST(StringFunctionsTest, Searches)
{
  struct Case
  {
    char const* name;
    int result;
    int expected;
  };
  // The calls run while the table is built; the loop below only compares. Searching for the zero
  // byte finds the terminator, at index 3 in "abc". StrSpanExcluding returns a length, not an
  // index: from 2 in "a=b;c" it counts just 'b' and gives 1, and a start at the length gives -1
  // rather than 0. For StrReverseFindChar a start of -1 or 0 means from the end, and a start past
  // the end also searches the whole string.
  const Case cases[] = {
      {"find char", StrFindChar("abcabc", 'c', 0), 2},
      {"find char from", StrFindChar("abcabc", 'c', 3), 5},
      {"find zero", StrFindChar("abc", '\0', 0), 3},
      {"find char beyond", StrFindChar("abc", 'a', 4), -1},
      {"find char null", StrFindChar(nullptr, 'a', 0), -1},
      {"find char none", StrFindChar("abc", 'x', 0), -1},
      {"find", StrFind("one two one", "one", 1), 8},
      {"find at length", StrFind("abc", "c", 3), -1},
      {"find null", StrFind(nullptr, "a", 0), -1},
      {"find none", StrFind("abc", "x", 0), -1},
      {"span", StrSpanExcluding("key=value", "=", 0), 3},
      {"span from", StrSpanExcluding("a=b;c", ";=", 2), 1},
      {"span none", StrSpanExcluding("abc", "=", 0), 3},
      {"span at length", StrSpanExcluding("abc", "=", 3), -1},
      {"reverse", StrReverseFindChar("abcabc", 'a', -1), 3},
      {"reverse from", StrReverseFindChar("abcabc", 'a', 2), 0},
      {"reverse start 0 from end", StrReverseFindChar("abcabc", 'c', 0), 5},
      {"reverse beyond", StrReverseFindChar("abc", 'a', 10), 0},
      {"reverse null", StrReverseFindChar(nullptr, 'a', 0), -1},
      {"reverse none", StrReverseFindChar("abc", 'x', -1), -1},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(StringFunctionsTest, NumberParsing)
{
  int i = 5;
  // The return value is the number of characters used, so 0 means that nothing was parsed and the
  // output keeps its old value.
  EXPECT_EQ(StrToInt(nullptr, i, 10), 0);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(StrToInt("123x", i, 10), 3);
  EXPECT_EQ(i, 123);
  EXPECT_EQ(StrToInt("x", i, 10), 0);
  EXPECT_EQ(i, 123) << "nothing parsed leaves the value";
  EXPECT_EQ(StrToInt("12", i, 1), 0) << "invalid base";
  double d = 1.0;
  EXPECT_EQ(StrToDouble(nullptr, d), 0);
  EXPECT_EQ(StrToDouble("0.5;", d), 3);
  EXPECT_EQ(d, 0.5);
}

TEST(StringFunctionsTest, NumberParsingIgnoresProcessLocale)
{
  CorvelTest::CCommaDecimalLocale locale;
  // Without such a locale the checks below would pass without testing anything, so the test is
  // skipped instead.
  if (!locale.IsActive())
    GTEST_SKIP() << "no comma-decimal locale installed";
  double d = 0.0;
  EXPECT_EQ(StrToDouble("1.5", d), 3);
  EXPECT_EQ(d, 1.5);
  // The comma has to end the number after one character. A parser that followed the process locale
  // would take all three and give 1.5.
  EXPECT_EQ(StrToDouble("1,5", d), 1);
  EXPECT_EQ(d, 1.0);
}

TEST(StringFunctionsTest, AppendUtf8)
{
  struct Case
  {
    char32_t code;
    bool encoded;
    char const* bytes;
  };
  // Rows sit on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
  // 0x10000. Surrogates from 0xD800 to 0xDFFF and codes above 0x10FFFF are refused. As an example,
  // 0xE9 splits into the bits 00011 and 101001, which give the bytes C3 and A9.
  const Case cases[] = {
      {0x00, true, ""},  // the zero byte, checked by size below
      {U'A', true, "A"},
      {0x7F, true, "\x7F"},
      {0x80, true, "\xC2\x80"},
      {0xE9, true, "\xC3\xA9"},
      {0x7FF, true, "\xDF\xBF"},
      {0x800, true, "\xE0\xA0\x80"},
      {0x20AC, true, "\xE2\x82\xAC"},
      {0xD7FF, true, "\xED\x9F\xBF"},
      {0xD800, false, ""},
      {0xDBFF, false, ""},
      {0xDC00, false, ""},
      {0xDFFF, false, ""},
      {0xE000, true, "\xEE\x80\x80"},
      {0xFFFD, true, "\xEF\xBF\xBD"},
      {0xFFFF, true, "\xEF\xBF\xBF"},
      {0x10000, true, "\xF0\x90\x80\x80"},
      {0x1F3B5, true, "\xF0\x9F\x8E\xB5"},
      {0x10FFFF, true, "\xF4\x8F\xBF\xBF"},
      {0x110000, false, ""},
      {0xFFFFFFFF, false, ""},
  };
  for (Case const& c : cases)
  {
    // Starting with "x" shows that the bytes are appended, and that a refused code leaves the
    // string as it was.
    std::string out = "x";
    EXPECT_EQ(AppendUtf8(out, c.code), c.encoded) << std::hex << static_cast<unsigned long>(c.code);
    // Building a string from a char pointer stops at the first zero byte, so the expected text for
    // code 0 is given with an explicit size of 2.
    const std::string expected = c.code == 0 ? std::string("x\0", 2) : "x" + std::string(c.bytes);
    EXPECT_EQ(out, expected) << std::hex << static_cast<unsigned long>(c.code);
  }
}

} // namespace
