/*
 * Checks native check box, drop-down list, text edit box and tooltip controls that show and edit a
 * parameter. Tests go in both directions: they set the parameter and look at the control, or they
 * send clicks, menu choices and key presses to the native view and look at the parameter. A log
 * attached to the parameter records begin, value and end, which shows whether an edit forms a
 * single gesture. The widgets are created inside a native parent before native input is sent to
 * them, and destroyed at the end of the test.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTooltip.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "DataModel/ParamTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace CGUISysParamControlsTestUnit {
namespace {

using namespace Corvel;
using Corvel::DataModel::GUIWidgets::CGUISysParamCheckBox;
using Corvel::DataModel::GUIWidgets::CGUISysParamDropDownList;
using Corvel::DataModel::GUIWidgets::CGUISysParamTextEditBox;
using Corvel::DataModel::GUIWidgets::CGUISysParamTooltip;
using Corvel::DataModel::Objects::CCaptureParam;
using CorvelTest::SetUpParam;
using FineEditTestSupport::SNativeParent;
using ParamLog = FineEditTestSupport::TCaptureLog<double>;

id NativeOf(GUI::IWidget& widget)
{
  return static_cast<id>(widget.GetNativeHandle());
}

// The menu script is a plain function and gets no context pointer here, so the wanted index
// travels through this global.
int gChoice = 0;
void ChooseItem(id window, void*)
{
  Platform::AppKit::ChooseMenuItem(window, {gChoice});
}

class SysParamControlsTest : public ::testing::Test
{
protected:
  // Scripts are cleared before and after a test, so one left unused cannot answer a menu opened by
  // the next test.
  void SetUp() override { Platform::AppKit::ClearModalScripts(); }
  void TearDown() override { Platform::AppKit::ClearModalScripts(); }

  // The user picks item index of list through its pop-up menu.
  void Choose(GUI::Widgets::CDropDownListWidgetBase& list, int index)
  {
    // The index and the script must be in place before the click, because the click opens a modal
    // menu and does not return until it closes.
    gChoice = index;
    Platform::AppKit::PushModalScript(ChooseItem, nullptr);
    ObjCSend<void, id>(NativeOf(list), "performClick:", nullptr);
  }

  SNativeParent mParent;
  CCaptureParam mParam;
};

TEST_F(SysParamControlsTest, CheckBoxIsCheckedAboveOneHalfOnly)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0);
  CGUISysParamCheckBox box(&mParam);
  ASSERT_TRUE(box.Create(mParent.Get()));
  struct SCase
  {
    double mValue;
    bool mChecked;
  };
  // 0.5 itself counts as unchecked. The order makes the state flip at 0.51 and again at 0.49, so a
  // box that missed an update would fail.
  SCase const cases[] = {{1.0, true}, {0.0, false}, {0.5, false}, {0.51, true}, {0.49, false}};
  for (SCase const& c : cases)
  {
    mParam.SetValue(c.mValue);
    EXPECT_EQ(c.mChecked, box.IsChecked()) << "value " << c.mValue;
  }
  box.Destroy();
}

TEST_F(SysParamControlsTest, BooleanCheckBoxFollowsTheParameterFromCreation)
{
  // The value is already 1 before the box exists, so the first check passes only if creation reads
  // the parameter without waiting for a change.
  SetUpParam(mParam, DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 1.0);
  CGUISysParamCheckBox box(&mParam);
  ASSERT_TRUE(box.Create(mParent.Get()));
  EXPECT_TRUE(box.IsChecked());
  mParam.SetValue(0.0);
  EXPECT_FALSE(box.IsChecked());
  box.Destroy();
}

TEST_F(SysParamControlsTest, ToggleIsOneGestureWritingTheCurrentPositionThenTheNewState)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.25);
  CGUISysParamCheckBox box(&mParam);
  ASSERT_TRUE(box.Create(mParent.Get()));
  ParamLog log(mParam);
  ObjCSend<void, id>(NativeOf(box), "performClick:", nullptr);
  // Writing the current position changes nothing, so the parameter reports only the change to 1.
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "value:1", "end"}));
  EXPECT_TRUE(box.IsChecked());
  log.mLog.clear();
  // The parameter is now at 1, above one half, so the second click goes to 0 and not back to the
  // initial 0.25.
  ObjCSend<void, id>(NativeOf(box), "performClick:", nullptr);
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "value:0", "end"}));
  EXPECT_FALSE(box.IsChecked());
  box.Destroy();
}

// Counts the positions written through a control's parameter, whatever their value.
class CWriteCounter : public CCaptureParam
{
public:
  // The value is recorded before it is passed on, so a write that leaves the parameter unchanged
  // is still counted, unlike in the log.
  void SetValue(double value) override
  {
    mWrites.push_back(value);
    CCaptureParam::SetValue(value);
  }
  std::vector<double> mWrites;
};

TEST_F(SysParamControlsTest, ToggleWritesTheCurrentPositionFirst)
{
  CWriteCounter param;
  SetUpParam(param, DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.25);
  // Drops whatever SetUpParam wrote, so the two entries expected below come from the click.
  param.mWrites.clear();
  CGUISysParamCheckBox box(&param);
  ASSERT_TRUE(box.Create(mParent.Get()));
  ObjCSend<void, id>(NativeOf(box), "performClick:", nullptr);
  ASSERT_EQ(param.mWrites.size(), 2u);
  EXPECT_DOUBLE_EQ(param.mWrites[0], 0.25);
  EXPECT_DOUBLE_EQ(param.mWrites[1], 1.0);
  box.Destroy();
}

// Only the title of the selected item can be read, so this selects the items one after another. It
// leaves the native selection on the last item.
std::vector<std::string> Items(id popUp)
{
  std::vector<std::string> items;
  const NSInteger count = ObjCSend<NSInteger>(popUp, "numberOfItems");
  for (NSInteger i = 0; i < count; ++i)
  {
    ObjCSend<void, NSInteger>(popUp, "selectItemAtIndex:", i);
    items.push_back(Platform::AppKit::GetPopUpButtonTitle(popUp));
  }
  return items;
}

TEST_F(SysParamControlsTest, AutomaticListOfAnIntegerParameterAndAChoiceInOneGesture)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeInteger, 0.0, 4.0, 1.0);
  mParam.GetParamInfo().SetUnit("st");
  CGUISysParamDropDownList list(&mParam, true);
  ASSERT_TRUE(list.Create(mParent.Get()));
  // An integer range of 0 to 4 has 5 values, and value 1 is the item at index 1.
  EXPECT_EQ(list.GetItemsCount(), 5);
  EXPECT_EQ(list.GetSelectedItem(), 1);
  // Item texts as the parameter's text shows each value (never "-0").
  EXPECT_EQ(Items(NativeOf(list)), (std::vector<std::string>{"0 st", "1 st", "2 st", "3 st", "4 st"}));
  // Brings the selection back from the last item, where Items left it, before the user's choice is
  // played.
  list.Update();

  ParamLog log(mParam);
  Choose(list, 3);
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "value:3", "end"}));
  // Positions run from 0 to 1, so item 3 of 5 lies at 3 / 4 = 0.75.
  EXPECT_DOUBLE_EQ(list.GetControl().GetPosition(), 0.75);
  EXPECT_EQ(list.GetSelectedItem(), 3);
  list.Destroy();
}

TEST_F(SysParamControlsTest, RebuildingAfterAFormatChangeWritesNothing)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeInteger, 0.0, 4.0, 2.0);
  CGUISysParamDropDownList list(&mParam, true);
  ASSERT_TRUE(list.Create(mParent.Get()));
  ParamLog log(mParam);
  list.GetTextViewer().GetValueToText().SetContent("[{text_value}]");
  EXPECT_EQ(Items(NativeOf(list)).front(), "[0]");
  // With 3 positions the items stand for 0, 2 and 4, so the unchanged value 2 moves from index 2
  // to index 1.
  list.GetControl().SetPositionsCount(3);
  EXPECT_EQ(list.GetItemsCount(), 3);
  list.RebuildItems();
  EXPECT_TRUE(log.mLog.empty());
  EXPECT_EQ(list.GetSelectedItem(), 1);
  list.Destroy();
}

TEST_F(SysParamControlsTest, ContinuousParameterGivesNoItemsAndAClickWritesNothing)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.3);
  CGUISysParamDropDownList list(&mParam, true);
  ASSERT_TRUE(list.Create(mParent.Get()));
  EXPECT_EQ(list.GetItemsCount(), 0);
  ParamLog log(mParam);
  // There is no item to pick in a menu, so the handler is called directly, as if item 0 had been
  // chosen.
  list.GetEventsHandler()->OnBeginChange();
  list.GetEventsHandler()->OnItemSelected(0);
  list.GetEventsHandler()->OnEndChange();
  EXPECT_EQ(log.Count("value:0"), 0);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 0.3);
  list.Destroy();
}

TEST_F(SysParamControlsTest, ListFilledByItsOwnerFollowsThePosition)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0);
  CGUISysParamDropDownList list(&mParam, false);
  ASSERT_TRUE(list.Create(mParent.Get()));
  EXPECT_EQ(list.GetItemsCount(), 0);
  for (int i = 0; i < 13; ++i)
    list.AddItem(("curve " + std::to_string(i)).c_str());
  list.RebuildItems();  // no effect without automatic items
  EXPECT_EQ(list.GetItemsCount(), 13);
  for (double value : {1.0, 0.0, 0.04, 0.05, 0.5, 0.62, 0.96})
  {
    mParam.SetValue(value);
    // 13 items span 12 steps, rounded to the nearest: 0.04 gives 0.98 and item 0, 0.05 gives 1.1
    // and item 1, 0.62 gives 7.94 and item 7.
    EXPECT_EQ(list.GetSelectedItem(), static_cast<int>(12 * value + 0.5)) << "value " << value;
  }
  Choose(list, 6);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 0.5);
  list.Destroy();
}

TEST_F(SysParamControlsTest, ParameterEditBoxWritesOnlyWhenTheEditEnds)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeReal, 0.0, 10.0, 2.0);
  CGUISysParamTextEditBox box(&mParam);
  EXPECT_FALSE(box.GetChangeOnType());
  ASSERT_TRUE(box.Create(mParent.Get()));
  Platform::AppKit::STextFieldInfo info;
  ASSERT_TRUE(Platform::AppKit::GetTextFieldInfo(NativeOf(box), info));
  EXPECT_EQ(info.mText, box.GetControl().GetValue());

  id window = mParent.mHost.mWindow;
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", NativeOf(box));
  // Selecting the old text first makes the typed keys replace it instead of adding to it.
  ObjCSend<void, id>(NativeOf(box), "selectAll:", nullptr);
  ParamLog log(mParam);
  for (char const* key : {"7", ".", "5"})
  {
    Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
    Platform::AppKit::PostKeyEvent(window, NSKeyUp, key, 0, 0);
  }
  EXPECT_EQ(log.Count("value:7.5"), 0);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 2.0);
  // Key code 36 is Return, which ends the edit; 7.5 is then written in one gesture.
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\r", 36, 0);
  Platform::AppKit::PostKeyEvent(window, NSKeyUp, "\r", 36, 0);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 7.5);
  EXPECT_EQ(log.Count("begin"), 1);
  EXPECT_EQ(log.Count("end"), 1);
  box.Destroy();
}

TEST_F(SysParamControlsTest, TooltipsShowTheParameterText)
{
  SetUpParam(mParam, DataModel::Objects::kParamTypeReal, -20.0, 20.0, -6.0);
  mParam.GetParamInfo().SetUnit("dB");
  CGUISysParamTooltip balloon(&mParam, true);
  CGUISysParamTooltip plain(&mParam, false);
  EXPECT_TRUE(balloon.IsBalloon());
  EXPECT_FALSE(plain.IsBalloon());
  // Only the leading characters are compared, so the number of decimals shown does not matter.
  EXPECT_EQ(std::string(balloon.GetText()->GetValue()).substr(0, 2), "-6");
  mParam.SetValue(3.0);
  EXPECT_EQ(std::string(plain.GetText()->GetValue()).substr(0, 1), "3");
  // The last three characters are the space and the unit.
  EXPECT_EQ(std::string(plain.GetText()->GetValue()).substr(std::string(plain.GetText()->GetValue()).size() - 3),
            " dB");
}

} // namespace
} // namespace CGUISysParamControlsTestUnit
