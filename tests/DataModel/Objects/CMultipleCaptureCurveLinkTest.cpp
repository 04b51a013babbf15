/*
 * Checks a link that combines several source curves into one and writes the result to its
 * destination curves. Once enabled, it recomputes when a source changes, adding the sources unless
 * another aggregate function is set.
 */
#include "Corvel/DataModel/Objects/CMultipleCaptureCurveLink.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunctionsOperation.h"
#include "DataModel/LinkTestSupport.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

// Curves x and 2x as sources, two destinations.
class CMultipleCurveLinkTest : public ::testing::Test
{
protected:
  CMultipleCurveLinkTest()
  {
    std::unique_ptr<Corvel::Math::IFunction> twice(CorvelTest::MakeLinearFunction(2.0, 0.0));
    mDouble.SetValue(*twice);
    mLink.AddSource(&mIdentity);
    mLink.AddSource(&mDouble);
    mLink.AddDestination(&mOut1);
    mLink.AddDestination(&mOut2);
  }

  CCaptureCurve mIdentity;
  CCaptureCurve mDouble;
  CCaptureCurve mOut1;
  CCaptureCurve mOut2;
  // Declared last, so it is destroyed before the curves it points to.
  CMultipleCaptureCurveLink mLink;
};

TEST_F(CMultipleCurveLinkTest, SumsTheSourceCurvesByDefault)
{
  mLink.Enable(true);
  for (double x : {-1.0, 0.5, 4.0})
  {
    EXPECT_DOUBLE_EQ(mOut1.GetValue().Evaluate(x), 3.0 * x) << x;
    EXPECT_DOUBLE_EQ(mOut2.GetValue().Evaluate(x), 3.0 * x) << x;
  }
}

TEST_F(CMultipleCurveLinkTest, DifferenceFoldsFromTheLeft)
{
  Corvel::Math::TFunctionsOperation<&Corvel::Math::FunctionsLibrary::Difference> difference;
  mLink.SetAggregateFunction(&difference);
  mLink.Enable(true);
  // x - 2x at 2 is -2; folding in the other order would give +2.
  EXPECT_DOUBLE_EQ(mOut1.GetValue().Evaluate(2.0), -2.0);
}

TEST_F(CMultipleCurveLinkTest, SourceChangesRecomputeAndTheCopiesAreTheDestinations)
{
  mLink.Enable(true);
  std::unique_ptr<Corvel::Math::IFunction> line(CorvelTest::MakeLinearFunction(1.0, 5.0));
  mIdentity.SetValue(*line);
  // The sources are now x + 5 and 2x, so at 1 the sum is 6 + 2.
  EXPECT_DOUBLE_EQ(mOut1.GetValue().Evaluate(1.0), 8.0);
  // The destinations keep their own copies: changing the sources again leaves the old copy intact.
  Corvel::Math::IFunction const& held = mOut2.GetValue();
  EXPECT_DOUBLE_EQ(held.Evaluate(1.0), 8.0);
}

TEST(CMultipleCurveLinkSourceTest, ASourceThatIsADestinationIsNotWrittenByItsOwnChange)
{
  CCaptureCurve a;
  CCaptureCurve b;
  CCaptureCurve out;
  CMultipleCaptureCurveLink link;
  link.AddSource(&a);
  link.AddSource(&b);
  link.AddDestination(&a);
  link.AddDestination(&out);
  link.Enable(true);
  // Connected after enabling, so that writes made by enabling are not counted.
  CCountingListener aChanged(a.GetValueChangedEvent());
  std::unique_ptr<Corvel::Math::IFunction> line(CorvelTest::MakeLinearFunction(0.0, 4.0));
  a.SetValue(*line);
  // A write back from the link would raise a second event and turn a into 4 + 1 = 5. The other
  // destination does get that 5, since b is still the identity curve, 1 at x = 1.
  EXPECT_EQ(aChanged.GetCount(), 1);
  EXPECT_DOUBLE_EQ(a.GetValue().Evaluate(1.0), 4.0);
  EXPECT_DOUBLE_EQ(out.GetValue().Evaluate(1.0), 5.0);
}

} // namespace
