/*
 * Checks a link that joins the texts of its sources, in the order they were added, and writes the
 * result to its destination. It writes when it is enabled, when a source changes and, while
 * enabled, when the separator changes.
 */
#include "Corvel/DataModel/Objects/CMultipleCaptureStringLink.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

class CMultipleStringLinkTest : public ::testing::Test
{
protected:
  CMultipleStringLinkTest()
  {
    mA.SetValue("a");
    mB.SetValue("b");
    mLink.AddSource(&mA);
    // mEmpty is never given a text, so the joined result shows that empty sources keep their place
    // between separators.
    mLink.AddSource(&mEmpty);
    mLink.AddSource(&mB);
    mLink.AddDestination(&mOut);
  }

  CCaptureString mA;
  CCaptureString mEmpty;
  CCaptureString mB;
  CCaptureString mOut;
  CMultipleCaptureStringLink mLink;
};

TEST_F(CMultipleStringLinkTest, JoinsWithTheSeparator)
{
  mLink.SetSeparator(", ");
  mLink.Enable(true);
  EXPECT_STREQ(mOut.GetValue(), "a, , b");
  mB.SetValue("c");
  EXPECT_STREQ(mOut.GetValue(), "a, , c");
}

TEST_F(CMultipleStringLinkTest, SeparatorChangesRewriteOnlyWhenEnabled)
{
  mLink.Enable(true);
  EXPECT_STREQ(mOut.GetValue(), "ab");
  mLink.SetSeparator("/");
  EXPECT_STREQ(mOut.GetValue(), "a//b");
  mLink.Enable(false);
  mLink.SetSeparator("+");
  EXPECT_STREQ(mOut.GetValue(), "a//b");
  // A null separator reads back as an empty string.
  mLink.SetSeparator(nullptr);
  EXPECT_STREQ(mLink.GetSeparator(), "");
}

TEST(CMultipleStringLinkSourceTest, WithoutSourcesNothingIsWritten)
{
  CCaptureString out;
  out.SetValue("kept");
  CMultipleCaptureStringLink link;
  link.AddDestination(&out);
  // With no source there is nothing to join, and the link must not write an empty text instead.
  link.Enable(true);
  EXPECT_STREQ(out.GetValue(), "kept");
}

} // namespace
