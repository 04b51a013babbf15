/*
 * Drives a button directly through its calls, without a window or mouse input, to check clicks,
 * enabling and the caption. Listeners are command objects registered by address, so they are taken
 * off their event while both sides still exist. A small subclass logs the click hook and the click
 * event into one list, which makes their order visible.
 */
#include "Corvel/GUI/Widgets/CButton.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"

using Corvel::GUI::Widgets::CButton;

namespace {

// Records the click hook and the click event in the order they run.
class CRecordingButton : public CButton
{
public:
  CRecordingButton() : mClickListener(this, &CRecordingButton::OnClickEvent)
  {
    GetClickEvent().AddListener(&mClickListener);
  }
  // The destructor body runs before the members are destroyed, so the event lets go of the command
  // while it is still alive.
  ~CRecordingButton() override { GetClickEvent().RemoveAllListenersOf(&mClickListener); }

  std::vector<std::string> mLog;

protected:
  void OnClicked() override { mLog.push_back("hook"); }

private:
  void OnClickEvent() { mLog.push_back("event"); }

  Corvel::Core::TCommand<CRecordingButton> mClickListener;
};

class CCounter
{
public:
  void Count() { ++mCount; }
  int mCount = 0;
};

TEST(CButtonTest, ClickRunsTheHookBeforeTheEvent)
{
  CRecordingButton button;
  button.Click();
  const std::vector<std::string> expected = {"hook", "event"};
  EXPECT_EQ(button.mLog, expected);
}

TEST(CButtonTest, DisabledButtonIgnoresClicks)
{
  CRecordingButton button;
  button.Enable(false);
  button.Click();
  EXPECT_TRUE(button.mLog.empty());
}

TEST(CButtonTest, EnableNotifiesOnlyChanges)
{
  CButton button;
  CCounter counter;
  Corvel::Core::TCommand<CCounter> listener(&counter, &CCounter::Count);
  button.GetEnableChangedEvent().AddListener(&listener);
  EXPECT_TRUE(button.IsEnabled());
  button.Enable(true);
  button.Enable(false);
  button.Enable(false);
  button.Enable(true);
  // The button starts enabled: true changes nothing, false counts 1, the repeated false adds
  // nothing, and the last true makes it 2.
  EXPECT_EQ(counter.mCount, 2);
  button.GetEnableChangedEvent().RemoveAllListenersOf(&listener);
}

TEST(CButtonTest, CaptionIsStored)
{
  CButton button;
  EXPECT_STREQ(button.GetText(), "");
  button.SetText("Ok");
  EXPECT_STREQ(button.GetText(), "Ok");
  button.SetText(nullptr);
  EXPECT_STREQ(button.GetText(), "");
}

} // namespace
