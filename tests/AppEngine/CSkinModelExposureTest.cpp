/*
 * Records names and patterns and answers whether a given name is covered by them. Adding a name
 * also records the prefixes that lead to it, and a name with a star is kept as a pattern. Copying
 * to another set can move the names below one prefix to a different one.
 */
#include "Corvel/AppEngine/CSkinModelExposure.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace AppEngine {
namespace {

// "a.b[1].c" also records a, a.b and a.b[1]. Inner parts such as b, a cut index and a different
// case do not count.
TEST(CSkinModelExposureTest, NameIsRecordedWithItsPrefixes)
{
  CSkinModelExposure names;
  names.AddName("a.b[1].c");
  for (char const* present : {"a", "a.b[1]", "a.b", "a.b[1].c"})
    EXPECT_TRUE(names.HasName(present)) << present;
  for (char const* absent : {"b", "c", "a.b[1", "A"})
    EXPECT_FALSE(names.HasName(absent)) << absent;

  names.AddName("g.item[2].gain");
  EXPECT_TRUE(names.HasName("g.item"));
  EXPECT_TRUE(names.HasName("g.item[2]"));
  // A null name is answered with false.
  EXPECT_FALSE(names.HasName(nullptr));
}

// "dsp.*" adds the pattern and, as its prefix, the exact name dsp.
TEST(CSkinModelExposureTest, PatternsMatchCaseSensitively)
{
  CSkinModelExposure names;
  names.AddName("dsp.*");
  EXPECT_TRUE(names.HasName("dsp.input3"));
  EXPECT_FALSE(names.HasName("midi.cc"));
  EXPECT_FALSE(names.HasName("DSP.input3"));
  EXPECT_TRUE(names.HasName("dsp")) << "the prefix before the dot is an exact name";
  EXPECT_EQ(1, names.GetPatternsCount());
  names.AddName("dsp.*");
  EXPECT_EQ(1, names.GetPatternsCount()) << "a text is recorded once";

  names.ClearNames();
  EXPECT_FALSE(names.HasName("dsp.input3"));
  EXPECT_EQ(0, names.GetNamesCount());
}

TEST(CSkinModelExposureTest, CopyNamesReRootsThoseUnderThePrefix)
{
  CSkinModelExposure source;
  source.AddName("item.a");
  source.AddName("other.a");
  source.AddName("item.k*");

  CSkinModelExposure target;
  // item.a arrives as list[0].a, which records list and list[0] on the way; other.a lies outside
  // the prefix and stays.
  source.CopyNamesTo(target, "item", "list[0]");
  EXPECT_TRUE(target.HasName("list[0].a"));
  EXPECT_TRUE(target.HasName("list[0]"));
  EXPECT_TRUE(target.HasName("list"));
  EXPECT_TRUE(target.HasName("other.a"));
  EXPECT_TRUE(target.HasName("item")) << "the prefix itself is copied unchanged";
  EXPECT_FALSE(target.HasName("item.a"));
  EXPECT_TRUE(target.HasName("list[0].knob")) << "patterns are re-rooted too";

  CSkinModelExposure bare;
  // Without a new prefix the old one is dropped, so item.a becomes a.
  source.CopyNamesTo(bare, "item", nullptr);
  EXPECT_TRUE(bare.HasName("a"));
  EXPECT_TRUE(bare.HasName("other.a"));

  CSkinModelExposure all;
  // An empty old prefix moves nothing; the names are copied as they are.
  source.CopyNamesTo(all, "", "x");
  EXPECT_TRUE(all.HasName("item.a"));
  EXPECT_FALSE(all.HasName("x.a"));
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
