/*
 * Drives the parameter and string fine edit dialogs through native windows and posted key events.
 * Creating a dialog starts a capture gesture on the edited object, and closing it by Return,
 * Escape or a click into another window must end that gesture once. The parameter dialog writes
 * its value on Return, the string dialog on each keystroke. A close can be posted to the run loop,
 * so tests call RunQueuedCommands before they check that the dialog is gone.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "DataModel/ParamTestSupport.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CGUIFineEditDialogsTestUnit {
namespace {

using namespace Corvel;
using Corvel::DataModel::Controls::CParamControl;
using Corvel::DataModel::GUIWidgets::CGUISysParamFineEditDialog;
using Corvel::DataModel::GUIWidgets::CGUISysStringFineEditDialog;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureString;
using CorvelTest::SetUpParam;
using ParamLog = FineEditTestSupport::TCaptureLog<double>;
using StringLog = FineEditTestSupport::TCaptureLog<char const*>;

id NativeOf(void* handle)
{
  return static_cast<id>(handle);
}

// Reads the text from the native field, not from the control behind it, so that tests can compare
// the two.
std::string FieldText(GUI::IWidget& box)
{
  Platform::AppKit::STextFieldInfo info;
  Platform::AppKit::GetTextFieldInfo(NativeOf(box.GetNativeHandle()), info);
  return info.mText;
}

void Key(GUI::CWindow& window, char const* characters, unsigned short code = 0)
{
  // Fetched before the key down, because that event may close the window.
  id native = NativeOf(window.GetNativeHandle());
  Platform::AppKit::PostKeyEvent(native, NSKeyDown, characters, code, 0);
  // A window closed by the key down gets no key up.
  if (window.IsCreated())
    Platform::AppKit::PostKeyEvent(native, NSKeyUp, characters, code, 0);
}

// Runs one pass of the run loop, which is where a posted close takes effect.
void RunQueuedCommands()
{
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
}

// An owner window for the dialogs, and another window the user can click into.
class FineEditDialogsTest : public ::testing::Test
{
protected:
  FineEditDialogsTest()
  {
    // Set before the first native window is created in the body.
    Platform::AppKit::SetHeadless(true);
    mOther = NSWindowNew(NSClass("NSWindow"), NSMakeRect(300, 0, 100, 100), NSTitledWindowMask);
    SetUpParam(mParam, DataModel::Objects::kParamTypeReal, 0.0, 10.0, 2.5);
    mParam.GetParamInfo().SetName("Gain");
    mString.GetStringInfo().SetName("name");
    mString.SetValue("Lead");
  }
  // The fixture holds the reference to the window it created and gives it up here.
  ~FineEditDialogsTest() override { objc_release(mOther); }

  void ClickIntoTheOtherWindow() { ObjCSend(mOther, "makeKeyWindow"); }

  FineEditTestSupport::SNativeParent mOwner;
  id mOther;
  CCaptureParam mParam;
  CCaptureString mString;
};

TEST_F(FineEditDialogsTest, ParamDialogIsAToolPanelTitledWithTheNameAndAnEditBoxOf110)
{
  CParamControl control(&mParam);
  CGUISysParamFineEditDialog dialog(&control);
  EXPECT_EQ(dialog.GetEditBox().GetSize().mWidth, 110);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  id window = NativeOf(dialog.GetNativeHandle());
  EXPECT_EQ(ObjCSend<NSWindowStyleMask>(window, "styleMask"), static_cast<NSWindowStyleMask>(17));
  EXPECT_STREQ(dialog.GetTitle(), "Gain");
  EXPECT_EQ(dialog.GetEditBox().GetSize().mWidth, 110);
  // The native text must match the control's value. The "?" branch makes the comparison fail if
  // the outer control is no longer bound to mParam.
  EXPECT_EQ(FieldText(dialog.GetEditBox()), control.GetParam() == &mParam ? dialog.GetEditBox().GetControl().GetValue()
                                                                          : std::string("?"));
  EXPECT_TRUE(dialog.HasFocus());
  EXPECT_TRUE(dialog.GetEditBox().HasFocus());
  // The capture starts with Create, before any key, so the whole life of the dialog counts as one
  // gesture.
  EXPECT_TRUE(mParam.IsCaptured());
}

TEST_F(FineEditDialogsTest, ReturnAtOnceWritesTheUnchangedTextAndClosesInOneGesture)
{
  CParamControl control(&mParam);
  CGUISysParamFineEditDialog dialog(&control);
  ParamLog log(mParam);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  Key(dialog, "\r", 36);
  RunQueuedCommands();
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_EQ(log.Count("begin"), 1);
  EXPECT_EQ(log.Count("end"), 1);
  // The log may hold value entries between the two, as Return writes the unchanged text. Begin and
  // end have to enclose them, with the value still 2.5.
  EXPECT_EQ(log.mLog.front(), "begin");
  EXPECT_EQ(log.mLog.back(), "end");
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 2.5);
  EXPECT_FALSE(mParam.IsCaptured());
}

TEST_F(FineEditDialogsTest, TypedValueIsWrittenOnReturn)
{
  CParamControl control(&mParam);
  CGUISysParamFineEditDialog dialog(&control);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  // The dialog opens showing the value 2.5, and a single key gives exactly 7 in the end. The typed
  // character therefore has to replace the initial text, not extend it.
  Key(dialog, "7");
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 2.5) << "nothing is written while typing";
  Key(dialog, "\r", 36);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 7.0);
  // No queue pass is needed here: after Return the dialog is already closed when Key comes back.
  EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(FineEditDialogsTest, AnotherKeyWindowClosesTheDialogAndEndsTheGesture)
{
  CParamControl control(&mParam);
  CGUISysParamFineEditDialog dialog(&control);
  ParamLog log(mParam);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  ClickIntoTheOtherWindow();
  RunQueuedCommands();
  EXPECT_FALSE(dialog.IsCreated());
  // Comparing the whole log also proves that losing the key window writes no value.
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(FineEditDialogsTest, EscapeClosesAndEndsTheGesture)
{
  CParamControl control(&mParam);
  CGUISysParamFineEditDialog dialog(&control);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  Key(dialog, "\x1b", 53);
  RunQueuedCommands();
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(mParam.IsCaptured());
}

TEST_F(FineEditDialogsTest, RebindingTheControlMakesTheDialogEditTheNewParameter)
{
  // Declared before the control and the dialog, so it is destroyed after both of them.
  CCaptureParam other;
  SetUpParam(other, DataModel::Objects::kParamTypeReal, 0.0, 10.0, 8.0);
  CParamControl control(&mParam);
  CGUISysParamFineEditDialog dialog(&control);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  const std::string before = FieldText(dialog.GetEditBox());
  control.Connect(&other);
  // Connecting the outer control has to carry over to the control inside the edit box, and the
  // field must show the new parameter's text at once.
  EXPECT_EQ(dialog.GetEditBox().GetControl().GetParam(), &other);
  EXPECT_NE(FieldText(dialog.GetEditBox()), before);
  EXPECT_EQ(FieldText(dialog.GetEditBox()), dialog.GetEditBox().GetControl().GetValue());
  // Makes the next key replace the text shown for the new parameter. Without a selection the 3
  // could be inserted into the existing text.
  dialog.GetEditBox().SelectAll();
  Key(dialog, "3");
  Key(dialog, "\r", 36);
  // Return must write to the parameter bound last; the first one keeps its 2.5.
  EXPECT_DOUBLE_EQ(other.GetValue(), 3.0);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 2.5);
}

TEST_F(FineEditDialogsTest, StringDialogWritesEveryKeystrokeAndEscapeKeepsTheText)
{
  CGUISysStringFineEditDialog dialog(&mString);
  StringLog log(mString);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  EXPECT_STREQ(dialog.GetTitle(), "name");
  EXPECT_EQ(ObjCSend<NSWindowStyleMask>(NativeOf(dialog.GetNativeHandle()), "styleMask"),
            static_cast<NSWindowStyleMask>(17));
  EXPECT_EQ(FieldText(dialog.GetEditBox()), "Lead");
  Key(dialog, "B");
  Key(dialog, "a");
  // B replaces the initial text and a extends it, and the string follows without Return. Since
  // each key has already been written, Escape has nothing left to discard and the string stays
  // "Ba".
  EXPECT_STREQ(mString.GetValue(), "Ba");
  Key(dialog, "\x1b", 53);
  RunQueuedCommands();
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_STREQ(mString.GetValue(), "Ba");
  EXPECT_EQ(log.Count("value:B"), 1);
  EXPECT_EQ(log.Count("value:Ba"), 1);
  // Both writes belong to one gesture: a single begin and end, not a pair per keystroke.
  EXPECT_EQ(log.Count("begin"), 1);
  EXPECT_EQ(log.Count("end"), 1);
  EXPECT_EQ(log.mLog.back(), "end");
}

TEST_F(FineEditDialogsTest, StringDialogEditWidth)
{
  CGUISysStringFineEditDialog dialog(&mString);
  EXPECT_EQ(dialog.GetEditBox().GetSize().mWidth, 110);
  dialog.SetEditWidth(120);
  EXPECT_EQ(dialog.GetEditBox().GetSize().mWidth, 120);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  // A width set before Create must survive the creation of the native window.
  EXPECT_EQ(dialog.GetEditBox().GetSize().mWidth, 120);
}

TEST_F(FineEditDialogsTest, StringDialogClosesWhenAnotherWindowBecomesKey)
{
  CGUISysStringFineEditDialog dialog(&mString);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  // Checked before the click, so that the released capture below is a real change and not the
  // initial state.
  EXPECT_TRUE(mString.IsCaptured());
  ClickIntoTheOtherWindow();
  RunQueuedCommands();
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(mString.IsCaptured());
}

TEST_F(FineEditDialogsTest, DialogDeletedBeforeItsPostedCloseRunsIsNotTouched)
{
  // Both dialog kinds run the same sequence. The control is declared before the dialog, so it
  // outlives the parameter dialog that uses it.
  for (bool stringDialog : {false, true})
  {
    CParamControl control(&mParam);
    std::unique_ptr<GUI::CWindow> dialog;
    if (stringDialog)
      dialog.reset(new CGUISysStringFineEditDialog(&mString));
    else
      dialog.reset(new CGUISysParamFineEditDialog(&control));
    ASSERT_TRUE(dialog->Create(mOwner.Get()));
    ClickIntoTheOtherWindow();
    EXPECT_TRUE(dialog->IsCreated()) << "the close is posted, not run in the notification";
    // The opener deletes its dialog (a new opening, a skin reload) before the queue runs.
    dialog.reset();
    // The close posted by the click is still queued when its dialog is deleted. If it reached for
    // the dialog now, it would use freed memory. With the close no longer able to end the gesture,
    // deletion itself has to release the capture.
    RunQueuedCommands();
    EXPECT_FALSE(mParam.IsCaptured());
    EXPECT_FALSE(mString.IsCaptured());
  }
}

} // namespace
} // namespace CGUIFineEditDialogsTestUnit
