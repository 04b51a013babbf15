// The capture objects that hold an object or a text: curves, surfaces, custom properties, strings, texts.

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureCustomProperty.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TFunction.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

// A new curve gives back its input, 3.5 for 3.5, but through an object of its own: the address
// differs from the shared identity instance.
TEST(CCaptureCurveTest, StartsAsTheIdentityOwnedCopy)
{
  CConstCaptureCurve curve;
  EXPECT_EQ(curve.GetValue().Evaluate(3.5), 3.5);
  EXPECT_NE(&curve.GetValue(), &Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Identity>::GetInstance());
  EXPECT_STREQ(curve.GetInfo().GetName(), "");
  EXPECT_FALSE(curve.IsCaptured());
}

// The constructor takes the pointer itself, unlike SetValue, which clones. The flag 0 leaves the
// function with the caller, and 1 hands it over.
TEST(CCaptureCurveTest, HoldsAGivenFunctionAsTold)
{
  Corvel::Math::CConstantFunction borrowed(2.0);
  CConstCaptureCurve curve(&borrowed, 0);
  EXPECT_EQ(&curve.GetValue(), &borrowed);
  CConstCaptureCurve owning(new Corvel::Math::CConstantFunction(3.0), 1);
  EXPECT_EQ(owning.GetValue().Evaluate(0.0), 3.0);
}

TEST(CCaptureCurveTest, SetValueKeepsACloneAndNotifiesEveryCall)
{
  CCaptureCurve curve;
  CCountingListener changed(curve.GetValueChangedEvent());
  {
    // The function dies with this block, so the later reading of 4.0 works only because the curve
    // kept a clone.
    Corvel::Math::CConstantFunction function(4.0);
    curve.SetValue(function);
    curve.SetValue(function);
    EXPECT_NE(&curve.GetValue(), &function);
  }
  // The same function was set twice and both calls count, as SetValue does not compare the new
  // function with the held one.
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_EQ(curve.GetValue().Evaluate(1.0), 4.0);
  // Setting the held function itself keeps a valid copy.
  curve.SetValue(curve.GetValue());
  EXPECT_EQ(curve.GetValue().Evaluate(1.0), 4.0);
}

TEST(CCaptureSurfaceTest, StartsAsTheAverageAndKeepsClones)
{
  CConstCaptureSurface constant;
  // The default surface is the mean of its inputs: (2 + 5) / 2 = 3.5.
  EXPECT_EQ(constant.GetValue().Evaluate(2.0, 5.0), 3.5);

  CCaptureSurface surface;
  CCountingListener changed(surface.GetValueChangedEvent());
  {
    Corvel::Math::CConstantBinaryFunction function(9.0);
    surface.SetValue(function);
  }
  EXPECT_EQ(surface.GetValue().Evaluate(0.0, 0.0), 9.0);
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CCaptureCustomPropertyTest, StartsEmptyAndKeepsClones)
{
  CCaptureCustomProperty property;
  // Values are compared by content through IsEqual, since the property holds its own object.
  EXPECT_TRUE(CEmptyDynamicPropertyValue().IsEqual(property.GetValue()));
  CCountingListener changed(property.GetValueChangedEvent());
  {
    CEmptyDynamicPropertyValue value;
    property.SetValue(value);
    EXPECT_NE(&property.GetValue(), &value);
  }
  // The argument refers to the held value itself, so it has to be cloned before the old one is
  // released.
  property.SetValue(property.GetValue());
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_TRUE(CEmptyDynamicPropertyValue().IsEqual(property.GetValue()));
}

TEST(CCaptureStringTest, NotifiesOnlyChangedTexts)
{
  CCaptureString text;
  CCountingListener changed(text.GetValueChangedEvent());
  EXPECT_STREQ(text.GetValue(), "");
  // Null counts as the empty text, which is already held, so neither this call nor the next one
  // notifies.
  text.SetValue(nullptr);
  text.SetValue("");
  EXPECT_EQ(changed.GetCount(), 0);
  text.SetValue("abc");
  text.SetValue("abc");
  EXPECT_EQ(changed.GetCount(), 1);
  text.SetValue("");
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_STREQ(text.GetValue(), "");
  text.SetValue("hello");
  // The argument points into the string's own storage, one character after the start of "hello".
  // The new text must be copied out before that storage is changed or released, which leaves
  // "ello".
  text.SetValue(text.GetValue() + 1);
  EXPECT_STREQ(text.GetValue(), "ello");

  CConstCaptureString fixed(nullptr);
  EXPECT_STREQ(fixed.GetValue(), "");
  CConstCaptureString label("label");
  EXPECT_STREQ(label.GetValue(), "label");
}

// In contrast to CCaptureString, setting an equal text notifies here too. Null is again read back
// as the empty text.
TEST(CCaptureTextTest, NotifiesEveryCall)
{
  Corvel::DataModel::CCaptureText text("a");
  CCountingListener changed(text.GetValueChangedEvent());
  text.SetValue("a");
  text.SetValue("a");
  EXPECT_EQ(changed.GetCount(), 2);
  text.SetValue(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
}

} // namespace
