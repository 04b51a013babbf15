/*
 * Checks a link that writes a parameter's value and unit as text into a string object. Once
 * enabled, the link rewrites the text when the value, the parameter's description or the
 * converter's format changes. A switch limits this to value changes, and removing the source
 * leaves the last text standing.
 */
#include "Corvel/DataModel/Objects/CCaptureParamToStringLink.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/LinkTestSupport.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;
using CorvelTest::CRangeParam;

namespace {

class CParamToStringLinkTest : public ::testing::Test
{
protected:
  CParamToStringLinkTest() : mSource(0.0, 10.0, 2.5)
  {
    mSource.GetParamInfo().SetUnit("dB");
  }

  CRangeParam mSource;
  CCaptureString mDestination;
};

TEST_F(CParamToStringLinkTest, WritesTheSourceTextAndUnit)
{
  CCaptureParamToStringLink link(&mSource, &mDestination);
  EXPECT_STREQ(mDestination.GetValue(), "") << "a new link writes nothing";
  link.Enable(true);
  EXPECT_STREQ(mDestination.GetValue(), "2.50 dB");
  mSource.SetValue(3.0);
  EXPECT_STREQ(mDestination.GetValue(), "3.00 dB");
}

TEST_F(CParamToStringLinkTest, DescriptionAndFormatterChangesRewriteTheText)
{
  CCaptureParamToStringLink link(&mSource, &mDestination);
  link.Enable(true);
  mSource.GetParamInfo().SetUnit("Hz");
  EXPECT_STREQ(mDestination.GetValue(), "2.50 Hz");
  // Changing the format rewrites the text by itself. This format has no space and prints the value
  // as 2.5, not with the two decimals of the default one.
  link.GetConverter().SetContent("{value}{unit}");
  EXPECT_STREQ(mDestination.GetValue(), "2.5Hz");
}

TEST_F(CParamToStringLinkTest, TriggerOnModifyOnlyIgnoresDescriptionChanges)
{
  CCaptureParamToStringLink link(&mSource, &mDestination);
  // Set before enabling, so that even the first write is suppressed. The unit change is not lost:
  // it appears with the next value, as 4.00 Hz.
  link.SetTriggerOnModifyOnly(true);
  link.Enable(true);
  EXPECT_STREQ(mDestination.GetValue(), "");
  mSource.GetParamInfo().SetUnit("Hz");
  EXPECT_STREQ(mDestination.GetValue(), "");
  mSource.SetValue(4.0);
  EXPECT_STREQ(mDestination.GetValue(), "4.00 Hz");
}

TEST_F(CParamToStringLinkTest, RemovedSourceWritesNothingAndFallsBackToTheDefaultDescription)
{
  CCaptureParamToStringLink link(&mSource, &mDestination);
  link.Enable(true);
  // Attached after the link was enabled, so the first write is not counted.
  CCountingListener written(mDestination.GetValueChangedEvent());
  link.SetSource(nullptr);
  EXPECT_EQ(written.GetCount(), 0);
  EXPECT_STREQ(mDestination.GetValue(), "2.50 dB");
  char const* unit = link.GetConverter().GetParamInfo().GetUnit();
  // A default description may give its unit as null or as an empty text; both are accepted.
  EXPECT_STREQ(unit != nullptr ? unit : "", "");
  EXPECT_EQ(link.GetConverter().GetParamInfo().GetMax(), 0.0);

  mSource.GetParamInfo().SetUnit("Hz");
  EXPECT_STREQ(mDestination.GetValue(), "2.50 dB") << "the old source's description is no longer followed";
}

} // namespace
