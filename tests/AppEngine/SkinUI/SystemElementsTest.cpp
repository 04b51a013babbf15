// The system widget elements loaded from CVML through the built-in element table: sizes, the check box's
// look, the default button inside and outside a window, the button's click as an edit gesture of the skin,
// and the not-found fallback of an unknown parameter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppEngine/CustomActionTestSupport.h"
#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysActionButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/GUI/CDefaultButtonManager.h"
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"

namespace SystemElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using DataModel::GUIWidgets::CGUISysActionButton;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;

// Counts how often an event fires. The click test hangs one on the skin's begin event and one on
// its end event, then compares the totals.
class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

class SystemElements : public ::testing::Test
{
protected:
  SystemElements()
  {
    // The "Count" type has to be known before the first Load, since every document that Load
    // builds declares an ACTION of that type under the id 'inc'.
    mSkin.Handler().GetModelFactory().RegisterCustomActionType("Count", new CCountActionFactory, 1);
  }

  // Puts content after a fixed set of objects: 'on' starts at 1, 'mode' at 1 and 'clicks' at 0,
  // with 'inc' acting on 'clicks'. Content may refer to these ids and should not declare them
  // again. A test that needs a bare root calls mSkin.Load itself.
  bool Load(std::string const& content)
  {
    return mSkin.Load("<SKIN><PARAM id='on' type='boolean' default='1'/>"
                      "<PARAM id='mode' type='enumeration' enum_values='a;b;c' min='0' max='2' default='1'/>"
                      "<PARAM id='clicks' min='0' max='100' default='0'/>"
                      "<ACTION type='Count' id='inc' param_id='clicks'/>" +
                      content + "</SKIN>");
  }

  // The first native widget of type T in view's tree.
  template <class T>
  static T* FindIn(id view)
  {
    // A dynamic_cast of a null pointer gives null, so a view without a widget simply falls through
    // to its subviews.
    if (T* const found = dynamic_cast<T*>(GUI::Private::OSXGetWidgetFromView(view)))
      return found;
    // The search goes depth first: one subview's whole branch is tried before the next subview.
    // With several widgets of type T, the earliest in that order is returned.
    for (id child : NSViewSubviews(view))
      if (T* const found = FindIn<T>(child))
        return found;
    return nullptr;
  }
  template <class T>
  T* Find()
  {
    // The tree is searched afresh on every call. Call it again after each Load instead of keeping
    // a pointer into the former skin.
    return FindIn<T>(ObjCSend<id>(mSkin.mWindow, "contentView"));
  }

  CRealElementsSkin mSkin;
};

TEST_F(SystemElements, SizesKeepTheNaturalSizeWhenAbsentAndBoundNegativesAtZero)
{
  struct SCase
  {
    char const* mName;
    char const* mElement;
    char const* mSize;
    int mWidth;
    int mHeight;
  };
  // An absent attribute leaves its axis at the natural size, and a negative one is raised to 0
  // without touching the other axis: width -5 on the 18 by 18 check box gives 0 by 18.
  SCase const cases[] = {
      {"check box, natural", "SYSTEM_PARAM_CHECKBOX param_id='on'", "", 18, 18},
      {"check box, width -5", "SYSTEM_PARAM_CHECKBOX param_id='on'", "width='-5'", 0, 18},
      {"check box, 40 by 30", "SYSTEM_PARAM_CHECKBOX param_id='on'", "width='40' height='30'", 40, 30},
      {"button, natural", "SYSTEM_ACTION_BUTTON action_id='inc'", "", 80, 25},
      {"button, height -1", "SYSTEM_ACTION_BUTTON action_id='inc'", "height='-1'", 80, 0},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(std::string("<") + c.mElement + " " + c.mSize + "/>")) << c.mName;
    // The first letter of the case name picks the widget type, so a check box case must have a
    // name starting with 'c'; any other letter looks for a button. Both casts are needed to give
    // the conditional one common type.
    GUI::CWidget* const widget = c.mName[0] == 'c' ? static_cast<GUI::CWidget*>(Find<CGUISysParamCheckBox>())
                                                   : static_cast<GUI::CWidget*>(Find<CGUISysActionButton>());
    ASSERT_NE(nullptr, widget) << c.mName;
    EXPECT_EQ(c.mWidth, widget->GetSize().GetWidth()) << c.mName;
    EXPECT_EQ(c.mHeight, widget->GetSize().GetHeight()) << c.mName;
  }
}

TEST_F(SystemElements, OnlyButtonStyleTrueGivesTheCheckBoxThePushButtonLook)
{
  struct SCase
  {
    char const* mValue;
    bool mPush;
  };
  // Only the word "true" switches the look. The box stays checked in all three cases, because 'on'
  // defaults to 1 and the look does not affect the value.
  for (SCase const& c : {SCase{"true", true}, SCase{"yes", false}, SCase{"", false}})
  {
    ASSERT_TRUE(Load(std::string("<SYSTEM_PARAM_CHECKBOX param_id='on' button_style='") + c.mValue + "'/>"));
    CGUISysParamCheckBox* const box = Find<CGUISysParamCheckBox>();
    ASSERT_NE(nullptr, box) << c.mValue;
    EXPECT_EQ(c.mPush, box->GetPushButtonLook()) << c.mValue;
    EXPECT_TRUE(box->IsChecked()) << c.mValue;
  }
}

TEST_F(SystemElements, ControlsFollowTheirParameterAndAnUnknownIdShowsTheNotFoundParameter)
{
  ASSERT_TRUE(Load("<SYSTEM_PARAM_CHECKBOX param_id='on'/><SYSTEM_PARAM_DROPDOWN_LIST param_id='mode'/>"));
  CGUISysParamCheckBox* const box = Find<CGUISysParamCheckBox>();
  CGUISysParamDropDownList* const list = Find<CGUISysParamDropDownList>();
  ASSERT_NE(nullptr, box);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(mSkin.Find<DataModel::Objects::ICaptureParam>("on"), box->GetControl().GetParam());
  EXPECT_EQ(mSkin.Find<DataModel::Objects::ICaptureParam>("mode"), list->GetControl().GetParam());
  // 'mode' starts at 1 and its values 'a;b;c' count from the minimum 0, so the second one, 'b', is
  // shown.
  EXPECT_EQ('b', list->GetTextViewer().GetValue()[0]);
  EXPECT_TRUE(mSkin.Errors().empty());

  // This root declares no parameter at all, so 'nothing' cannot be resolved. Both widgets are
  // still built, and the failure is checked through the log below.
  mSkin.Load("<SKIN><SYSTEM_PARAM_CHECKBOX param_id='nothing'/>"
             "<SYSTEM_PARAM_DROPDOWN_LIST param_id='nothing'/></SKIN>");
  ASSERT_NE(nullptr, Find<CGUISysParamCheckBox>());
  // Addresses are compared: the control holds the model's own not-found object, not null and not a
  // copy.
  EXPECT_EQ(&mSkin.Model().GetNotFoundParam(), Find<CGUISysParamCheckBox>()->GetControl().GetParam());
  EXPECT_EQ(&mSkin.Model().GetNotFoundParam(), Find<CGUISysParamDropDownList>()->GetControl().GetParam());
  EXPECT_TRUE(mSkin.Logged(0, "nothing: Unknown identifier (object does not exist)."));
}

TEST_F(SystemElements, AReleasedSkinRebuildsNoDropDownList)
{
  ASSERT_TRUE(Load("<PARAM id='long' type='integer' min='0' max='499'/><SYSTEM_PARAM_DROPDOWN_LIST param_id='long'/>"));
  CGUISysParamDropDownList* const list = Find<CGUISysParamDropDownList>();
  ASSERT_NE(nullptr, list);
  // Both ends of the range count: 0 to 499 gives 500 items.
  ASSERT_EQ(500, list->GetItemsCount());
  // The menu and its first item are retained so that they outlive the unload. This also keeps the
  // item's address from being reused, which would make the pointer comparison below meaningless.
  id const menu = objc_retain(ObjCSend<id>(static_cast<id>(list->GetNativeHandle()), "menu"));
  id const first = objc_retain(ObjCSend<id, NSInteger>(menu, "itemAtIndex:", 0));
  mSkin.mHost.mSkin.Unload();
  id const firstAfter = ObjCSend<id, NSInteger>(menu, "itemAtIndex:", 0);
  EXPECT_EQ(first, firstAfter) << "the list was rebuilt while released";
  objc_release(first);
  objc_release(menu);

  // A model paused and resumed rebuilds a changed list once, when it resumes.
  ASSERT_TRUE(Load("<PARAM id='long' type='integer' min='0' max='499'/><SYSTEM_PARAM_DROPDOWN_LIST param_id='long'/>"));
  CGUISysParamDropDownList* const again = Find<CGUISysParamDropDownList>();
  ASSERT_NE(nullptr, again);
  mSkin.Model().Enable(false);
  again->RebuildItems();
  EXPECT_EQ(500, again->GetItemsCount());
  // Read after the rebuild request and before the resume, so a different first item later can only
  // come from Enable(true). Retaining it keeps a new item from landing on the same address.
  id const kept = objc_retain(ObjCSend<id, NSInteger>(
      ObjCSend<id>(static_cast<id>(again->GetNativeHandle()), "menu"), "itemAtIndex:", 0));
  mSkin.Model().Enable(true);
  id const rebuilt = ObjCSend<id, NSInteger>(ObjCSend<id>(static_cast<id>(again->GetNativeHandle()), "menu"),
                                             "itemAtIndex:", 0);
  EXPECT_NE(kept, rebuilt);
  objc_release(kept);
  EXPECT_EQ(500, again->GetItemsCount());
}

TEST_F(SystemElements, ADefaultButtonOutsideAWindowIsItsOwnDefault)
{
  ASSERT_TRUE(Load("<SYSTEM_ACTION_BUTTON action_id='inc' default_button='true'/>"));
  CGUISysActionButton* const button = Find<CGUISysActionButton>();
  ASSERT_NE(nullptr, button);
  // No WINDOW encloses the button here, so the button reports the default state from its own
  // attribute.
  EXPECT_TRUE(button->IsDefault());

  ASSERT_TRUE(Load("<SYSTEM_ACTION_BUTTON action_id='inc' default_button='yes'/>"));
  ASSERT_NE(nullptr, Find<CGUISysActionButton>());
  EXPECT_FALSE(Find<CGUISysActionButton>()->IsDefault());
}

TEST_F(SystemElements, InsideAWindowItsManagerMakesTheButtonTheDefault)
{
  ASSERT_TRUE(Load("<WINDOW id='w'><SYSTEM_ACTION_BUTTON action_id='inc'/>"
                   "<SYSTEM_ACTION_BUTTON action='inc' default_button='true'/></WINDOW>"));
  GUI::IWindow* window = nullptr;
  // Each failed cast stores null again, so window is null after the loop unless a child really is
  // a window.
  for (GUI::IChildCreate* child : mSkin.mHost.mSkin.GetChildObjects())
    if ((window = dynamic_cast<GUI::IWindow*>(child)) != nullptr)
      break;
  ASSERT_NE(nullptr, window);
  // The manager is asked first and the button second; both must agree on the default.
  GUI::IButton* const chosen = window->GetDefaultButtonManager().GetDefaultButton();
  ASSERT_NE(nullptr, chosen);
  CGUISysActionButton* const button = dynamic_cast<CGUISysActionButton*>(chosen);
  ASSERT_NE(nullptr, button);
  EXPECT_TRUE(button->IsDefault());
}

TEST_F(SystemElements, AClickRunsTheActionAsOneEditGestureOfTheSkin)
{
  ASSERT_TRUE(Load("<SYSTEM_ACTION_BUTTON action_id='inc'/>"));
  CGUISysActionButton* const button = Find<CGUISysActionButton>();
  ASSERT_NE(nullptr, button);
  CCounter begins, ends;
  mSkin.mHost.mSkin.GetBeginCaptureEvent().AddListener(&begins);
  mSkin.mHost.mSkin.GetEndCaptureEvent().AddListener(&ends);
  button->Click();
  // The counters are locals, so they are taken off the events before they go out of scope.
  mSkin.mHost.mSkin.GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
  mSkin.mHost.mSkin.GetEndCaptureEvent().RemoveAllListenersOf(&ends);
  EXPECT_EQ(1, begins.mCount);
  EXPECT_EQ(1, ends.mCount);
  EXPECT_FALSE(mSkin.mHost.mSkin.IsCaptured());
  // 'clicks' starts at 0, so a single run of 'inc' leaves 1.
  EXPECT_DOUBLE_EQ(1.0, mSkin.Find<DataModel::Objects::ICaptureParam>("clicks")->GetValue());
}

} // namespace
} // namespace SystemElementsTestUnit
