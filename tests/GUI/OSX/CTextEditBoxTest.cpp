/*
 * Sends key events to a native text field and checks that the text value held by the box follows.
 * An edit opens a capture, sets the value on each key or once at the end, and closes the capture.
 * CCaptureLog writes these notifications down in order, with the value at that moment. The fixture
 * sets the held value before it creates the field, so a test begins with the text "start".
 */
#include "Corvel/GUI/OSX/CTextEditBox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUI/OSX/NativeWidgetTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace CTextEditBoxTestUnit {
namespace {

using namespace Corvel;
using NativeWidgetTestSupport::CEventCounter;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::SHostWindow;
using Corvel::GUI::Widgets::CTextEditBox;

// Logs the capture's begin, value and end notifications with the value at the time.
class CCaptureLog
{
public:
  explicit CCaptureLog(DataModel::CCaptureText& text)
      : mText(text),
        mBegin(this, &CCaptureLog::Begin),
        mValue(this, &CCaptureLog::Value),
        mEnd(this, &CCaptureLog::End)
  {
    text.GetBeginCaptureEvent().AddListener(&mBegin);
    text.GetValueChangedEvent().AddListener(&mValue);
    text.GetEndCaptureEvent().AddListener(&mEnd);
  }
  // The held text lives longer than a log made inside a test, so a command left in its events
  // could be called after it was destroyed.
  ~CCaptureLog()
  {
    mText.GetBeginCaptureEvent().RemoveAllListenersOf(&mBegin);
    mText.GetValueChangedEvent().RemoveAllListenersOf(&mValue);
    mText.GetEndCaptureEvent().RemoveAllListenersOf(&mEnd);
  }
  std::vector<std::string> mLog;

private:
  void Begin() { mLog.push_back("begin"); }
  void Value() { mLog.push_back(std::string("value:") + mText.GetValue()); }
  void End() { mLog.push_back("end"); }

  DataModel::CCaptureText& mText;
  Core::TCommand<CCaptureLog> mBegin, mValue, mEnd;
};

class CTextEditBoxTest : public ::testing::Test
{
protected:
  CTextEditBoxTest()
  {
    mParent.CreateNativeInView(mHost.mContent);
    mBox.GetHeld().SetValue("start");
    mBox.Create(static_cast<GUI::IWidget*>(&mParent));
  }
  ~CTextEditBoxTest() override
  {
    // The box goes before the parent it was created in. The host window is a member and is
    // destroyed after this body, so it outlives both.
    mBox.Destroy();
    mParent.Destroy();
  }

  id Field() { return static_cast<id>(mBox.GetNativeHandle()); }
  void Focus() { ObjCSend<BOOL, id>(mHost.mWindow, "makeFirstResponder:", Field()); }
  // Sends a press and its release, as a real key would; the return event, for one, waits for the
  // release.
  void Type(char const* characters, NSEventModifierFlags flags = 0)
  {
    Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyDown, characters, 0, flags);
    Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyUp, characters, 0, flags);
  }
  // The result is a snapshot, so a test has to call this again after a change.
  Platform::AppKit::STextFieldInfo Info()
  {
    Platform::AppKit::STextFieldInfo info;
    Platform::AppKit::GetTextFieldInfo(Field(), info);
    return info;
  }

  SHostWindow mHost;
  CTestWidget mParent;
  CTextEditBox mBox;
};

TEST_F(CTextEditBoxTest, CreationShowsTheValue)
{
  ASSERT_NE(Field(), nullptr);
  EXPECT_EQ(Info().mText, "start");
  EXPECT_TRUE(Info().mScrollable);
  EXPECT_TRUE(Info().mBordered);
}

TEST_F(CTextEditBoxTest, WithoutChangeOnTypeTheValueIsSetOnceWhenEditingEnds)
{
  mBox.SetChangeOnType(false);
  Focus();
  // With everything selected, the first key replaces the old text, which gives "abc" and not
  // "startabc".
  ObjCSend<void, id>(Field(), "selectAll:", nullptr);
  // The log is attached after the focus was set and still sees "begin", so the capture opens with
  // the typing and not with the focus.
  CCaptureLog log(mBox.GetHeld());
  Type("a");
  Type("b");
  Type("c");
  EXPECT_EQ(Info().mText, "abc");
  // Taking the first responder status away ends the edit, and the value is set at that point.
  ObjCSend<BOOL, id>(mHost.mWindow, "makeFirstResponder:", nullptr);
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "value:abc", "end"}));
}

TEST_F(CTextEditBoxTest, ChangeOnTypeFollowsEveryKeyAndPushesAgainAtTheEnd)
{
  Focus();
  CCaptureLog log(mBox.GetHeld());
  Type("!");
  Type("?");
  // Return adds no character. It ends the edit, which sets the same value once more and accounts
  // for the repeated entry.
  Type("\r");
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "value:start!", "value:start!?", "value:start!?", "end"}));
}

TEST_F(CTextEditBoxTest, EditWithoutTypingEndsTheCaptureAndSetsNothing)
{
  CCaptureLog log(mBox.GetHeld());
  // Calls the field's editing methods directly, without any key event, so there is no typed text
  // to pass on.
  ObjCSend<void, id>(Field(), "textDidBeginEditing:", nullptr);
  ObjCSend<void, id>(Field(), "textDidEndEditing:", nullptr);
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(mBox.GetHeld().IsCaptured());
}

TEST_F(CTextEditBoxTest, CommandASelectsAllCommandShiftAIsNotHandled)
{
  Focus();
  id shifted = Platform::AppKit::NewInputEvent(mHost.mWindow, NSKeyDown, NSPoint{0, 0}, 0, "a",
                                               NSCommandKeyMask | NSShiftKeyMask);
  // Sent straight to the field so that its answer can be read; NO says that it did not handle the
  // key.
  const BOOL handled = ObjCSend<BOOL, id>(Field(), "performKeyEquivalent:", shifted);
  EXPECT_EQ(handled, NO);
  objc_release(shifted);
  EXPECT_FALSE(Info().mAllSelected);
  Type("a", NSCommandKeyMask);
  EXPECT_TRUE(Info().mAllSelected);
  EXPECT_EQ(Info().mText, "start");
}

TEST_F(CTextEditBoxTest, CopyAndPasteGoThroughTheFirstResponder)
{
  Focus();
  Type("a", NSCommandKeyMask);
  Type("c", NSCommandKeyMask);
  // Replaces the selected "start", which is already on the pasteboard. Pasting then puts it behind
  // the x, which gives "xstart".
  Type("x");
  Type("v", NSCommandKeyMask);
  EXPECT_EQ(Info().mText, "xstart");
  EXPECT_STREQ(mBox.GetHeld().GetValue(), "xstart");
}

TEST_F(CTextEditBoxTest, SettingTheShownTextOrTheStoredColourSendsNothing)
{
  // The fixture has already created and filled the field, and what was sent for that must not
  // count here.
  Platform::AppKit::ResetSendCounts();
  mBox.GetHeld().SetValue("start");
  EXPECT_EQ(Platform::AppKit::GetSendCount("setStringValue:"), 0);
  mBox.GetHeld().SetValue("other");
  EXPECT_EQ(Platform::AppKit::GetSendCount("setStringValue:"), 1);
  EXPECT_EQ(Info().mText, "other");

  mBox.SetBackgroundColor(Graphics::CColor(1, 2, 3));
  mBox.SetBackgroundColor(Graphics::CColor(1, 2, 3));
  EXPECT_EQ(Platform::AppKit::GetSendCount("setBackgroundColor:"), 1);
  // Components run from 0 to 1, so a blue of 3 out of 255 is expected as 3 / 255.
  EXPECT_NEAR(Info().mBackground[2], 3 / 255.0, 1e-9);
}

TEST_F(CTextEditBoxTest, ReleasingReturnFiresTheReturnEvent)
{
  Focus();
  CEventCounter returns(mBox.GetReturnEvent());
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyDown, "\r", 36, 0);
  // The press alone fires nothing; the event comes with the release.
  EXPECT_EQ(returns.Get(), 0);
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyUp, "\r", 36, 0);
  EXPECT_EQ(returns.Get(), 1);
}

} // namespace
} // namespace CTextEditBoxTestUnit
