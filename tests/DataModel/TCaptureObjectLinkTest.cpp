/*
 * Checks that links for curves, strings and surfaces hand the destination a copy of the source's
 * value and not a reference to it. Each test joins two objects, enables the link, and then
 * compares both the content and the addresses of the two values.
 */
#include "Corvel/DataModel/TCaptureObjectLink.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureCurveLink.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureStringLink.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "DataModel/LinkTestSupport.h"

using namespace Corvel::DataModel::Objects;

namespace {

TEST(CCaptureObjectLinkTest, CurveLinkGivesTheDestinationItsOwnCopy)
{
  CCaptureCurve source;
  CCaptureCurve destination;
  CCaptureCurveLink link(&source, &destination);
  // The line is 2x + 1, so 3 gives 7, while the identity that a new curve holds gives 3. The two
  // results tell a transfer from no transfer.
  std::unique_ptr<Corvel::Math::IFunction> line(CorvelTest::MakeLinearFunction(2.0, 1.0));
  source.SetValue(*line);
  EXPECT_DOUBLE_EQ(destination.GetValue().Evaluate(3.0), 3.0) << "disabled: the identity stays";
  link.Enable(true);
  EXPECT_DOUBLE_EQ(destination.GetValue().Evaluate(3.0), 7.0);
  EXPECT_NE(&destination.GetValue(), &source.GetValue());
}

TEST(CCaptureObjectLinkTest, StringLinkCopiesTheText)
{
  CCaptureString source;
  CCaptureString destination;
  CCaptureStringLink link(&source, &destination);
  link.Enable(true);
  source.SetValue("Low band");
  EXPECT_STREQ(destination.GetValue(), "Low band");
  // Compares the two pointers, not the characters, so it proves that the destination has its own
  // storage.
  EXPECT_NE(destination.GetValue(), source.GetValue());
}

TEST(CCaptureObjectLinkTest, SurfaceLinkCopiesTheSurface)
{
  CCaptureSurface source;
  CCaptureSurface destination;
  CCaptureSurfaceLink link(&source, &destination);
  link.Enable(true);
  source.BeginCapture();
  EXPECT_TRUE(destination.IsCaptured());
  // The sum of 1 and 3 is 4, while the average that a new surface computes would give 2, so the
  // result shows that the surface was transferred.
  source.SetValue(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Sum>::GetInstance());
  source.EndCapture();
  EXPECT_FALSE(destination.IsCaptured());
  EXPECT_DOUBLE_EQ(destination.GetValue().Evaluate(1.0, 3.0), 4.0);
  EXPECT_NE(&destination.GetValue(), &source.GetValue());
}

} // namespace
