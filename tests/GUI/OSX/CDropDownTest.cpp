/*
 * Drives a drop-down list and a dialog built around one, both of which wait in modal loops. A
 * script is therefore queued before each call that blocks, and it makes the choice from inside the
 * loop. The list test checks the order of change events and the resulting selection; the dialog
 * tests check the return value together with the index written back.
 */
#include "Corvel/GUI/OSX/CDropDownDialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUI/OSX/NativeWidgetTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace CDropDownTestUnit {
namespace {

using namespace Corvel;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::SHostWindow;
using Corvel::GUI::Dialogs::CDropDownDialog;
using Corvel::GUI::Widgets::CDropDownList;
using Corvel::GUI::Widgets::CDropDownListWidgetBase;

// Acts as its own handler and logs the events as text, so their order and the chosen index can be
// compared in one step.
class CRecordingList : public CDropDownListWidgetBase, public GUI::IDropDownListEventsHandler
{
public:
  GUI::IDropDownListEventsHandler* GetEventsHandler() override { return this; }
  void OnBeginChange() override { mLog.push_back("begin"); }
  void OnItemSelected(int index) override { mLog.push_back("selected:" + std::to_string(index)); }
  void OnEndChange() override { mLog.push_back("end"); }
  std::vector<std::string> mLog;
};

void ChooseSecond(id window, void*)
{
  // Menu positions count from 0, so 1 picks the second entry, Beta.
  Platform::AppKit::ChooseMenuItem(window, {1});
}

TEST(CDropDownListTest, ItemsAndAChoice)
{
  SHostWindow host;
  CTestWidget parent;
  ASSERT_TRUE(parent.CreateNativeInView(host.mContent));
  CRecordingList list;
  // The refused item is not kept for later: after creation Alpha gets index 0 and the count
  // reaches 3, not 4.
  EXPECT_EQ(list.AddItem("early"), -1);  // no list yet
  ASSERT_TRUE(list.Create(static_cast<GUI::IWidget*>(&parent)));
  EXPECT_EQ(list.AddItem("Alpha"), 0);
  EXPECT_EQ(list.AddItem("Beta"), 1);
  EXPECT_EQ(list.AddItem("Gamma"), 2);
  EXPECT_EQ(list.GetItemsCount(), 3);
  EXPECT_EQ(list.GetSelectedItem(), -1);
  list.SelectItem(0);
  EXPECT_EQ(list.GetSelectedItem(), 0);

  // Must be queued before the click, which does not return until the menu has been answered.
  Platform::AppKit::PushModalScript(ChooseSecond, nullptr);
  id view = static_cast<id>(list.GetNativeHandle());
  ObjCSend<void, id>(view, "performClick:", nullptr);
  // Only the user's choice is logged; the earlier SelectItem(0) made from code left no entry.
  EXPECT_EQ(list.mLog, (std::vector<std::string>{"begin", "selected:1", "end"}));
  EXPECT_EQ(list.GetSelectedItem(), 1);
  EXPECT_EQ(Platform::AppKit::GetPopUpButtonTitle(view), "Beta");
  list.RemoveAllItems();
  EXPECT_EQ(list.GetItemsCount(), 0);
  list.Destroy();
  parent.Destroy();
}

// What a script does inside the dialog's modal loop.
struct SDialogScript
{
  CDropDownDialog* mDialog;
  int mSelect;        // index to select first, -1 for none
  char const* mPress; // "ok", "cancel" or "close"
};

// Runs inside ShowModal. The selection is made first because the button press ends the dialog. Any
// mPress other than "ok" or "cancel" closes the window instead.
void AnswerDialog(id window, void* context)
{
  SDialogScript* script = static_cast<SDialogScript*>(context);
  if (script->mSelect >= 0)
    script->mDialog->GetList().SelectItem(script->mSelect);
  if (std::string(script->mPress) == "ok")
    script->mDialog->GetOkButton().Click();
  else if (std::string(script->mPress) == "cancel")
    script->mDialog->GetCancelButton().Click();
  else
    ObjCSend<void, id>(window, "performClose:", nullptr);
}

class CDropDownDialogTest : public ::testing::Test
{
protected:
  CDropDownDialogTest()
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
  }
  // A script left over from a failed test would otherwise answer the next test's dialog.
  ~CDropDownDialogTest() override { Platform::AppKit::ClearModalScripts(); }

  // The script can live on the stack because ShowModal uses it before returning. index is set to
  // -7, which is neither an item nor the -1 for no selection, so a test that sees -1 knows the
  // dialog wrote it.
  bool Show(CDropDownDialog& dialog, int select, char const* press, int& index)
  {
    SDialogScript script{&dialog, select, press};
    Platform::AppKit::PushModalScript(AnswerDialog, &script);
    index = -7;
    return dialog.ShowModal(index);
  }
};

TEST_F(CDropDownDialogTest, OkAcceptsTheSelectedItem)
{
  CDropDownDialog dialog;
  dialog.SetMessage("Please select the plug-in to insert:");
  dialog.AddItem("One");
  dialog.AddItem("Two");
  dialog.AddItem("Three");
  int index = 0;
  EXPECT_TRUE(Show(dialog, 2, "ok", index));
  EXPECT_EQ(index, 2);
}

TEST_F(CDropDownDialogTest, CancelReturnsFalseButWritesTheSelection)
{
  CDropDownDialog dialog;
  dialog.AddItem("One");
  dialog.AddItem("Two");
  int index = 0;
  // The return value alone tells OK from Cancel, as the index is written either way.
  EXPECT_FALSE(Show(dialog, 1, "cancel", index));
  EXPECT_EQ(index, 1);
}

TEST_F(CDropDownDialogTest, WithoutItemsOkAnswersTrueAndMinusOne)
{
  CDropDownDialog dialog;
  int index = 0;
  EXPECT_TRUE(Show(dialog, -1, "ok", index));
  EXPECT_EQ(index, -1);
}

TEST_F(CDropDownDialogTest, ClosedByItsCloseBoxAfterAnAcceptedShowingIsNotAccepted)
{
  CDropDownDialog dialog;
  dialog.AddItem("One");
  int index = 0;
  EXPECT_TRUE(Show(dialog, 0, "ok", index));
  EXPECT_EQ(index, 0);
  // The same dialog is shown again with nothing selected by the script. Neither the earlier
  // acceptance nor the earlier index 0 may carry over, so the result is false and -1.
  EXPECT_FALSE(Show(dialog, -1, "close", index));
  EXPECT_EQ(index, -1);
}

} // namespace
} // namespace CDropDownTestUnit
