/*
 * Checks a two-way connection that keeps two parameters in step. A change on either side is mapped
 * to the other, optionally through normalised ranges, a response curve, mirroring or difference
 * mode, and the reverse direction uses the inverse curve. Enabling propagates the first side, so
 * both sides have to be set before it for that transfer to take place. A gesture on one side is
 * repeated on the other, and the connection ends only the gestures it began itself. The
 * table-driven tests interrupt such gestures in various ways and check that begins and ends still
 * balance.
 */
#include "Corvel/DataModel/Objects/CCaptureParamConnection.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Math/EParamValueCurve.h"
#include "Corvel/Math/GetMappingFunctions.h"
#include "DataModel/LinkTestSupport.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;
using CorvelTest::CGestureRecorder;
using CorvelTest::CRangeParam;

namespace {

// Two parameters and a connection between them, connected as the skin's model does it.
class CConnectionTest : public ::testing::Test
{
protected:
  // The ranges differ by a factor of 100, so a normalised transfer can be told apart from a plain
  // one.
  CConnectionTest() : mFirst(0.0, 1.0, 0.0), mSecond(0.0, 100.0, 0.0) {}

  // Enabling comes last because it transfers the first side's value at once and needs both sides
  // for that.
  void Connect()
  {
    mConnection.SetFirstParam(&mFirst);
    mConnection.SetSecondParam(&mSecond);
    mConnection.Enable(true);
  }

  CRangeParam mFirst;
  CRangeParam mSecond;
  CCaptureParamConnection mConnection;
};

// A quarter of 0..1 becomes a quarter of 0..100, and 50 on the way back becomes 0.5.
TEST_F(CConnectionTest, NormalisedLinearMapsBothWays)
{
  mConnection.SetNormalized(true);
  Connect();
  mFirst.SetValue(0.25);
  EXPECT_DOUBLE_EQ(mSecond.GetValue(), 25.0);
  mSecond.SetValue(50.0);
  EXPECT_DOUBLE_EQ(mFirst.GetValue(), 0.5);
}

TEST_F(CConnectionTest, EnablingPropagatesTheFirstSide)
{
  mConnection.SetNormalized(true);
  mFirst.SetValue(0.4);
  mSecond.SetValue(10.0);
  Connect();
  // The first side wins over what the second side held: 0.4 of 0..100 replaces the 10.
  EXPECT_DOUBLE_EQ(mSecond.GetValue(), 40.0);
  EXPECT_DOUBLE_EQ(mFirst.GetValue(), 0.4);
}

TEST_F(CConnectionTest, ReversedNormalisedMirrors)
{
  // Both sides now span 0..1, so the mirrored value can be read directly: 1 - 0.2 = 0.8.
  mSecond.GetParamInfo().SetMax(1.0);
  mConnection.SetNormalized(true);
  mConnection.SetReverse(true);
  Connect();
  mFirst.SetValue(0.2);
  EXPECT_DOUBLE_EQ(mSecond.GetValue(), 0.8);
}

TEST_F(CConnectionTest, NonLinearCurveGoesBackThroughTheInverse)
{
  mConnection.SetNormalized(true);
  mConnection.SetResponseCurve(kSquare);
  Connect();
  Corvel::Math::IFunction const* forward = nullptr;
  Corvel::Math::IFunction const* inverse = nullptr;
  Corvel::Math::GetMappingFunctions(kSquare, forward, inverse);

  mFirst.SetValue(0.5);
  EXPECT_NEAR(mSecond.GetValue(), 100.0 * forward->Evaluate(0.5), 1e-9);
  mSecond.SetValue(49.0);
  // 49 in 0..100 is the position 0.49, which the inverse function turns into the first value.
  // Feeding that through the forward function must lead back to 49, so the two functions have to
  // be a matching pair.
  EXPECT_NEAR(mFirst.GetValue(), inverse->Evaluate(0.49), 1e-9);
  EXPECT_NEAR(100.0 * forward->Evaluate(mFirst.GetValue()), 49.0, 1e-9);
}

TEST_F(CConnectionTest, SettersOnADisabledConnectionOnlyStore)
{
  mConnection.SetFirstParam(&mFirst);
  mConnection.SetSecondParam(&mSecond);
  mFirst.SetValue(0.5);
  CCountingListener reverseChanged(mConnection.GetReverseChangedEvent());
  mConnection.SetReverse(true);
  mConnection.SetNormalized(true);
  mConnection.SetResponseCurve(kSquare);
  EXPECT_TRUE(mConnection.IsReversed());
  EXPECT_EQ(reverseChanged.GetCount(), 1);
  // The new settings are stored and reported but nothing is transferred until the connection is
  // enabled. CCaptureParamLink differs here: its setters write even while it is disabled.
  EXPECT_EQ(mSecond.GetValue(), 0.0);
}

struct SConstraintCase
{
  char const* mName;
  bool mConstrained;
  // The second side ends at 5 either way; only the first side's final value tells the two modes
  // apart.
  double mExpectedFirst;
};

const SConstraintCase kConstraintCases[] = {
    {"constrained pulls back", true, 5.0},
    {"unconstrained keeps", false, 8.0},
};

TEST(CConnectionConstraintTest, ClampedSideMayPullTheOtherBack)
{
  for (SConstraintCase const& row : kConstraintCases)
  {
    CRangeParam first(0.0, 10.0, 0.0);
    CRangeParam second(0.0, 5.0, 0.0);
    CCaptureParamConnection connection;
    connection.SetConstrained(row.mConstrained);
    connection.SetFirstParam(&first);
    connection.SetSecondParam(&second);
    connection.Enable(true);
    // 8 does not fit into the second side's 0..5 and is cut to 5. A constrained connection sends
    // that 5 back to the first side; otherwise the first side keeps 8 and the two differ.
    first.SetValue(8.0);
    EXPECT_EQ(second.GetValue(), 5.0) << row.mName;
    EXPECT_EQ(first.GetValue(), row.mExpectedFirst) << row.mName;
  }
}

TEST(CConnectionConstraintTest, SetConstrainedWaitsForTheNextPropagation)
{
  CRangeParam first(0.0, 10.0, 8.0);
  CRangeParam second(0.0, 5.0, 0.0);
  CCaptureParamConnection connection;
  connection.SetFirstParam(&first);
  connection.SetSecondParam(&second);
  connection.Enable(true);
  EXPECT_EQ(first.GetValue(), 8.0);
  // Switching the constraint on does not pull the first side back from 8, although the second is
  // already cut to 5. Only the next change, to 9, runs through the limit and returns as 5.
  connection.SetConstrained(true);
  EXPECT_EQ(first.GetValue(), 8.0);
  first.SetValue(9.0);
  EXPECT_EQ(first.GetValue(), 5.0);
}

TEST(CConnectionDiffModeTest, MovesTheOtherSideByTheChangeOnly)
{
  CRangeParam first(0.0, 1.0, 0.2);
  CRangeParam second(0.0, 1.0, 0.7);
  CCaptureParamConnection connection;
  // The constraint is on so that the test also covers its interplay with difference mode: the
  // clamped-value feedback must not disturb the side that started the change.
  connection.SetConstrained(true);
  connection.SetDiffMode(true);
  connection.SetFirstParam(&first);
  connection.SetSecondParam(&second);
  connection.Enable(true);
  // In difference mode enabling transfers nothing, because there is no earlier change to pass on.
  EXPECT_DOUBLE_EQ(second.GetValue(), 0.7);

  first.SetValue(0.3);
  // The first side moved by 0.1, from 0.2 to 0.3, so the second goes from 0.7 to 0.8.
  EXPECT_NEAR(second.GetValue(), 0.8, 1e-12);
  EXPECT_DOUBLE_EQ(first.GetValue(), 0.3) << "the change made on the second side is not sent back";

  second.SetValue(0.5);
  // The same holds backwards: 0.8 to 0.5 is a change of -0.3, which takes the first side from 0.3
  // to 0.
  EXPECT_NEAR(first.GetValue(), 0.0, 1e-12);
}

TEST_F(CConnectionTest, PauseIgnoresChangesButForwardsGestures)
{
  Connect();
  CCountingListener enableChanged(mConnection.GetEnableChangedEvent());
  mConnection.Pause(true);
  mFirst.SetValue(0.5);
  EXPECT_EQ(mSecond.GetValue(), 0.0);
  // Gestures pass through a paused connection although values do not, so the second side follows
  // both the begin and the end.
  mFirst.BeginCapture();
  EXPECT_TRUE(mSecond.IsCaptured());
  mFirst.EndCapture();
  EXPECT_FALSE(mSecond.IsCaptured());

  mConnection.Pause(false);
  EXPECT_DOUBLE_EQ(mSecond.GetValue(), 0.5) << "resuming propagates the first side";
  // Pausing and resuming each fire the enable event, yet the connection counts as enabled again at
  // the end.
  EXPECT_EQ(enableChanged.GetCount(), 2);
  EXPECT_TRUE(mConnection.IsEnabled());
}

TEST_F(CConnectionTest, DisconnectKeepsTheFlagAndDropsTheSides)
{
  Connect();
  mConnection.Disconnect();
  // The flag belongs to the connection and not to its sides, so it outlasts them. With the sides
  // gone, a change of the old first parameter goes nowhere.
  EXPECT_TRUE(mConnection.IsEnabled());
  EXPECT_EQ(mConnection.GetFirstParam(), nullptr);
  EXPECT_EQ(mConnection.GetSecondParam(), nullptr);
  mFirst.SetValue(0.9);
  EXPECT_EQ(mSecond.GetValue(), 0.0);
}

TEST_F(CConnectionTest, EnablingDuringAGestureJoinsItAndDisablingEndsIt)
{
  mConnection.SetFirstParam(&mFirst);
  mConnection.SetSecondParam(&mSecond);
  CGestureRecorder second(mSecond);
  mFirst.BeginCapture();
  // The first side's gesture began before the connection was listening, so enabling has to look at
  // the current state and begin the gesture on the second side itself.
  mConnection.Enable(true);
  EXPECT_TRUE(mSecond.IsCaptured());
  mConnection.Enable(false);
  EXPECT_FALSE(mSecond.IsCaptured());
  EXPECT_EQ(second.GetBegins(), 1);
  EXPECT_EQ(second.GetEnds(), 1);
  // The second side's repeated gesture is already over; this ends only the first side's own.
  mFirst.EndCapture();
}

// A gesture on either side is repeated on the other; every begin there is matched by one end, whatever
// happens to the connection in the middle of the gesture.
struct SConnectionGestureCase
{
  char const* mName;
  // Selects the side that is dragged; the other one is the follower.
  bool mFromSecond;
  // The expected number of begins on the follower, and of ends as well.
  int mFollowerBegins;
  // Runs in the middle of the gesture. It receives the owning pointer by reference, so that a case
  // can destroy the connection.
  std::function<void(std::unique_ptr<CCaptureParamConnection>&, CRangeParam& other)> mAction;
};

// The first two rows leave the connection alone and the others disturb it during the gesture.
// Pausing and resuming ends the follower's gesture once and begins it again while the drag goes
// on, so that row expects two begins; the rest expect one.
const SConnectionGestureCase kConnectionGestureCases[] = {
    {"drag first", false, 1, [](std::unique_ptr<CCaptureParamConnection>&, CRangeParam&) {}},
    {"drag second", true, 1, [](std::unique_ptr<CCaptureParamConnection>&, CRangeParam&) {}},
    {"disconnected", false, 1, [](std::unique_ptr<CCaptureParamConnection>& c, CRangeParam&) { c->Disconnect(); }},
    {"second replaced", false, 1, [](std::unique_ptr<CCaptureParamConnection>& c, CRangeParam& other) {
       c->SetSecondParam(&other);
     }},
    {"disabled", true, 1, [](std::unique_ptr<CCaptureParamConnection>& c, CRangeParam&) { c->Enable(false); }},
    {"paused and resumed", false, 2, [](std::unique_ptr<CCaptureParamConnection>& c, CRangeParam&) {
       c->Pause(true);
       c->Pause(false);
     }},
    {"destroyed", false, 1, [](std::unique_ptr<CCaptureParamConnection>& c, CRangeParam&) { c.reset(); }},
};

TEST(CConnectionGestureTest, EveryBeginIsMatchedByOneEnd)
{
  for (SConnectionGestureCase const& row : kConnectionGestureCases)
  {
    CRangeParam first(0.0, 1.0, 0.0);
    CRangeParam second(0.0, 1.0, 0.0);
    CRangeParam other(0.0, 1.0, 0.0);
    // Created after the three parameters, so it is also destroyed before them and never holds a
    // dead side.
    std::unique_ptr<CCaptureParamConnection> connection(new CCaptureParamConnection());
    connection->SetFirstParam(&first);
    connection->SetSecondParam(&second);
    connection->Enable(true);

    CRangeParam& dragged = row.mFromSecond ? second : first;
    CRangeParam& follower = row.mFromSecond ? first : second;
    // The recorders are attached before the drag starts, or they would miss its first begin.
    CGestureRecorder draggedGestures(dragged);
    CGestureRecorder followerGestures(follower);
    CGestureRecorder otherGestures(other);
    dragged.BeginCapture();
    EXPECT_TRUE(follower.IsCaptured()) << row.mName;
    // From here on the connection may be gone, so the rest of the loop touches only the
    // parameters.
    row.mAction(connection, other);
    EXPECT_TRUE(dragged.IsCaptured()) << row.mName << ": the user's own gesture goes on";
    dragged.SetValue(0.5);
    dragged.EndCapture();

    EXPECT_FALSE(dragged.IsCaptured()) << row.mName;
    EXPECT_FALSE(follower.IsCaptured()) << row.mName;
    EXPECT_FALSE(other.IsCaptured()) << row.mName;
    EXPECT_EQ(draggedGestures.GetBegins(), 1) << row.mName;
    EXPECT_EQ(draggedGestures.GetEnds(), 1) << row.mName;
    EXPECT_EQ(followerGestures.GetBegins(), row.mFollowerBegins) << row.mName;
    EXPECT_EQ(followerGestures.GetEnds(), row.mFollowerBegins) << row.mName;
    // Only the replacement row connects this parameter, and whether it joins the running gesture
    // is left open; what counts is that nothing begun on it stays unfinished.
    EXPECT_EQ(otherGestures.GetBegins(), otherGestures.GetEnds()) << row.mName;
  }
}

TEST(CConnectionGestureTest, TheOtherSidesOwnGestureIsLeftAlone)
{
  CRangeParam first(0.0, 1.0, 0.0);
  CRangeParam second(0.0, 1.0, 0.0);
  CCaptureParamConnection connection;
  connection.SetFirstParam(&first);
  connection.SetSecondParam(&second);
  connection.Enable(true);
  second.BeginCapture();
  // The second side's gesture is the original and the first side's is its repetition, so disabling
  // has to end only the latter.
  EXPECT_TRUE(first.IsCaptured());
  connection.Enable(false);
  EXPECT_FALSE(first.IsCaptured()) << "the gesture the connection began ends";
  EXPECT_TRUE(second.IsCaptured()) << "the user's gesture goes on";
  second.EndCapture();
}

TEST(CConnectionGestureTest, EndingOneSideEndsOnlyWhatTheConnectionBegan)
{
  CRangeParam first(0.0, 1.0, 0.0);
  CRangeParam second(0.0, 1.0, 0.0);
  CCaptureParamConnection connection;
  connection.SetFirstParam(&first);
  connection.SetSecondParam(&second);

  // Both sides in gestures of their own when the connection is switched on: nothing was begun by it.
  first.BeginCapture();
  second.BeginCapture();
  // Both sides are already captured, so the connection has nothing to begin and must later have
  // nothing to end.
  connection.Enable(true);
  first.EndCapture();
  EXPECT_TRUE(second.IsCaptured()) << "the second side's own gesture goes on";
  second.EndCapture();
  EXPECT_FALSE(first.IsCaptured());

  // The host's gesture on the second side, repeated on the first; the user's gesture on the first side,
  // which was already captured, ends first.
  second.BeginCapture();
  EXPECT_TRUE(first.IsCaptured());
  first.BeginCapture();
  // Ends the first side while it also carries the repeated gesture. The second side was not begun
  // by the connection, so this end must not be sent back to it.
  first.EndCapture();
  EXPECT_TRUE(second.IsCaptured()) << "the host's gesture goes on";
  second.EndCapture();
  EXPECT_FALSE(first.IsCaptured());
  EXPECT_FALSE(second.IsCaptured());
}

} // namespace
