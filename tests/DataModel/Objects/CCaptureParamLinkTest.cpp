/*
 * Checks a one-way link that writes a mapped source value to a destination. The source value goes
 * through the optional normalisation, the function and the mirroring before it reaches the
 * destination's range. Enabling the link transfers at once, and so does each later change of
 * source, setting or destination range. Difference mode passes on only the amount of a change.
 * Both parameters are borrowed, so each test declares them before the link.
 */
#include "Corvel/DataModel/Objects/CCaptureParamLink.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Corvel/Math/EParamValueCurve.h"
#include "Corvel/Math/GetMappingFunctions.h"
#include "DataModel/LinkTestSupport.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;
using CorvelTest::CRangeParam;

namespace {

// One mapping: the two ranges, the two switches, the source value and what the destination must
// then hold.
struct SMappingCase
{
  char const* mName;
  double mSourceMin;
  double mSourceMax;
  double mDestinationMin;
  double mDestinationMax;
  bool mNormalized;
  bool mReversed;
  double mSource;
  double mExpected;
};

// Normalised rows go through the position in the range: reversed, 10 of 0..10 is position 1,
// mirrored 0, which is -1 in -1..1. Plain reversed rows mirror inside the destination's range: 20
// + 60 - 30 = 50. The last row has an empty source range, where a division by its width would
// fail; it counts as position 0 and gives the destination's minimum.
const SMappingCase kMappingCases[] = {
    {"normalised middle", 0.0, 10.0, -1.0, 1.0, true, false, 5.0, 0.0},
    {"normalised reversed middle", 0.0, 10.0, -1.0, 1.0, true, true, 5.0, 0.0},
    {"normalised top", 0.0, 10.0, -1.0, 1.0, true, false, 10.0, 1.0},
    {"normalised reversed top", 0.0, 10.0, -1.0, 1.0, true, true, 10.0, -1.0},
    {"normalised reversed bottom", 0.0, 10.0, -1.0, 1.0, true, true, 0.0, 1.0},
    {"plain", 0.0, 100.0, 0.0, 100.0, false, false, 30.0, 30.0},
    {"plain reversed", 0.0, 100.0, 0.0, 100.0, false, true, 30.0, 70.0},
    {"plain reversed offset range", 0.0, 100.0, 20.0, 60.0, false, true, 30.0, 50.0},
    {"normalised empty source range", 2.0, 2.0, 0.0, 10.0, true, false, 2.0, 0.0},
};

TEST(CCaptureParamLinkMappingTest, MapsThroughTheRanges)
{
  for (SMappingCase const& row : kMappingCases)
  {
    CRangeParam source(row.mSourceMin, row.mSourceMax, row.mSource);
    // Starts at its maximum, so rows that expect a lower value pass only if the link really
    // writes.
    CRangeParam destination(row.mDestinationMin, row.mDestinationMax, row.mDestinationMax);
    CCaptureParamLink link(&source, &destination);
    link.SetNormalized(row.mNormalized);
    link.SetReverse(row.mReversed);
    link.Enable(true);
    EXPECT_DOUBLE_EQ(destination.GetValue(), row.mExpected) << row.mName;
  }
}

TEST(CCaptureParamLinkMappingTest, ResponseCurveUsesTheForwardFunction)
{
  Corvel::Math::IFunction const* forward = nullptr;
  Corvel::Math::IFunction const* inverse = nullptr;
  Corvel::Math::GetMappingFunctions(kSquare, forward, inverse);

  CRangeParam source(0.0, 1.0, 0.5);
  CRangeParam destination(0.0, 100.0, 0.0);
  CCaptureParamLink link(&source, &destination);
  link.SetNormalized(true);
  link.Enable(true);
  // Set after enabling, so the setter itself has to redo the transfer; no source change follows.
  link.SetResponseCurve(kSquare);
  EXPECT_EQ(&link.GetFunction(), forward);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 100.0 * forward->Evaluate(0.5));
}

TEST(CCaptureParamLinkMappingTest, OwnedFunctionsAreReplacedAndNullMeansIdentity)
{
  CRangeParam source(0.0, 10.0, 2.0);
  CRangeParam destination(0.0, 100.0, 0.0);
  CCaptureParamLink link(&source, &destination);
  link.Enable(true);
  // The flag hands the function over to the link, so the test never deletes it. For the source
  // value 2 this one gives 3 * 2 + 1 = 7 and the next 10 * 2 = 20.
  link.SetFunction(CorvelTest::MakeLinearFunction(3.0, 1.0), true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 7.0);
  link.SetFunction(CorvelTest::MakeLinearFunction(10.0, 0.0), true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 20.0);
  // Null removes the function, and the source value 2 then arrives unchanged.
  link.SetFunction(nullptr, true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 2.0);
}

TEST(CCaptureParamLinkTest, SettersWriteAlsoWhileDisabled)
{
  CRangeParam source(0.0, 100.0, 30.0);
  CRangeParam destination(0.0, 100.0, 0.0);
  CCaptureParamLink link(&source, &destination);
  CCountingListener reverseChanged(link.GetReverseChangedEvent());
  link.SetReverse(true);
  EXPECT_TRUE(link.IsReversed());
  EXPECT_EQ(reverseChanged.GetCount(), 1);
  // The link was never enabled, yet the setter writes the mirrored value 0 + 100 - 30 = 70.
  // Setting the same flag again fires no event.
  EXPECT_DOUBLE_EQ(destination.GetValue(), 70.0);
  link.SetReverse(true);
  EXPECT_EQ(reverseChanged.GetCount(), 1);
}

TEST(CCaptureParamLinkTest, DiffModeMovesTheDestinationByTheChange)
{
  CRangeParam source(0.0, 1.0, 0.5);
  CRangeParam destination(0.0, 1.0, 0.2);
  CCaptureParamLink link(&source, &destination);
  link.SetDiffMode(true);
  link.Enable(true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.2) << "the first transfer after enabling moves nothing";

  source.SetValue(0.7);
  // The source rose by 0.2 and the destination follows from 0.2 to 0.4.
  EXPECT_NEAR(destination.GetValue(), 0.4, 1e-12);

  destination.SetValue(0.1);
  source.SetValue(0.8);
  // The change of 0.1 is added to where the destination is now, 0.1, and not to where the link
  // last left it.
  EXPECT_NEAR(destination.GetValue(), 0.2, 1e-12) << "the destination may move on its own";

  link.SetDiffMode(false);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.8) << "leaving diff mode writes the mapped value";
}

TEST(CCaptureParamLinkTest, DestinationRangeChangeRemapsTheSourceValue)
{
  CRangeParam source(0.0, 10.0, 5.0);
  CRangeParam destination(0.0, 1.0, 0.0);
  CRangeParam other(0.0, 1.0, 0.0);
  CCaptureParamLink link(&source, &destination);
  link.SetNormalized(true);
  link.Enable(true);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 0.5);
  // The source stays at 5, half of its range, so the wider destination range moves the value from
  // 0.5 to 50 without any source change.
  destination.GetParamInfo().SetMax(100.0);
  EXPECT_DOUBLE_EQ(destination.GetValue(), 50.0);

  link.SetDestination(&other);
  destination.GetParamInfo().SetMax(10.0);
  // The old destination is merely cut from 50 to its new maximum of 10. A link still following it
  // would have written half the range, 5.
  EXPECT_DOUBLE_EQ(destination.GetValue(), 10.0) << "the old destination's info is no longer followed";
}

} // namespace
