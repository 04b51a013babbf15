/*
 * Checks the hash and equality functors that let strings and plain char pointers serve as hash map
 * keys by content. Both hashers take the 64-bit FNV-1a value of the text and fold it, so equal
 * texts get equal hashes in either form.
 */
#include "Corvel/CoreUtilities/CCharStringHash.h"

#include <cstring>

#include <boost/unordered_map.hpp>
#include <gtest/gtest.h>

using namespace Corvel;
using namespace Corvel::CoreUtilities;

namespace {

TEST(CCharStringHashTest, Fnv1a64KnownValues)
{
  struct Case
  {
    char const* text;
    std::uint64_t hash;
  };
  // Reference values of 64-bit FNV-1a.
  const Case cases[] = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
  };
  for (Case const& c : cases)
  {
    EXPECT_EQ(Fnv1a64(c.text, std::strlen(c.text)), c.hash) << "'" << c.text << "'";
    // Folding xors the high half onto the low half. For "a" the low half 8601ec8c becomes
    // 296230c0, while the high half af63dc4c stays.
    const std::uint64_t folded = c.hash ^ (c.hash >> 32);
    EXPECT_EQ(CCharStringHash()(Core::CCharString(c.text)), folded) << "'" << c.text << "'";
    EXPECT_EQ(CCharHash()(c.text), folded) << "'" << c.text << "'";
  }
  EXPECT_EQ(CCharStringHash()(Core::CCharString()), 0xcbf29ce484222325ULL ^ 0xcbf29ce4ULL);
}

TEST(CCharStringHashTest, EqualityComparesTexts)
{
  EXPECT_TRUE(CCharStringEquals()(Core::CCharString(), Core::CCharString("")));
  EXPECT_FALSE(CCharStringEquals()(Core::CCharString("Gain"), Core::CCharString("gain")));
  const CCharEquals equals;
  char copy[] = "dsp.input1";
  EXPECT_TRUE(equals("dsp.input1", copy));
  EXPECT_FALSE(equals("dsp.input1", "dsp.input2"));
}

TEST(CCharStringHashTest, KeysAHashMap)
{
  boost::unordered_map<Core::CCharString, int, CCharStringHash, CCharStringEquals> byString;
  byString[Core::CCharString("one")] = 1;
  byString[Core::CCharString("two")] = 2;
  EXPECT_EQ(byString.at(Core::CCharString("two")), 2);

  boost::unordered_map<char const*, int, CCharHash, CCharEquals> byText;
  char key[] = "three";
  // The map stores the pointer and not the text, so key must stay alive and unchanged. The lookup
  // with a literal at another address works by content.
  byText[key] = 3;
  EXPECT_EQ(byText.count("three"), 1u);
}

} // namespace
