/*
 * Drives the MIDI setup dialog of a plug-in parameter through real AppKit controls in headless
 * mode, and checks that the window and the setting behind it stay in step. Input goes in as native
 * clicks, key events or scripted menu choices, and results are read back from the setting, the
 * gesture log or the native control. Each test builds its dialog on the fixture's shared setting,
 * message, parameter info and bracket, and must call Create before looking up controls. The last
 * constructor argument selects the output layout when true and the input layout when false.
 */
#include "Corvel/Audio/Plugin/GUI/CGUIControlSetupDialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace CGUIControlSetupDialogTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;

// Only changes the pointer's type; nothing checks that the handle really is an Objective-C object.
id NativeOf(void* handle)
{
  return static_cast<id>(handle);
}

// Reads the text from the native field, not from the setting, so a test using it proves what the
// window shows. The box must not be null.
std::string FieldText(GUI::IWidget* box)
{
  Platform::AppKit::STextFieldInfo info;
  Platform::AppKit::GetTextFieldInfo(NativeOf(box->GetNativeHandle()), info);
  return info.mText;
}

// Only NSOnState counts as on, so a mixed state reads as false.
bool ButtonOn(GUI::IWidget* button)
{
  Platform::AppKit::SButtonInfo info;
  Platform::AppKit::GetButtonInfo(NativeOf(button->GetNativeHandle()), info);
  return info.mState == NSOnState;
}

// Goes through the control's own click handling, so the dialog reacts as it would to a user
// instead of having its setting changed directly.
void Click(GUI::IWidget* button)
{
  ObjCSend<void, id>(NativeOf(button->GetNativeHandle()), "performClick:", nullptr);
}

// Sends a full press to one window. The key up goes to the same window as the key down, so use
// this only for keys that leave the window open.
void Key(id window, char const* characters, unsigned short code = 0)
{
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, characters, code, 0);
  Platform::AppKit::PostKeyEvent(window, NSKeyUp, characters, code, 0);
}

// Index that ChooseItem picks. It must be set before the control that opens the menu is clicked,
// because the choice is made during that click.
int gChoice = 0;
void ChooseItem(id window, void*)
{
  Platform::AppKit::ChooseMenuItem(window, {gChoice});
}

// The editor's gesture bracket for MIDI setup edits.
class CBracket : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndEvent; }
  bool IsCaptured() const override { return mDepth > 0; }
  void BeginCapture() override
  {
    ++mDepth;
    mLog.push_back("begin");
  }
  void EndCapture() override
  {
    --mDepth;
    mLog.push_back("end");
  }
  // Goes up on begin and down on end, so nested gestures count as captured until the outermost one
  // ends.
  int mDepth = 0;
  // Keeps the order of the calls, which the depth alone can't show once it is back at zero.
  std::vector<std::string> mLog;
  // Handed out to satisfy the interface; BeginCapture and EndCapture don't raise them.
  Core::CEventProvider mBeginEvent, mEndEvent;
};

class ControlSetupDialogTest : public ::testing::Test
{
protected:
  ControlSetupDialogTest()
  {
    Platform::AppKit::SetHeadless(true);
    // Scripts are held outside the fixture, so they are cleared both here and in the destructor to
    // keep an unused one from reaching another test.
    Platform::AppKit::ClearModalScripts();
    mInfo.SetType(DataModel::Objects::kParamTypeReal);
    mInfo.SetName("B1 Gain");
    mInfo.SetMin(-24.0);
    mInfo.SetMax(12.0);
    // The setting starts with the parameter's full range, -24 to 12.
    mSetting.SetMin(-24.0);
    mSetting.SetMax(12.0);
  }
  ~ControlSetupDialogTest() override { Platform::AppKit::ClearModalScripts(); }

  // Types text into the named edit box of the dialog and ends the edit with Return.
  void Type(CGUIControlSetupDialog& dialog, char const* name, char const* text)
  {
    GUI::IWidget* box = dialog.GetNativeControl(name);
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next line.
    ASSERT_NE(box, nullptr) << name;
    id window = NativeOf(dialog.GetNativeHandle());
    ObjCSend<BOOL, id>(window, "makeFirstResponder:", NativeOf(box->GetNativeHandle()));
    // Selecting the old content makes the first typed character replace it. With "5" in the box,
    // typing "0" gives "0" and not a mix of both.
    ObjCSend<void, id>(NativeOf(box->GetNativeHandle()), "selectAll:", nullptr);
    for (char const* c = text; *c != '\0'; ++c)
    {
      char const key[2] = {*c, '\0'};
      Key(window, key);
    }
    Key(window, "\r", 36);
  }

  // These members outlive any dialog declared inside a test body, so the dialog can go on using
  // them until it is destroyed.
  FineEditTestSupport::SNativeParent mOwner;
  CMIDICCSetting mSetting;
  CMIDICCMessage mMessage;
  DataModel::Objects::CParamInfo mInfo;
  CBracket mBracket;
};

TEST_F(ControlSetupDialogTest, InputControlHasNineColumnsAndAcceptsChannelZero)
{
  CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, false);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  EXPECT_STREQ(dialog.GetTitle(), "\"B1 Gain\" - MIDI & Automation Setttings");
  std::vector<std::string> const columns{"Enable/MIDI", "Channel/(0-16)", "CC/(0-127)", "", "", "",
                                         "Control/Response", "Control/Min", "Control/Max"};
  EXPECT_EQ(dialog.GetHeaderColumns(), columns);
  EXPECT_EQ(dialog.GetNativeControl("automationEnabled"), nullptr);
  EXPECT_EQ(0, dialog.GetLog().GetMessagesCount()) << "every control was found";

  // Starting from 5 shows that the 0 comes from the typed text and isn't a value left from before.
  mSetting.SetChannel(5);
  Type(dialog, "channel", "0");
  EXPECT_EQ(0, mSetting.GetChannel());
  // Input lists read in code order.
  EXPECT_EQ(Platform::AppKit::GetPopUpButtonTitle(NativeOf(dialog.GetNativeControl("curve")->GetNativeHandle())),
            "Linear");
  dialog.Destroy();
}

TEST_F(ControlSetupDialogTest, OutputControlAddsAutomationAndReversesTheResponseList)
{
  CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, true);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  std::vector<std::string> const& columns = dialog.GetHeaderColumns();
  // The automation column makes ten instead of nine and moves the channel header from index 1 to
  // 2. ASSERT stops the test before the indexing below if the count is wrong.
  ASSERT_EQ(columns.size(), 10u);
  EXPECT_EQ(columns[0], "Enable/Autom.");
  EXPECT_EQ(columns[2], "Channel/(1-16)");
  ASSERT_NE(dialog.GetNativeControl("automationEnabled"), nullptr);

  auto* list = dynamic_cast<DataModel::GUIWidgets::CGUISysParamDropDownList*>(dialog.GetNativeControl("curve"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemsCount(), 13);
  // With 13 items the curves run from 0 to 12, so this checks the last entry, and the menu choice
  // below checks the first.
  mSetting.SetCurve(12);
  EXPECT_EQ(Platform::AppKit::GetPopUpButtonTitle(NativeOf(list->GetNativeHandle())), "Fast 5");
  gChoice = 0;
  // Pushed before the click, because the open menu takes its choice from the script.
  Platform::AppKit::PushModalScript(ChooseItem, nullptr);
  ObjCSend<void, id>(NativeOf(list->GetNativeHandle()), "performClick:", nullptr);
  EXPECT_EQ(0, mSetting.GetCurve());
  EXPECT_EQ(Platform::AppKit::GetPopUpButtonTitle(NativeOf(list->GetNativeHandle())), "Slow 5");

  mSetting.SetChannel(4);
  Type(dialog, "channel", "0");
  // Accepts any channel from 1 up, so the test doesn't fix which valid value replaces the rejected
  // 0.
  EXPECT_GE(mSetting.GetChannel(), 1) << "channel 0 is not an output channel";
  dialog.Destroy();
}

TEST_F(ControlSetupDialogTest, MinAndMaxShowTheUnitOnlyWhenThereIsOne)
{
  struct SCase
  {
    char const* mUnit;
    char const* mContent;
  };
  SCase const cases[] = {{"", "{text_value}"}, {"dB", "{text_value} {unit}"}};
  for (SCase const& c : cases)
  {
    // The unit is set before the dialog is constructed, and each case gets a new dialog. For "dB"
    // the expected content is the template itself, not the rendered text.
    mInfo.SetUnit(c.mUnit);
    CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, false);
    ASSERT_TRUE(dialog.Create(mOwner.Get()));
    for (char const* name : {"min", "max"})
    {
      auto* text = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextControl*>(dialog.GetLightControl(name));
      // Fails both when the control is missing and when it has another type, since the cast gives
      // null in either case.
      ASSERT_NE(text, nullptr) << name;
      EXPECT_STREQ(text->GetTextViewer().GetValueToText().GetContent(), c.mContent) << "unit '" << c.mUnit << "'";
      EXPECT_EQ(text->GetSize().mWidth, 70);
    }
    dialog.Destroy();
  }
}

TEST_F(ControlSetupDialogTest, GesturesAreBracketedAndTouchTheWindow)
{
  CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, false);
  // Counting starts before Create, so the single touch expected below also proves that opening the
  // window raises none.
  NativeWidgetTestSupport::CEventCounter touched(dialog.GetTouchedEvent());
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  Click(dialog.GetNativeControl("midiEnabled"));
  EXPECT_TRUE(mSetting.IsMidiEnabled());
  // Comparing the whole log checks the order and that one click makes exactly one pair.
  EXPECT_EQ(mBracket.mLog, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(touched.Get(), 1);
  dialog.Destroy();
}

TEST_F(ControlSetupDialogTest, EscapeClosesAndLearningStopsWithTheWindow)
{
  CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, false);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  Click(dialog.GetNativeControl("learn"));
  EXPECT_TRUE(dialog.GetLearner().IsEnabled());
  // While Learn is on, values arriving in the message are copied to the setting and from there to
  // the number field.
  mMessage.SetChannel(3);
  mMessage.SetControllerNumber(20);
  EXPECT_EQ(3, mSetting.GetChannel());
  EXPECT_EQ(20, mSetting.GetNumber());
  EXPECT_EQ(FieldText(dialog.GetNativeControl("number")), "20");

  // A window closed by the key down gets no key up.
  Platform::AppKit::PostKeyEvent(NativeOf(dialog.GetNativeHandle()), NSKeyDown, "\x1b", 53, 0);
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(dialog.GetLearner().IsEnabled());
  // 30 differs from the learnt 20, so a learner still listening would show up in the setting.
  mMessage.SetControllerNumber(30);
  EXPECT_EQ(20, mSetting.GetNumber()) << "no learning after the close";

  // The same object opens again with the learnt values and Learn off.
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  EXPECT_FALSE(ButtonOn(dialog.GetNativeControl("learn")));
  // The learnt values survive the close because they live in the setting, while the Learn state
  // belongs to the open window.
  EXPECT_EQ(FieldText(dialog.GetNativeControl("channel")), "3");
  EXPECT_EQ(FieldText(dialog.GetNativeControl("number")), "20");
  dialog.Destroy();
}

TEST_F(ControlSetupDialogTest, ChangesMadeElsewhereShowInTheOpenWindow)
{
  CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, false);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  // Set directly on the setting, without a click, so the controls can only change by following the
  // setting's own changes.
  mSetting.SetMidiEnabled(true);
  mSetting.SetNumber(42);
  EXPECT_TRUE(ButtonOn(dialog.GetNativeControl("midiEnabled")));
  EXPECT_EQ(FieldText(dialog.GetNativeControl("number")), "42");
  EXPECT_TRUE(mBracket.mLog.empty()) << "no gesture for changes made elsewhere";
  dialog.Destroy();
}

// The dialog leaves the inner scope while open and learning, with no Destroy call, so its
// destructor has to do the cleanup.
TEST_F(ControlSetupDialogTest, AnOpenWindowCanBeDeleted)
{
  {
    CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, true);
    ASSERT_TRUE(dialog.Create(mOwner.Get()));
    Click(dialog.GetNativeControl("learn"));
  }
  // These two calls would reach the deleted dialog if it were still listening to the message or
  // the setting. Getting through them matters as much as the final value.
  mMessage.SetControllerNumber(99);
  mSetting.SetNumber(7);
  EXPECT_EQ(7, mSetting.GetNumber());
}

} // namespace
} // namespace CGUIControlSetupDialogTestUnit
