/*
 * Checks a string class that owns its character buffer. The size counts the terminating zero, so
 * "abc" has length 3 and size 4, while the capacity is what the buffer can hold. A string may have
 * no buffer at all; GetBuffer then returns null while GetText still returns "". Many tests follow
 * the capacity to see when a buffer is grown, kept or released, which the shrink argument of
 * several calls influences. Others feed a string its own text, change the process locale or pass
 * values out of range.
 */
#include "Corvel/Core/CCharString.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Core/CommaDecimalLocale.h"

using Corvel::Core::CCharString;

namespace {

TEST(CCharStringTest, EmptyStringsHandOutTheEmptyTextNeverNull)
{
  CCharString byDefault;
  CCharString fromNull(static_cast<char const*>(nullptr));
  for (CCharString const* s : {&byDefault, &fromNull})
  {
    ASSERT_NE(s->GetText(), nullptr);
    EXPECT_STREQ(s->GetText(), "");
    EXPECT_STREQ(static_cast<char const*>(*s), "");
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_EQ(s->GetBuffer(), nullptr);
    // The terminator is counted only when there is a buffer to hold it, so the size is 0 here and
    // not 1.
    EXPECT_EQ(s->GetSize(), 0);
    EXPECT_EQ(s->GetCapacity(), 0);
  }
}

TEST(CCharStringTest, OneCharacterAppendsGrowCapacityByHalf)
{
  // Each capacity is the one before times one and a half, rounded up to a multiple of four: 12
  // gives 18, so 20; 20 gives 30, so 32. The first append needs two bytes and gets 4. The last
  // value, 72, has room for 71 characters, so 60 appends cause no eighth step.
  const int expected[] = {4, 8, 12, 20, 32, 48, 72};
  CCharString s;
  int step = 0;
  int last = 0;
  for (int length = 1; length <= 60; ++length)
  {
    s.Append("x", false);
    ASSERT_EQ(s.GetLength(), length);
    if (s.GetCapacity() != last)
    {
      last = s.GetCapacity();
      // Stops the test before expected is read past its seven entries.
      ASSERT_LT(step, 7);
      EXPECT_EQ(last, expected[step]) << "growth step " << step << " at length " << length;
      ++step;
    }
  }
  EXPECT_EQ(step, 7);
}

TEST(CCharStringTest, SetTextAndAppendFollowGrowthRule)
{
  CCharString s;
  s.SetText("abc", true);
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s.GetCapacity(), 4);
  // Six bytes no longer fit in 4; one and a half times 4 is 6, which rounds up to 8.
  s.Append("de", true);
  EXPECT_EQ(s.GetSize(), 6);
  EXPECT_EQ(s.GetCapacity(), 8);
  EXPECT_STREQ(s.GetText(), "abcde");
}

TEST(CCharStringTest, ShrinkOnlyBelowTwoThirdsAndOnlyWhenAsked)
{
  const std::string nine(9, 'n');
  const std::string forty(40, 'f');
  struct Case
  {
    char const* name;
    std::string const& text;
    bool shrink;
    int capacity;
  };
  // Two thirds of 48 is 32. Nine characters need 10 bytes, which is below that, so the buffer
  // shrinks to 10 rounded up to 12. Forty need 41, which is above it, so 48 stays even when
  // shrinking is allowed.
  const Case cases[] = {
      {"9 chars, no shrink", nine, false, 48},
      {"9 chars, shrink", nine, true, 12},
      {"40 chars, no shrink", forty, false, 48},
      {"40 chars, shrink", forty, true, 48},
  };
  for (Case const& c : cases)
  {
    CCharString s;
    // 47 characters and the terminator fill 48 bytes exactly.
    s.Reserve(47, false);
    ASSERT_EQ(s.GetCapacity(), 48) << c.name;
    s.SetText(c.text.c_str(), c.shrink);
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.name;
    EXPECT_EQ(s.GetText(), c.text) << c.name;
  }
}

TEST(CCharStringTest, ReserveKeepsTextAndGivesRoom)
{
  CCharString empty;
  empty.Reserve(10, false);
  // Reserve gives even an empty string a real buffer with its terminator: size 1, and room for 10
  // + 1 bytes, rounded up to 12.
  EXPECT_EQ(empty.GetSize(), 1);
  EXPECT_EQ(empty.GetCapacity(), 12);
  EXPECT_STREQ(empty.GetText(), "");
  EXPECT_NE(empty.GetBuffer(), nullptr);

  CCharString text("hello world");
  text.Reserve(2, true); // below the text: the text stays whole
  EXPECT_STREQ(text.GetText(), "hello world");
  text.Reserve(100, false);
  EXPECT_GE(text.GetCapacity(), 101);
  EXPECT_STREQ(text.GetText(), "hello world");
}

TEST(CCharStringTest, NullTextReleasesBufferButClearWithoutShrinkKeepsIt)
{
  CCharString s("abcdef");
  ASSERT_EQ(s.GetCapacity(), 8);
  s.SetText(nullptr, false);
  EXPECT_EQ(s.GetBuffer(), nullptr);
  EXPECT_EQ(s.GetCapacity(), 0);

  CCharString t("abcdef");
  t.Clear(false);
  EXPECT_NE(t.GetBuffer(), nullptr);
  EXPECT_EQ(t.GetCapacity(), 8);
  EXPECT_STREQ(t.GetText(), "");
  t.Clear(true);
  EXPECT_EQ(t.GetBuffer(), nullptr);
}

TEST(CCharStringTest, SubStringsAndLeft)
{
  const CCharString hello("hello");
  struct Case
  {
    char const* name;
    int first;
    int last;
    char const* expected;
  };
  // The last index is inclusive, so 1 to 3 of "hello" is "ell". A last of -1 or one past the end
  // means up to the end; a last before first gives empty text.
  const Case cases[] = {
      {"to the end", 1, -1, "ello"},
      {"last beyond end", 1, 99, "ello"},
      {"inner", 1, 3, "ell"},
      {"last at length", 1, 5, "ello"},
      {"whole, last at length", 0, 5, "hello"},
      {"last at the final character", 1, 4, "ello"},
      {"last before first", 3, 1, ""},
      {"first at length", 5, -1, ""},
      {"single", 4, 4, "o"},
  };
  for (Case const& c : cases)
  {
    // Starts with other text, so an empty result proves that the old content was replaced.
    CCharString out("previous");
    hello.GetSubString(c.first, c.last, out);
    EXPECT_STREQ(out.GetText(), c.expected) << c.name;
    EXPECT_EQ(out.GetLength(), static_cast<int>(std::strlen(c.expected))) << c.name;
  }

  CCharString left;
  left.AssignLeft(CCharString("abc"), 10, false);
  EXPECT_STREQ(left.GetText(), "abc");
  EXPECT_EQ(left.GetLength(), 3);
  left.AssignLeft(CCharString("abc"), 2, false);
  EXPECT_STREQ(left.GetText(), "ab");
  left.AssignLeft(CCharString("abc"), 0, false);
  EXPECT_STREQ(left.GetText(), "");
  // Taking zero characters releases the buffer, although the last argument is false.
  EXPECT_EQ(left.GetBuffer(), nullptr);
}

TEST(CCharStringTest, EditingFromItsOwnTextIsSafe)
{
  CCharString s("abcdefghijklmnopqrstuvwxyz");
  // Each call in this test reads from the buffer it is about to change, so the class must finish
  // copying before it frees or overwrites that buffer. Here index 20 onward of 26 letters leaves
  // six.
  s.AssignSubString(s, 20, -1, true);
  EXPECT_STREQ(s.GetText(), "uvwxyz");
  s.Append(s, true);
  EXPECT_STREQ(s.GetText(), "uvwxyzuvwxyz");
  // Skipping 6 of the 12 characters appends six more, for 18; the insertion below doubles that to
  // 36, of which the last six remain after + 30.
  s.Append(s.GetText() + 6, false);
  EXPECT_STREQ(s.GetText(), "uvwxyzuvwxyzuvwxyz");
  s.Insert(s.GetText(), 0);
  EXPECT_STREQ(s.GetText(), "uvwxyzuvwxyzuvwxyzuvwxyzuvwxyzuvwxyz");
  s.SetText(s.GetText() + 30, true);
  EXPECT_STREQ(s.GetText(), "uvwxyz");
  s.Format("%s-%s", s.GetText(), s.GetText());
  EXPECT_STREQ(s.GetText(), "uvwxyz-uvwxyz");
}

TEST(CCharStringTest, ReplaceCountsNonOverlappingFromTheLeft)
{
  struct Case
  {
    char const* text;
    char const* old;
    char const* replacement;
    int count;
    char const* expected;
  };
  // After a match the search goes on behind it: in "aaa" the match at 0 resumes at 2, where a
  // single a is left. An empty search text matches nothing and the count is 0.
  const Case cases[] = {
      {"aaaa", "aa", "b", 2, "bb"},
      {"aaa", "aa", "b", 1, "ba"},
      {"a.b.c", ".", "::", 2, "a::b::c"},
      {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},
      {"abab", "ab", "", 2, ""},
      {"xaby", "ab", "", 1, "xy"},
  };
  for (Case const& c : cases)
  {
    CCharString s(c.text);
    EXPECT_EQ(s.Replace(c.old, c.replacement), c.count) << c.text << " / " << c.old;
    EXPECT_STREQ(s.GetText(), c.expected) << c.text << " / " << c.old;
  }

  CCharString s("aaaa");
  s.Replace("aa", "b");
  // The result "bb" needs three bytes and gets exactly three; Replace does not round the capacity
  // up to a multiple of four.
  EXPECT_EQ(s.GetCapacity(), 3);
  EXPECT_EQ(s.GetSize(), 3);
  CCharString gone("abab");
  gone.Replace("ab", "");
  // When nothing is left, the buffer is released too.
  EXPECT_EQ(gone.GetBuffer(), nullptr);
}

TEST(CCharStringTest, FormatProducesWholeTextWhateverItsLength)
{
  CCharString s("ab");
  const std::string longText(1000, 'z');
  s.Format("<%s|%d>", longText.c_str(), 42);
  EXPECT_EQ(std::string(s.GetText()), "<" + longText + "|42>");
  // 1 + 1000 + 1 + 2 + 1 characters, far beyond what the buffer held before.
  EXPECT_EQ(s.GetLength(), 1005);

  const int capacity = s.GetCapacity();
  s.Format("%d", 7);
  EXPECT_STREQ(s.GetText(), "7");
  EXPECT_EQ(s.GetCapacity(), capacity) << "Format never shrinks";
}

TEST(CCharStringTest, NumbersUseTheCLocaleWhateverTheProcessLocale)
{
  CCharString before;
  before.Format("%.3f|%g", 1.25, -0.5);
  double parsedBefore = 0.0;
  ASSERT_TRUE(CCharString("3.75").ToDouble(parsedBefore));

  // In such a locale plain printf would write 1,250, and strtod would stop at the point in "3.75"
  // and return 3.
  CorvelTest::CCommaDecimalLocale locale;
  if (!locale.IsActive())
    GTEST_SKIP() << "no comma-decimal locale installed";

  CCharString after;
  after.Format("%.3f|%g", 1.25, -0.5);
  EXPECT_STREQ(after.GetText(), before.GetText());
  EXPECT_STREQ(after.GetText(), "1.250|-0.5");
  double parsedAfter = 0.0;
  EXPECT_TRUE(CCharString("3.75").ToDouble(parsedAfter));
  EXPECT_EQ(parsedAfter, parsedBefore);
  EXPECT_EQ(parsedAfter, 3.75);
}

TEST(CCharStringTest, SearchesFollowTheirRanges)
{
  const CCharString empty;
  const CCharString ab("ab");
  const CCharString aba("aba");
  EXPECT_EQ(empty.Find('x', 0), -1);
  // Searching for the terminator finds it at the index equal to the length.
  EXPECT_EQ(ab.Find('\0', 0), 2);
  EXPECT_EQ(ab.Find('b', 0), 1);
  EXPECT_EQ(ab.Find('a', 1), -1);
  EXPECT_EQ(ab.Find('a', 3), -1);
  // A start of -1, or one past the end, searches backwards from the last character.
  EXPECT_EQ(aba.ReverseFind('a', -1), 2);
  EXPECT_EQ(aba.ReverseFind('a', 1), 0);
  EXPECT_EQ(aba.ReverseFind('b', 0), -1) << "start 0 searches index 0 alone";
  EXPECT_EQ(aba.ReverseFind('a', 99), 2);

  const CCharString text("one two one");
  EXPECT_EQ(text.Find("one", 0), 0);
  EXPECT_EQ(text.Find("one", 1), 8);
  EXPECT_EQ(text.Find("three", 0), -1);
  EXPECT_EQ(text.Find("", 4), 4);
  // Empty text is found at the start position itself, but not when that position is the length,
  // 11.
  EXPECT_EQ(text.Find("", 11), -1);
  EXPECT_EQ(text.Count("one"), 2);
  EXPECT_EQ(CCharString("aaaa").Count("aa"), 2);
  EXPECT_EQ(text.Count(""), 0);
  EXPECT_EQ(text.Count(nullptr), 0);

  EXPECT_STREQ(ab.GetTextAt(0), "ab");
  // The index equal to the length is valid and points at the terminator; one further gives null.
  EXPECT_STREQ(ab.GetTextAt(2), "");
  EXPECT_EQ(ab.GetTextAt(3), nullptr);
  EXPECT_EQ(ab.GetTextAt(-1), nullptr);
  EXPECT_STREQ(empty.GetTextAt(0), "");
}

TEST(CCharStringTest, AppendVariants)
{
  CCharString s;
  s.Append("", false);
  EXPECT_EQ(s.GetBuffer(), nullptr) << "empty C text appends nothing";
  s.Append(CCharString(), false);
  EXPECT_NE(s.GetBuffer(), nullptr) << "empty string still gives a buffer";
  EXPECT_EQ(s.GetSize(), 1);

  CCharString bytes("ab");
  bytes.Append("xyz", 2, false);
  EXPECT_STREQ(bytes.GetText(), "abxy");
  // A negative byte count appends nothing; it does not mean the whole text.
  bytes.Append("q", -1, false);
  EXPECT_STREQ(bytes.GetText(), "abxy");
  bytes.Append("q", 0, false);
  EXPECT_STREQ(bytes.GetText(), "abxy");
}

TEST(CCharStringTest, InsertTruncateAndLower)
{
  CCharString s("held");
  s.Insert("llo wor", 2);
  EXPECT_STREQ(s.GetText(), "hello world");
  s.Insert("!", s.GetLength());
  EXPECT_STREQ(s.GetText(), "hello world!");
  // Positions outside 0 to the length are ignored, and so is null text.
  s.Insert("x", 99);
  s.Insert("x", -1);
  s.Insert(nullptr, 0);
  EXPECT_STREQ(s.GetText(), "hello world!");

  s.Truncate(5, false);
  EXPECT_STREQ(s.GetText(), "hello");
  s.Truncate(50, false);
  EXPECT_STREQ(s.GetText(), "hello");
  // A negative length counts as zero, while one beyond the text, as above, changes nothing.
  s.Truncate(-3, false);
  EXPECT_STREQ(s.GetText(), "");

  CCharString mixed("MiXeD 123 \xC3\x84");
  mixed.MakeLower();
  // Only ASCII letters are lowered; the two bytes above 127 must come through unchanged.
  EXPECT_STREQ(mixed.GetText(), "mixed 123 \xC3\x84");
}

TEST(CCharStringTest, AdoptDetachDuplicate)
{
  char* buffer = new char[6];
  std::strcpy(buffer, "hello");
  // With true the string takes over the buffer itself, so the test must not delete it. The
  // capacity is the text's own 6 bytes, not rounded up.
  CCharString s(buffer, true);
  EXPECT_EQ(s.GetBuffer(), buffer);
  EXPECT_EQ(s.GetSize(), 6);
  EXPECT_EQ(s.GetCapacity(), 6);

  char* copy = s.Duplicate();
  EXPECT_STREQ(copy, "hello");
  EXPECT_NE(copy, buffer);
  delete[] copy;

  // Detach passes ownership to the caller and leaves the string empty. Adopt below takes the same
  // buffer back, so the test frees neither.
  char* detached = s.Detach();
  EXPECT_EQ(detached, buffer);
  EXPECT_EQ(s.GetBuffer(), nullptr);
  EXPECT_EQ(s.GetCapacity(), 0);

  s.Adopt(detached);
  EXPECT_STREQ(s.GetText(), "hello");
  s.Adopt(nullptr);
  EXPECT_EQ(s.GetBuffer(), nullptr);
  EXPECT_EQ(s.GetSize(), 0);

  // Even a string without a buffer gives a fresh text, which the caller must delete[].
  char* one = CCharString().Duplicate();
  EXPECT_STREQ(one, "");
  delete[] one;

  char stackText[] = "copied";
  // With false the text is copied, which is why an array on the stack may be passed.
  CCharString notAdopted(stackText, false);
  EXPECT_NE(notAdopted.GetBuffer(), stackText);
  EXPECT_STREQ(notAdopted.GetText(), "copied");
}

TEST(CCharStringTest, ConversionsToNumbers)
{
  struct Case
  {
    char const* text;
    int base;
    bool ok;
    int value;
  };
  // Trailing characters that are not digits are ignored, so "-17abc" gives -17, and base 0 takes
  // the base from the prefix. 4294967297 is 2^32 + 1 and would become 1 if it wrapped. The
  // smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in a
  // 32-bit int.
  const Case cases[] = {
      {"42", 10, true, 42},     {"-17abc", 10, true, -17}, {"ff", 16, true, 255},
      {"0x10", 0, true, 16},    {"abc", 10, false, 99},    {"", 10, false, 99},
      {"0xFFFFFFFF", 16, true, 2147483647},
      // Beyond the int range the value saturates; it never wraps to another number.
      {"3000000000", 10, true, 2147483647},   {"4294967297", 10, true, 2147483647},
      {"-3000000000", 10, true, -2147483647 - 1}, {"99999999999999999999", 10, true, 2147483647},
      {"2147483647", 10, true, 2147483647},   {"-2147483648", 10, true, -2147483647 - 1},
  };
  for (Case const& c : cases)
  {
    // A failed conversion must leave the variable alone, so the failing cases expect this 99 back.
    int value = 99;
    EXPECT_EQ(CCharString(c.text).ToInt(value, c.base), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  double d = 0.0;
  // Parsing stops at the x, and 2.5e3 is 2500.
  EXPECT_TRUE(CCharString("2.5e3x").ToDouble(d));
  EXPECT_EQ(d, 2500.0);
  EXPECT_FALSE(CCharString("x").ToDouble(d));
}

TEST(CCharStringTest, ComparisonsUseTheTexts)
{
  const CCharString empty;
  const CCharString emptyWithBuffer("");
  const CCharString abc("abc");
  // A default string, one made from "", a null pointer and "" all compare as equal.
  EXPECT_TRUE(empty == emptyWithBuffer);
  EXPECT_TRUE(empty == static_cast<char const*>(nullptr));
  EXPECT_TRUE(empty == "");
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE("abc" == abc);
  EXPECT_TRUE(abc != "abd");
  EXPECT_TRUE("abd" != abc);
  EXPECT_TRUE(abc == CCharString("abc"));
  EXPECT_TRUE(abc != empty);
  EXPECT_TRUE(empty < abc);
  EXPECT_FALSE(abc < abc);

  CCharString copy(abc);
  EXPECT_NE(copy.GetBuffer(), abc.GetBuffer());
  copy = "xyz";
  EXPECT_STREQ(copy.GetText(), "xyz");
  copy = abc;
  EXPECT_STREQ(copy.GetText(), "abc");
  // Self-assignment must not free the text before it is copied.
  copy = copy;
  EXPECT_STREQ(copy.GetText(), "abc");
}

} // namespace
