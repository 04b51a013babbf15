/*
 * Runs string viewers, an edit box, a tooltip and a fine edit dialog on one captured string, with
 * a native window as parent. A click on an editable viewer opens the dialog, which keeps the
 * string captured until it closes, and posted key events travel through the native window to the
 * string and on to the widgets bound to it. A log on the string records the begin, the values and
 * the end of a gesture in order. Hosted viewers are detached with SetHost(nullptr, nullptr) before
 * they are destroyed.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIStringEditableViewer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Controls/CStringViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIStringViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringEditBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringTooltip.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CGUIStringWidgetsTestUnit {
namespace {

using namespace Corvel;
using Corvel::DataModel::Controls::CStringViewer;
using Corvel::DataModel::GUIWidgets::CGUIStringEditableViewer;
using Corvel::DataModel::GUIWidgets::CGUIStringViewer;
using Corvel::DataModel::GUIWidgets::CGUISysStringEditBox;
using Corvel::DataModel::GUIWidgets::CGUISysStringFineEditDialog;
using Corvel::DataModel::GUIWidgets::CGUISysStringTooltip;
using Corvel::DataModel::Objects::CCaptureString;
using LightWidgetTestSupport::CFixedMouseEvent;
using LightWidgetTestSupport::CTestInputManager;
using StringLog = FineEditTestSupport::TCaptureLog<char const*>;

// The window reports its content's corner, converted back from the screen's flipped axis: a pixel apart.
void ExpectNearPoint(Core::C2DPoint const& expected, Core::C2DPoint const& actual)
{
  EXPECT_NEAR(expected.mX, actual.mX, 1);
  EXPECT_NEAR(expected.mY, actual.mY, 1);
}

// Reads the text from the native field itself, so it shows what is on screen. The box must have
// been created, because its native handle is used.
std::string FieldText(GUI::IWidget& box)
{
  Platform::AppKit::STextFieldInfo info;
  Platform::AppKit::GetTextFieldInfo(static_cast<id>(box.GetNativeHandle()), info);
  return info.mText;
}

class StringWidgetsTest : public ::testing::Test
{
protected:
  StringWidgetsTest()
  {
    mString.GetStringInfo().SetName("name");
    // The default differs from the current value, so a reset to it can be recognised in the log.
    mString.GetStringInfo().SetDefaultValue("Untitled");
    mString.SetValue("Lead");
  }

  // Declared first and so destroyed last: the parent window outlives the string and the viewers of
  // derived fixtures.
  FineEditTestSupport::SNativeParent mParent;
  CTestInputManager mInput;
  CCaptureString mString;
};

// An editable viewer hosted in the native parent.
class EditableViewerTest : public StringWidgetsTest
{
protected:
  EditableViewerTest() : mViewer(&mString, true)
  {
    mViewer.SetPosition(Core::C2DPoint(10, 20));
    mViewer.SetHost(&mParent.mParent, &mInput);
  }
  // Runs while the parent window and the input manager still exist, as the base class members are
  // destroyed only after this.
  ~EditableViewerTest() override { mViewer.SetHost(nullptr, nullptr); }

  CGUIStringEditableViewer mViewer;
};

TEST_F(EditableViewerTest, TwoQuickClicksOpenOneDialog)
{
  CFixedMouseEvent click(Core::C2DPoint(3, 4), false, false, false);
  EXPECT_EQ(mViewer.GetMouseEvents().GetDialog(), nullptr);
  mViewer.GetMouseTarget()->OnLeftClick(click);
  CGUISysStringFineEditDialog* dialog = mViewer.GetMouseEvents().GetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsCreated());
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_STREQ(dialog->GetTitle(), "name");
  ExpectNearPoint(mViewer.ClientToScreen(Core::C2DPoint(3, 4)), dialog->GetPosition());
  EXPECT_TRUE(mString.IsCaptured());
  // The second click of a quick pair arrives as a double click. It must keep the dialog that the
  // first one opened, so the pointer stays the same.
  mViewer.GetMouseTarget()->OnLeftDoubleClick(click);
  EXPECT_EQ(mViewer.GetMouseEvents().GetDialog(), dialog);
  EXPECT_TRUE(dialog->IsCreated());
}

TEST_F(EditableViewerTest, ALaterClickReplacesTheDialogAtTheNewPoint)
{
  mViewer.GetMouseTarget()->OnLeftClick(CFixedMouseEvent(Core::C2DPoint(1, 1), false, false, false));
  ASSERT_NE(mViewer.GetMouseEvents().GetDialog(), nullptr);
  // The position is copied now, because the second click replaces this dialog and a pointer to it
  // could no longer be used.
  const Core::C2DPoint first = mViewer.GetMouseEvents().GetDialog()->GetPosition();
  // The log starts after the first click, so the first dialog's own begin is not in it.
  StringLog log(mString);
  mViewer.GetMouseTarget()->OnLeftClick(CFixedMouseEvent(Core::C2DPoint(30, 2), false, false, false));
  CGUISysStringFineEditDialog* dialog = mViewer.GetMouseEvents().GetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsCreated());
  // The difference of two positions cancels the conversion offset, so the comparison can be exact:
  // 30 - 1 = 29 and 2 - 1 = 1.
  EXPECT_EQ(dialog->GetPosition().mX - first.mX, 29);
  EXPECT_EQ(dialog->GetPosition().mY - first.mY, 1);
  // The old dialog ended its gesture, the new one began its own.
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"end", "begin"}));
}

TEST_F(EditableViewerTest, TypingInTheOpenedDialogWritesTheString)
{
  mViewer.GetMouseTarget()->OnLeftClick(CFixedMouseEvent(Core::C2DPoint(1, 1), false, false, false));
  CGUISysStringFineEditDialog* dialog = mViewer.GetMouseEvents().GetDialog();
  ASSERT_NE(dialog, nullptr);
  id window = static_cast<id>(dialog->GetNativeHandle());
  // The first key replaces the old text "Lead", so the result is "Bass" and not "LeadBass".
  for (char const* key : {"B", "a", "s", "s"})
  {
    Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
    Platform::AppKit::PostKeyEvent(window, NSKeyUp, key, 0, 0);
  }
  // The string and the viewer already hold the text before Return is pressed, so typing alone
  // writes it.
  EXPECT_STREQ(mString.GetValue(), "Bass");
  EXPECT_STREQ(mViewer.GetControl().GetValue(), "Bass");
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, "\r", 36, 0);
  Platform::AppKit::PostKeyEvent(window, NSKeyUp, "\r", 36, 0);
  // Return destroys the native window but not the dialog object, which can still be asked for its
  // state.
  EXPECT_FALSE(dialog->IsCreated());
  EXPECT_FALSE(mString.IsCaptured());
}

TEST_F(EditableViewerTest, RightPressResetsToTheDefaultInOneGestureAndOpensNothing)
{
  StringLog log(mString);
  mViewer.GetMouseTarget()->OnRightButtonDown(CFixedMouseEvent(Core::C2DPoint(1, 1), false, true, false));
  // The new value lies between one begin and one end, so the reset counts as a single gesture.
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "value:Untitled", "end"}));
  EXPECT_EQ(mViewer.GetMouseEvents().GetDialog(), nullptr);
}

TEST_F(StringWidgetsTest, ViewerDestroyedWithItsDialogOpen)
{
  {
    CGUIStringEditableViewer viewer(&mString, false);
    viewer.SetHost(&mParent.mParent, &mInput);
    viewer.GetMouseTarget()->OnLeftClick(CFixedMouseEvent(Core::C2DPoint(1, 1), false, false, false));
    ASSERT_NE(viewer.GetMouseEvents().GetDialog(), nullptr);
    viewer.SetHost(nullptr, nullptr);
  }
  // Destroying the viewer must also end the gesture of its open dialog, or the string would stay
  // captured with nobody left to release it.
  EXPECT_FALSE(mString.IsCaptured());
}

TEST_F(StringWidgetsTest, OpenerDeletedBeforeTheDialogsPostedCloseRuns)
{
  // A second window is needed to take the key status away from the dialog.
  id other = NSWindowNew(NSClass("NSWindow"), NSMakeRect(300, 0, 100, 100), NSTitledWindowMask);
  {
    CGUIStringEditableViewer viewer(&mString, false);
    viewer.SetHost(&mParent.mParent, &mInput);
    viewer.GetMouseTarget()->OnLeftClick(CFixedMouseEvent(Core::C2DPoint(1, 1), false, false, false));
    ASSERT_NE(viewer.GetMouseEvents().GetDialog(), nullptr);
    ObjCSend(other, "makeKeyWindow");  // the dialog posts its close
    // The close is only posted at this point, so the dialog still exists when its opener is
    // destroyed below.
    EXPECT_TRUE(viewer.GetMouseEvents().GetDialog()->IsCreated());
    viewer.SetHost(nullptr, nullptr);
  }
  // Runs the pending close after the viewer and its dialog are gone. It must not reach the deleted
  // objects.
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_FALSE(mString.IsCaptured());
  objc_release(other);
}

TEST_F(StringWidgetsTest, StringEditBoxWritesAtEveryKeystroke)
{
  CGUISysStringEditBox box(&mString);
  EXPECT_TRUE(box.GetChangeOnType());
  ASSERT_TRUE(box.Create(mParent.Get()));
  EXPECT_EQ(FieldText(box), "Lead");
  id window = mParent.mHost.mWindow;
  // Key events posted to the window go to its first responder, so the field needs the focus before
  // any typing.
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", static_cast<id>(box.GetNativeHandle()));
  StringLog log(mString);
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, "!", 0, 0);
  // The typed character is appended to "Lead" and written at the key press, with no Return and no
  // loss of focus.
  EXPECT_STREQ(mString.GetValue(), "Lead!");
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, "?", 0, 0);
  EXPECT_STREQ(mString.GetValue(), "Lead!?");
  // One keystroke writes its value once and does not repeat it.
  EXPECT_EQ(log.Count("value:Lead!"), 1);
  box.Destroy();
}

TEST_F(StringWidgetsTest, AChangeFromElsewhereReachesEveryWidget)
{
  CGUIStringViewer viewer(&mString, true);
  CGUIStringEditableViewer editable(&mString, true);
  CGUISysStringTooltip tooltip(&mString, true);
  CGUISysStringEditBox box(&mString);
  // The box needs its native field before the change, since the field's text is checked below. The
  // other widgets follow the string without a host.
  ASSERT_TRUE(box.Create(mParent.Get()));
  EXPECT_TRUE(tooltip.IsBalloon());
  mString.SetValue("Pad");
  EXPECT_STREQ(viewer.GetViewer().GetValue(), "Pad");
  EXPECT_STREQ(editable.GetControl().GetValue(), "Pad");
  EXPECT_STREQ(tooltip.GetText()->GetValue(), "Pad");
  EXPECT_EQ(FieldText(box), "Pad");
  box.Destroy();
}

TEST(StringViewer, ConnectMovesToAnotherString)
{
  CCaptureString placeholder, real;
  placeholder.SetValue("?");
  real.SetValue("Bass");
  CStringViewer viewer(&placeholder);
  EXPECT_STREQ(viewer.GetValue(), "?");
  NativeWidgetTestSupport::CEventCounter changes(viewer.GetValueChangedEvent());
  Core::TIConnect<DataModel::Objects::IConstCaptureString>& connect = viewer;
  connect.Connect(&real);
  EXPECT_STREQ(viewer.GetValue(), "Bass");
  // Connecting to a string with another value raises one change, so listeners need no separate
  // notice of the new source.
  EXPECT_EQ(changes.Get(), 1);
  placeholder.SetValue("ignored");
  // The viewer has stopped listening to the first string, so a change there is neither counted nor
  // shown.
  EXPECT_EQ(changes.Get(), 1);
  connect.Connect(nullptr);
  // Connecting to null keeps the last text and does not clear it.
  EXPECT_STREQ(viewer.GetValue(), "Bass");
}

} // namespace
} // namespace CGUIStringWidgetsTestUnit
