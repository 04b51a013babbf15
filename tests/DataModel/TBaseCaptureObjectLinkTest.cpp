/*
 * Tests the behaviour that capture object links share: when the source's value is written to the
 * destination, how gestures are mirrored, and what enabling, pausing, rewiring or destroying a
 * link does to both. A change or gesture on the source notifies the link, which acts on the
 * destination, and in the loop tests the destination's own notification drives the next link. Most
 * tests use parameter links, whose ranges make a clamped value easy to recognise, while curves and
 * strings appear in the loops. The gesture recorders count begins and ends, since a begin without
 * its end would leave a destination captured.
 */
#include "Corvel/DataModel/TBaseCaptureObjectLink.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureCurveLink.h"
#include "Corvel/DataModel/Objects/CCaptureParamLink.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureStringLink.h"
#include "DataModel/LinkTestSupport.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;
using CorvelTest::CGestureRecorder;
using CorvelTest::CManualParam;
using CorvelTest::CRangeParam;

namespace {

// A source 0..10 and a destination 0..10 joined by an identity link that is not yet enabled.
class CLinkTest : public ::testing::Test
{
protected:
  // mOther starts at 9 while the linked pair starts at 0, so a value taken from it cannot be
  // mistaken for what the destination already held.
  CLinkTest()
      : mSource(0.0, 10.0, 0.0),
        mDestination(0.0, 10.0, 0.0),
        mOther(0.0, 10.0, 9.0),
        mLink(new CCaptureParamLink(&mSource, &mDestination)),
        mEnableChanged(mLink->GetEnableChangedEvent())
  {
  }

  // The link is built from the addresses of the parameters and the listener from an event of the
  // link, so each member needs those declared above it. Destruction runs the other way: listener,
  // link, then parameters.
  CRangeParam mSource;
  CRangeParam mDestination;
  CRangeParam mOther;
  std::unique_ptr<CCaptureParamLink> mLink;
  CCountingListener mEnableChanged;
};

TEST_F(CLinkTest, NewLinkWritesNothingUntilEnabled)
{
  EXPECT_FALSE(mLink->IsEnabled());
  mSource.SetValue(3.0);
  EXPECT_EQ(mDestination.GetValue(), 0.0);

  // Enabling transfers the source's current value, so the 3 set while the link was disabled
  // arrives now without a further change of the source.
  mLink->Enable(true);
  EXPECT_TRUE(mLink->IsEnabled());
  EXPECT_EQ(mDestination.GetValue(), 3.0);
  EXPECT_EQ(mEnableChanged.GetCount(), 1);

  mSource.SetValue(4.0);
  EXPECT_EQ(mDestination.GetValue(), 4.0);
}

TEST_F(CLinkTest, EnableFiresOnlyOnAChange)
{
  mLink->Enable(true);
  mLink->Enable(true);
  EXPECT_EQ(mEnableChanged.GetCount(), 1);
  mLink->Enable(false);
  mLink->Enable(false);
  EXPECT_EQ(mEnableChanged.GetCount(), 2);

  // The earlier enabling only copied the source's 0, so a destination still at 0 proves that the 6
  // was not passed on.
  mSource.SetValue(6.0);
  EXPECT_EQ(mDestination.GetValue(), 0.0) << "a disabled link writes nothing";
}

TEST_F(CLinkTest, EnableWithoutSourceOnlyTogglesTheFlag)
{
  CCaptureParamLink link(nullptr, &mDestination);
  CCountingListener changed(link.GetEnableChangedEvent());
  // A value other than the initial 0 makes a stray write visible when the link is enabled without
  // a source.
  mDestination.SetValue(2.0);
  link.Enable(true);
  EXPECT_TRUE(link.IsEnabled());
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(mDestination.GetValue(), 2.0);
}

TEST_F(CLinkTest, GestureArrivesAtTheDestinationInOrder)
{
  mLink->Enable(true);
  // Attached after enabling, so the transfer made by Enable is not in the log. Passing the value
  // event as well places the two writes between the begin and the end.
  CGestureRecorder destination(mDestination, &mDestination.GetValueChangedEvent());
  mSource.BeginCapture();
  mSource.SetValue(1.0);
  mSource.SetValue(2.0);
  mSource.EndCapture();
  const std::vector<std::string> expected = {"begin", "value", "value", "end"};
  EXPECT_EQ(destination.GetLog(), expected);
  EXPECT_FALSE(mLink->IsDestinationCaptured());
}

TEST_F(CLinkTest, EnablingDuringAGestureJoinsItAndDisablingEndsIt)
{
  mSource.BeginCapture();
  CGestureRecorder destination(mDestination);
  // The source's begin went by while the link was disabled, so Enable has to look at the source's
  // state and open the gesture on the destination itself.
  mLink->Enable(true);
  EXPECT_TRUE(mDestination.IsCaptured());
  EXPECT_TRUE(mLink->IsDestinationCaptured());
  // The source is still captured here, yet the destination must be released, because a disabled
  // link will not forward the later end.
  mLink->Enable(false);
  EXPECT_FALSE(mDestination.IsCaptured());
  EXPECT_EQ(destination.GetBegins(), 1);
  EXPECT_EQ(destination.GetEnds(), 1);
}

TEST_F(CLinkTest, PauseHoldsTheDestinationGestureUntilResumed)
{
  mLink->Enable(true);
  CGestureRecorder destination(mDestination);
  mSource.BeginCapture();
  mLink->Pause(true);
  mSource.SetValue(5.0);
  mSource.EndCapture();
  EXPECT_EQ(mDestination.GetValue(), 0.0) << "a paused link writes nothing";
  EXPECT_TRUE(mDestination.IsCaptured()) << "the gesture stays open while paused";

  CCountingListener changed(mLink->GetEnableChangedEvent());
  // Resuming catches up on both things missed during the pause: the source has ended its gesture,
  // so the destination's is closed, and the 5 is written. The recorder must still show one begin
  // and one end, so the gesture is not reopened on the way.
  mLink->Pause(false);
  EXPECT_FALSE(mDestination.IsCaptured());
  EXPECT_EQ(mDestination.GetValue(), 5.0) << "resuming re-synchronises";
  EXPECT_TRUE(mLink->IsEnabled());
  // Pausing is separate from the enabled flag, so listeners of the enable event hear nothing when
  // the link resumes.
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_EQ(destination.GetBegins(), 1);
  EXPECT_EQ(destination.GetEnds(), 1);
}

TEST_F(CLinkTest, ResumingDuringAGestureKeepsTheDestinationInIt)
{
  mLink->Enable(true);
  mSource.BeginCapture();
  mLink->Pause(true);
  // This time the source is still captured on resuming, so the destination's gesture must stay
  // open and end only with the source's.
  mLink->Pause(false);
  EXPECT_TRUE(mDestination.IsCaptured());
  mSource.EndCapture();
  EXPECT_FALSE(mDestination.IsCaptured());
}

TEST_F(CLinkTest, DisconnectLeavesNoEndsAndCyclesTheEnabledFlag)
{
  mLink->Enable(true);
  mEnableChanged.Reset();
  mLink->Disconnect();
  EXPECT_EQ(mLink->GetSource(), nullptr);
  EXPECT_EQ(mLink->GetDestination(), nullptr);
  EXPECT_TRUE(mLink->IsEnabled());
  // Disconnect switches the enabled flag off and on again, so listeners are notified twice even
  // though the flag has the same value before and after.
  EXPECT_EQ(mEnableChanged.GetCount(), 2);
  mSource.SetValue(7.0);
  EXPECT_EQ(mDestination.GetValue(), 0.0);

  // With only a source set there is nothing to write to. The 7 that the source took while unlinked
  // arrives once the destination is set as well.
  mLink->SetSource(&mSource);
  mLink->SetDestination(&mDestination);
  EXPECT_EQ(mDestination.GetValue(), 7.0) << "an enabled link writes a new destination at once";
}

TEST_F(CLinkTest, SetSourceOnAnEnabledLinkTransfersFromTheNewSource)
{
  mLink->Enable(true);
  // Replacing the source writes the new one's 9 at once and drops the old source, so the 1 set on
  // it below must not arrive.
  mLink->SetSource(&mOther);
  EXPECT_EQ(mDestination.GetValue(), 9.0);
  mSource.SetValue(1.0);
  EXPECT_EQ(mDestination.GetValue(), 9.0) << "the old source is no longer followed";
  mOther.SetValue(8.0);
  EXPECT_EQ(mDestination.GetValue(), 8.0);
}

// Every begin the link puts on a destination is matched by exactly one end, whatever happens to the link
// in the middle of the gesture.
struct SMidGestureCase
{
  char const* mName;
  // The link is passed as a reference to its unique_ptr so that an action can destroy it with
  // reset(), not just call it. The second parameter is a spare destination for the row that swaps
  // it.
  std::function<void(std::unique_ptr<CCaptureParamLink>&, CRangeParam& other)> mAction;
};

// Each action runs while the source is captured, after it was set to 3. The last row joins two
// rules: a pause alone leaves the destination's gesture open, so destroying a paused link must
// still close it.
const SMidGestureCase kMidGestureCases[] = {
    {"normal drag", [](std::unique_ptr<CCaptureParamLink>&, CRangeParam&) {}},
    {"destination replaced", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam& other) {
       link->SetDestination(&other);
     }},
    {"destination detached", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam&) {
       link->SetDestination(nullptr);
     }},
    {"source detached", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam&) { link->SetSource(nullptr); }},
    {"disconnected", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam&) { link->Disconnect(); }},
    {"disabled", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam&) { link->Enable(false); }},
    {"destroyed", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam&) { link.reset(); }},
    {"paused then destroyed", [](std::unique_ptr<CCaptureParamLink>& link, CRangeParam&) {
       link->Pause(true);
       link.reset();
     }},
};

TEST_F(CLinkTest, EveryBeginOnTheDestinationIsMatchedByOneEnd)
{
  for (SMidGestureCase const& row : kMidGestureCases)
  {
    // New objects for each row keep the recorders' counts from adding up, and leave no parameter
    // captured by an earlier row.
    CRangeParam source(0.0, 10.0, 0.0);
    CRangeParam destination(0.0, 10.0, 0.0);
    CRangeParam other(0.0, 10.0, 0.0);
    CGestureRecorder destinationGestures(destination);
    CGestureRecorder otherGestures(other);
    std::unique_ptr<CCaptureParamLink> link(new CCaptureParamLink(&source, &destination));
    link->Enable(true);

    source.BeginCapture();
    source.SetValue(3.0);
    EXPECT_TRUE(destination.IsCaptured()) << row.mName;
    // The pointer may be empty after this call, so the link must not be used again in this row.
    // The source goes on with its gesture regardless, which checks that a detached or destroyed
    // link adds no second end.
    row.mAction(link, other);
    source.SetValue(4.0);
    source.EndCapture();

    EXPECT_FALSE(destination.IsCaptured()) << row.mName;
    EXPECT_EQ(destinationGestures.GetBegins(), 1) << row.mName;
    EXPECT_EQ(destinationGestures.GetEnds(), 1) << row.mName;
    EXPECT_FALSE(other.IsCaptured()) << row.mName;
    // Only the balance is checked, since this test does not settle whether a destination swapped
    // in during a gesture joins it. Rows that leave the spare parameter alone compare 0 with 0.
    EXPECT_EQ(otherGestures.GetBegins(), otherGestures.GetEnds()) << row.mName;
  }
}

TEST_F(CLinkTest, ResettingTheSameDestinationKeepsTheGesture)
{
  mLink->Enable(true);
  mSource.BeginCapture();
  // Setting the destination it already has must not drop the gesture, and the link must still
  // follow the source, as the end below shows.
  mLink->SetDestination(&mDestination);
  EXPECT_TRUE(mDestination.IsCaptured());
  mSource.EndCapture();
  EXPECT_FALSE(mDestination.IsCaptured());
}

// The settings that write the destination, and what trigger-on-modify-only leaves of them.
TEST(CLinkTriggerOnModifyTest, OnlySourceChangesWrite)
{
  // This source notifies on Set even when the value stays the same, which lets the test tell a
  // notification from a real change.
  CManualParam source(0.0, 10.0, 2.0);
  CRangeParam destination(0.0, 10.0, 0.0);
  CCaptureParamLink link(&source, nullptr);
  link.SetTriggerOnModifyOnly(true);
  // Counts every write to the destination, including one that stores the value it already has,
  // which a listener for changes could miss.
  CCountingListener written(destination.GetValueSetEvent());

  link.SetDestination(&destination);
  link.Enable(true);
  link.Pause(true);
  link.Pause(false);
  link.SetReverse(true);
  link.SetReverse(false);
  link.SetFunction(CorvelTest::MakeLinearFunction(1.0, 0.0), true);
  link.SetNormalized(true);
  link.SetNormalized(false);
  EXPECT_EQ(written.GetCount(), 0);

  // The function maps x to 1 * x + 0, both ranges are 0 to 10, and reverse and normalized are off
  // again, so 5 arrives as 5.
  source.Set(5.0);
  EXPECT_EQ(written.GetCount(), 1);
  EXPECT_EQ(destination.GetValue(), 5.0);
  source.Set(5.0);
  EXPECT_EQ(written.GetCount(), 1) << "a notification without a change writes nothing";
  source.Set(6.0);
  EXPECT_EQ(written.GetCount(), 2);
}

TEST(CLinkTriggerOnModifyTest, RepeatedNotificationsWriteWithoutTheOption)
{
  CManualParam source(0.0, 10.0, 2.0);
  CRangeParam destination(0.0, 10.0, 0.0);
  CCaptureParamLink link(&source, &destination);
  link.Enable(true);
  // Attached after Enable, so the first transfer is not counted. The destination already holds 2
  // by then, and both notifications below write that same value again.
  CCountingListener written(destination.GetValueSetEvent());
  source.Set(2.0);
  source.Set(2.0);
  EXPECT_EQ(written.GetCount(), 2);
}

// Objects linked both ways, or in a ring, settle after one change: the event provider does not re-enter
// a running listener and parameters notify only real changes.
TEST(CLinkLoopTest, TwoParametersLinkedBothWaysSettle)
{
  CRangeParam a(0.0, 10.0, 0.0);
  CRangeParam b(0.0, 5.0, 0.0);
  CCaptureParamLink aToB(&a, &b);
  CCaptureParamLink bToA(&b, &a);
  aToB.Enable(true);
  bToA.Enable(true);
  // Added after the links are enabled, so the first transfers are not counted and the links' own
  // listeners are notified ahead of these.
  CCountingListener aChanged(a.GetValueChangedEvent());
  CCountingListener bChanged(b.GetValueChangedEvent());
  CGestureRecorder aGestures(a);
  CGestureRecorder bGestures(b);

  a.BeginCapture();
  a.SetValue(8.0);
  a.EndCapture();
  // a = 8 writes b = 5 (clamped); b's change writes a = 5, whose notification skips the running a-to-b
  // listener, so the chain stops there. That nested pass is the one that reaches a's later listeners.
  EXPECT_EQ(a.GetValue(), 5.0);
  EXPECT_EQ(b.GetValue(), 5.0);
  EXPECT_EQ(aChanged.GetCount(), 1);
  EXPECT_EQ(bChanged.GetCount(), 1);
  EXPECT_EQ(aGestures.GetBegins(), 1);
  EXPECT_EQ(aGestures.GetEnds(), 1);
  EXPECT_EQ(bGestures.GetBegins(), 1);
  EXPECT_EQ(bGestures.GetEnds(), 1);

  // 2 fits both ranges, so nothing is clamped: b writes a = 2, and the 2 that a sends back is no
  // change for b.
  b.SetValue(2.0);
  EXPECT_EQ(a.GetValue(), 2.0);
  EXPECT_EQ(b.GetValue(), 2.0);
}

TEST(CLinkLoopTest, ARingOfThreeSettles)
{
  CRangeParam a(0.0, 10.0, 0.0);
  CRangeParam b(0.0, 10.0, 0.0);
  CRangeParam c(0.0, 3.0, 0.0);
  CCaptureParamLink aToB(&a, &b);
  CCaptureParamLink bToC(&b, &c);
  CCaptureParamLink cToA(&c, &a);
  aToB.Enable(true);
  bToC.Enable(true);
  cToA.Enable(true);
  CGestureRecorder aGestures(a);
  CGestureRecorder bGestures(b);
  CGestureRecorder cGestures(c);

  a.BeginCapture();
  a.SetValue(8.0);
  a.EndCapture();
  // a = 8 writes b = 8, which writes c = 3 (clamped), which writes a = 3; a's notification skips the
  // running a-to-b listener, so b keeps 8.
  EXPECT_EQ(a.GetValue(), 3.0);
  EXPECT_EQ(b.GetValue(), 8.0);
  EXPECT_EQ(c.GetValue(), 3.0);
  // The begin travels from a to b to c and back to a, which is already captured. The counts show
  // that it is not opened a second time there, and that each end is matched as well.
  for (CGestureRecorder const* gestures : {&aGestures, &bGestures, &cGestures})
  {
    EXPECT_EQ(gestures->GetBegins(), 1);
    EXPECT_EQ(gestures->GetEnds(), 1);
  }

  // 1 lies in all three ranges, so it goes from c to a to b unclamped and comes back to c as no
  // change. Unlike the run above, all three values agree.
  c.SetValue(1.0);
  EXPECT_EQ(a.GetValue(), 1.0);
  EXPECT_EQ(b.GetValue(), 1.0);
  EXPECT_EQ(c.GetValue(), 1.0);
}

TEST(CLinkLoopTest, CurvesLinkedBothWaysSettle)
{
  // Curve objects notify on every SetValue, changed or not.
  CCaptureCurve a;
  CCaptureCurve b;
  CCaptureCurveLink aToB(&a, &b);
  CCaptureCurveLink bToA(&b, &a);
  aToB.Enable(true);
  bToA.Enable(true);
  CCountingListener aChanged(a.GetValueChangedEvent());
  std::unique_ptr<Corvel::Math::IFunction> twice(CorvelTest::MakeLinearFunction(2.0, 0.0));
  // An equal value does not stop the chain here, so the loop ends only because a running listener
  // is not entered again. The line is 2x, so 3 gives 6 at both ends, and a's later listener hears
  // of it once.
  a.SetValue(*twice);
  EXPECT_EQ(aChanged.GetCount(), 1);
  EXPECT_DOUBLE_EQ(b.GetValue().Evaluate(3.0), 6.0);
  EXPECT_DOUBLE_EQ(a.GetValue().Evaluate(3.0), 6.0);
}

TEST(CLinkLoopTest, StringsLinkedInARingSettle)
{
  CCaptureString a;
  CCaptureString b;
  CCaptureString c;
  CCaptureStringLink aToB(&a, &b);
  CCaptureStringLink bToC(&b, &c);
  CCaptureStringLink cToA(&c, &a);
  aToB.Enable(true);
  bToC.Enable(true);
  cToA.Enable(true);
  // The change starts in the middle of the ring and has to pass through c to reach a, so no single
  // link could produce the result.
  b.SetValue("ring");
  EXPECT_STREQ(a.GetValue(), "ring");
  EXPECT_STREQ(b.GetValue(), "ring");
  EXPECT_STREQ(c.GetValue(), "ring");
}

} // namespace
