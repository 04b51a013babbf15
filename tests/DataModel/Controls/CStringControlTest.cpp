/*
 * Checks a viewer that shows a watched string and a control that also writes to it. Text written
 * through the control goes to the target and returns as the target's change, so both hold the same
 * text. Gestures are handled differently: the viewer does not pass on those of its string, while
 * the control keeps its own capture state and forwards it to the target.
 */
#include "Corvel/DataModel/Controls/CStringControl.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"

namespace {

using Corvel::DataModel::Controls::CBaseStringViewer;
using Corvel::DataModel::Controls::CStringControl;
using Corvel::DataModel::Objects::CCaptureString;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;

TEST(CBaseStringViewer, ShowsAndRelaysTheWatchedString)
{
  CCaptureString string;
  string.SetValue("one");
  CBaseStringViewer viewer(&string);
  EXPECT_STREQ(viewer.GetValue(), "one");
  // Compares addresses: the viewer hands out the string's own info, not a copy.
  EXPECT_EQ(&viewer.GetInfo(), &string.GetInfo());
  CCountingListener changed(viewer.GetValueChangedEvent());
  string.SetValue("two");
  EXPECT_STREQ(viewer.GetValue(), "two");
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CBaseStringViewer, DoesNotRelayTheStringsGestures)
{
  CCaptureString string;
  CBaseStringViewer viewer(&string);
  CEventLog log;
  log.Watch(viewer.GetBeginCaptureEvent(), "begin");
  log.Watch(viewer.GetEndCaptureEvent(), "end");
  string.BeginCapture();
  EXPECT_FALSE(viewer.IsCaptured());
  string.EndCapture();
  EXPECT_TRUE(log.GetLog().empty());
}

struct SetStringCase
{
  char const* mName;
  char const* mOtherText;
  int mNotifications;
};

// Switching strings is announced by comparing texts, not objects: another string with the same
// text raises no event.
TEST(CBaseStringViewer, SetStringNotifiesOnlyAnotherText)
{
  const SetStringCase cases[] = {{"same text", "text", 0}, {"other text", "other", 1}};
  for (SetStringCase const& c : cases)
  {
    CCaptureString first;
    first.SetValue("text");
    CCaptureString second;
    second.SetValue(c.mOtherText);
    CBaseStringViewer viewer(&first);
    CCountingListener changed(viewer.GetValueChangedEvent());
    viewer.SetString(&second);
    EXPECT_EQ(changed.GetCount(), c.mNotifications) << c.mName;
    // The old string is no longer watched, so neither the count nor the shown text may react to
    // it.
    first.SetValue("elsewhere");
    EXPECT_EQ(changed.GetCount(), c.mNotifications) << c.mName;
    EXPECT_STREQ(viewer.GetValue(), c.mOtherText) << c.mName;
  }
}

TEST(CStringControl, WritesComeBackThroughTheTarget)
{
  CCaptureString target;
  CStringControl control(&target);
  CCountingListener changed(control.GetValueChangedEvent());
  control.SetValue("typed");
  EXPECT_STREQ(target.GetValue(), "typed");
  EXPECT_STREQ(control.GetValue(), "typed");
  // One event for one write: the control does not add its own to the one relayed from the target.
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CStringControl, GestureBeginsOnceOnTheTarget)
{
  CCaptureString target;
  CStringControl control(&target);
  CEventLog log;
  log.Watch(control.GetBeginCaptureEvent(), "control begin");
  log.Watch(control.GetEndCaptureEvent(), "control end");
  log.Watch(target.GetBeginCaptureEvent(), "target begin");
  log.Watch(target.GetEndCaptureEvent(), "target end");
  // Ending without a gesture leaves no trace in the log, and neither does the second begin below;
  // one end then closes the gesture.
  control.EndCapture();
  control.BeginCapture();
  control.BeginCapture();
  EXPECT_TRUE(control.IsCaptured());
  EXPECT_TRUE(target.IsCaptured());
  control.EndCapture();
  // The control raises its own event before it passes the gesture on, at both ends.
  EXPECT_EQ(log.GetLog(),
            (std::vector<std::string>{"control begin", "target begin", "control end", "target end"}));
}

TEST(CStringControl, ConnectOrDestructionEndsTheGestureItBegan)
{
  CCaptureString first;
  CCaptureString second;
  second.SetValue("second");
  auto control = std::make_unique<CStringControl>(&first);
  control->BeginCapture();
  control->Connect(&second);
  // Connecting elsewhere has to release the old target, or it would stay captured with nobody left
  // to end the gesture.
  EXPECT_FALSE(first.IsCaptured());
  EXPECT_EQ(control->GetTarget(), &second);
  EXPECT_STREQ(control->GetValue(), "second");
  control->BeginCapture();
  // Destroys the control in mid-gesture while its target is still alive to be released.
  control.reset();
  EXPECT_FALSE(second.IsCaptured());
}

} // namespace
