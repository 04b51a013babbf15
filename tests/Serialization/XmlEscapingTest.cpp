/*
 * Tests EscapeXmlEntities and UnescapeXmlEntities separately against tables of expected texts,
 * then chained, where the result must equal the input.
 */
#include "Corvel/Serialization/XmlEscaping.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace Corvel {
namespace Serialization {
namespace {

// Takes ownership of the returned array and frees it with delete[]. A null result becomes
// "<null>", because a std::string must not be built from a null pointer.
std::string Escape(const char* text)
{
  std::unique_ptr<char[]> result(EscapeXmlEntities(text));
  return result ? std::string(result.get()) : std::string("<null>");
}

std::string Unescape(const char* text)
{
  std::unique_ptr<char[]> result(UnescapeXmlEntities(text));
  return result ? std::string(result.get()) : std::string("<null>");
}

struct CCase
{
  const char* mText;
  const char* mExpected;
};

TEST(XmlEscapingTest, Escapes)
{
  const CCase cases[] = {
      {"a&b", "a&amp;b"},
      {"line\nfeed", "line&#x0A;feed"},
      {"<\"'>", "&lt;&quot;&apos;&gt;"},
      {"tab\t\x1f", "tab&#x09;&#x1F;"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // Every "&" is escaped, also one that looks like a character reference.
      {"&#x41;", "&amp;#x41;"},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(Escape(c.mText), c.mExpected) << c.mText;
  // Called directly rather than through Escape, so that the null result itself is checked.
  EXPECT_EQ(EscapeXmlEntities(nullptr), nullptr);
  EXPECT_EQ(EscapeXmlEntities(""), nullptr);
}

TEST(XmlEscapingTest, Unescapes)
{
  // A reference to character zero stays as text; a zero byte would end the C string and cut off
  // what follows.
  const CCase cases[] = {
      {"&lt;&#65;&#x42;", "<AB"},
      {"&amp;&gt;&quot;&apos;", "&>\"'"},
      {"&#x0a;&#x0A;", "\n\n"},
      {"&#321;", "A"}, // modulo 256
      // Malformed or unknown references stay as they are, and the rest of the text is kept.
      {"x&#12", "x&#12"},
      {"x&#12 tail", "x&#12 tail"},
      {"a&b", "a&b"},
      {"&#;end", "&#;end"},
      {"&#x;end", "&#x;end"},
      {"&#0;zero", "&#0;zero"},
      {"&#x1g;", "&#x1g;"},
      {"ends&#", "ends&#"},
      {"&", "&"},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(Unescape(c.mText), c.mExpected) << c.mText;
  EXPECT_EQ(UnescapeXmlEntities(nullptr), nullptr);
  EXPECT_EQ(UnescapeXmlEntities(""), nullptr);
}

// The first text escapes to "&amp;#x41; stays literal". Unescaping must turn "&amp;" into "&"
// without decoding the "&#x41;" this forms, or the result would start with "A".
TEST(XmlEscapingTest, RoundTripKeepsUserText)
{
  const char* const texts[] = {
      "&#x41; stays literal", "a&amp;b", "x&#12", "<tag attr=\"v\">", "tab\tcr\rlf\n", "&lt;&gt;", "\x01\x7f\xff",
  };
  for (const char* text : texts)
  {
    std::unique_ptr<char[]> escaped(EscapeXmlEntities(text));
    ASSERT_NE(escaped, nullptr) << text;
    EXPECT_EQ(Unescape(escaped.get()), text) << text;
  }
}

} // namespace
} // namespace Serialization
} // namespace Corvel
