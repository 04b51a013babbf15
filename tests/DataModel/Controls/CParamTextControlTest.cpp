/*
 * Exercises the text side of a parameter: a viewer that formats a value with its unit, and a
 * control that also parses typed text back into the value. The tests set up a CCaptureParam with a
 * type, a range and a value, attach a viewer or control by pointer, change one end and read the
 * other. Text, change events and capture state flow from the parameter outwards, while edits and
 * gestures flow from the control into it. Parameters are declared before the objects that watch
 * them, so they are destroyed after them.
 */
#include "Corvel/DataModel/Controls/CParamTextControl.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"

namespace {

using Corvel::DataModel::Controls::CBaseParamTextViewer;
using Corvel::DataModel::Controls::CParamTextControl;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::EParamType;
using Corvel::DataModel::Objects::kParamTypeBoolean;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using Corvel::DataModel::Objects::kParamTypeTwoState;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;
using CorvelTest::SetUpParam;

struct TextCase
{
  char const* mName;
  EParamType mType;
  char const* mUnit;
  double mValue;
  char const* mExpected;
};

TEST(CBaseParamTextViewer, FormatsTheValueWithItsUnit)
{
  // An empty unit still leaves the separating space, so the boolean's 100 reads "100 " with a
  // trailing blank.
  const TextCase cases[] = {
      {"real with unit", kParamTypeReal, "dB", 2.25, "2.25 dB"},
      {"integer with unit", kParamTypeInteger, "Hz", 12.0, "12 Hz"},
      {"boolean", kParamTypeBoolean, "", 100.0, "100 "},
  };
  for (TextCase const& c : cases)
  {
    CCaptureParam param;
    SetUpParam(param, c.mType, 0.0, 100.0, c.mValue);
    param.GetParamInfo().SetUnit(c.mUnit);
    CBaseParamTextViewer viewer(&param);
    EXPECT_STREQ(viewer.GetValue(), c.mExpected) << c.mName;
  }
}

TEST(CBaseParamTextViewer, PicksTheValueFormatByType)
{
  struct FormatCase
  {
    EParamType mType;
    char const* mFormat;
  };
  // The cast value 6 expects the one-decimal format of a real, while the boolean, integer and
  // two-state types print whole numbers.
  const FormatCase cases[] = {{kParamTypeBoolean, "%.0f"},
                              {kParamTypeInteger, "%.0f"},
                              {kParamTypeTwoState, "%.0f"},
                              {kParamTypeReal, "%.1f"},
                              {static_cast<EParamType>(6), "%.1f"}};
  for (FormatCase const& c : cases)
  {
    CCaptureParam param;
    SetUpParam(param, c.mType, 0.0, 1.0, 0.0);
    CBaseParamTextViewer viewer(&param);
    EXPECT_STREQ(viewer.GetValueToText().GetValueFormat(), c.mFormat) << "type " << c.mType;
  }
}

TEST(CBaseParamTextViewer, FollowsValueAndDescriptionAndNotifiesOnlyNewTexts)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeInteger, 0.0, 100.0, 5.0);
  param.GetParamInfo().SetUnit("ms");
  CBaseParamTextViewer viewer(&param);
  // Attached once the viewer already shows its first text, so the counts below cover later changes
  // alone.
  CCountingListener changed(viewer.GetValueChangedEvent());
  param.SetValue(6.0);
  EXPECT_STREQ(viewer.GetValue(), "6 ms");
  EXPECT_EQ(changed.GetCount(), 1);
  param.GetParamInfo().SetName("Delay");  // the text stays the same
  EXPECT_EQ(changed.GetCount(), 1);
  param.GetParamInfo().SetUnit("s");
  EXPECT_STREQ(viewer.GetValue(), "6 s");
  EXPECT_EQ(changed.GetCount(), 2);
  // The new template leaves out the unit, so "6 s" becomes "6!". Changing the template is enough
  // to reformat and notify, without any change of the parameter.
  viewer.GetValueToText().SetContent("{value}!");
  EXPECT_STREQ(viewer.GetValue(), "6!");
  EXPECT_EQ(changed.GetCount(), 3);
}

TEST(CBaseParamTextViewer, CaptureIsTheParameters)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeReal, 0.0, 1.0, 0.0);
  CBaseParamTextViewer viewer(&param);
  CCountingListener begins(viewer.GetBeginCaptureEvent());
  CCountingListener ends(viewer.GetEndCaptureEvent());
  // The gesture is started on the parameter itself; the viewer's state and both of its events have
  // to follow it.
  param.BeginCapture();
  EXPECT_TRUE(viewer.IsCaptured());
  param.EndCapture();
  EXPECT_FALSE(viewer.IsCaptured());
  EXPECT_EQ(begins.GetCount(), 1);
  EXPECT_EQ(ends.GetCount(), 1);
}

TEST(CBaseParamTextViewer, SetParamMovesTheListeners)
{
  CCaptureParam first;
  SetUpParam(first, kParamTypeInteger, 0.0, 100.0, 1.0);
  CCaptureParam second;
  SetUpParam(second, kParamTypeInteger, 0.0, 100.0, 2.0);
  CBaseParamTextViewer viewer(&first);
  viewer.SetParam(&second);
  EXPECT_EQ(viewer.GetConstParam(), &second);
  EXPECT_STREQ(viewer.GetValue(), "2 ");
  CCountingListener changed(viewer.GetValueChangedEvent());
  // Both the value and the unit of the old parameter change, so a listener left behind on either
  // of them would raise the count.
  first.SetValue(50.0);
  first.GetParamInfo().SetUnit("x");
  EXPECT_EQ(changed.GetCount(), 0);
  second.SetValue(3.0);
  EXPECT_EQ(changed.GetCount(), 1);
}

// One edit of a real parameter with range 0..10, unit "dB" and value 4. An mExpected of 4
// therefore means that the text was rejected, and mText may be null.
struct EditCase
{
  char const* mName;
  char const* mText;
  double mExpected;
};

TEST(CParamTextControl, TypedTextsSetTheParameterWithinItsRange)
{
  // A number may stand alone or be followed by exactly the unit, optionally with an SI prefix: "7
  // mdB" is 7 * 0.001 = 0.007. A readable number out of range is clamped, so "7 kdB" gives 7000
  // and then 10. Any other trailing text rejects the whole edit, and "nan" is refused because a
  // NaN would slip through range comparisons.
  const EditCase cases[] = {
      {"plain number", "2.5", 2.5},
      {"number with unit", "7 dB", 7.0},
      {"its own text", "7.0 dB", 7.0},
      {"another unit", "7 Hz", 4.0},
      {"other text after the number", "7 dB!", 4.0},
      {"an SI prefix beyond the maximum", "7 kdB", 10.0},
      {"an SI prefix within the range", "7 mdB", 0.007},
      {"beyond the maximum", "1e6", 10.0},
      {"below the minimum", "-3", 0.0},
      {"letters only", "abc", 4.0},
      {"empty", "", 4.0},
      {"not a number", "nan", 4.0},
      {"null", nullptr, 4.0},
  };
  for (EditCase const& c : cases)
  {
    CCaptureParam param;
    SetUpParam(param, kParamTypeReal, 0.0, 10.0, 4.0);
    param.GetParamInfo().SetUnit("dB");
    CParamTextControl control(&param);
    control.SetValue(c.mText);
    EXPECT_DOUBLE_EQ(param.GetValue(), c.mExpected) << c.mName;
    // The text always shows the parameter's value afterwards.
    CBaseParamTextViewer reference(&param);
    // The fresh viewer formats straight from the parameter, so a control still holding typed text
    // such as "abc" would differ from it.
    EXPECT_STREQ(control.GetValue(), reference.GetValue()) << c.mName;
  }
}

TEST(CParamTextControl, RejectedTextIsReplacedByTheCurrentValue)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeReal, 0.0, 10.0, 4.0);
  CParamTextControl control(&param);
  // Copied into a string so that the old text survives the edit that replaces it.
  std::string shown = control.GetValue();
  CCountingListener changed(control.GetValueChangedEvent());
  control.SetValue("letters");
  EXPECT_EQ(changed.GetCount(), 2);  // the typed text, then the formatted value again
  EXPECT_EQ(shown, control.GetValue());
  EXPECT_DOUBLE_EQ(param.GetValue(), 4.0);
}

TEST(CParamTextControl, GesturesGoStraightToTheParameter)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeReal, 0.0, 10.0, 4.0);
  CParamTextControl control(&param);
  CEventLog log;
  log.Watch(control.GetBeginCaptureEvent(), "begin");
  log.Watch(control.GetEndCaptureEvent(), "end");
  control.BeginCapture();
  EXPECT_TRUE(param.IsCaptured());
  EXPECT_TRUE(control.IsCaptured());
  control.EndCapture();
  EXPECT_FALSE(param.IsCaptured());
  // The exact log also shows that the parameter's answer does not make the control raise either
  // event twice.
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "end"}));
}

TEST(CParamTextControl, ConnectControlsAnotherParameter)
{
  CCaptureParam first;
  SetUpParam(first, kParamTypeReal, 0.0, 10.0, 4.0);
  CCaptureParam second;
  SetUpParam(second, kParamTypeReal, 0.0, 10.0, 1.0);
  CParamTextControl control(&first);
  control.Connect(&second);
  EXPECT_EQ(control.GetParam(), &second);
  control.SetValue("8");
  EXPECT_DOUBLE_EQ(second.GetValue(), 8.0);
  EXPECT_DOUBLE_EQ(first.GetValue(), 4.0);
}

TEST(CParamTextControl, ConnectOrDestructionEndsTheGestureItBegan)
{
  CCaptureParam first;
  SetUpParam(first, kParamTypeReal, 0.0, 10.0, 4.0);
  CCaptureParam second;
  SetUpParam(second, kParamTypeReal, 0.0, 10.0, 1.0);
  CCaptureParam other;
  SetUpParam(other, kParamTypeReal, 0.0, 10.0, 1.0);
  // Held by pointer so that the control can be destroyed in the middle of the test while its
  // parameters are still alive.
  auto control = std::make_unique<CParamTextControl>(&first);
  control->BeginCapture();
  control->Connect(&first);
  EXPECT_TRUE(first.IsCaptured()) << "connecting the same parameter keeps the gesture";
  control->Connect(&second);
  EXPECT_FALSE(first.IsCaptured());
  // A second gesture, now on the newly connected parameter, so that destruction has something to
  // end.
  control->BeginCapture();
  control.reset();
  EXPECT_FALSE(second.IsCaptured());

  // A gesture the control did not begin is left alone.
  other.BeginCapture();
  // The temporary control covers both exits at once: it connects away from a captured parameter
  // and is then destroyed at the end of the statement.
  CParamTextControl(&other).Connect(&second);
  {
    // Destroyed at the closing brace while still connected to the captured parameter, which must
    // stay captured.
    CParamTextControl bystander(&other);
  }
  EXPECT_TRUE(other.IsCaptured());
}

} // namespace
