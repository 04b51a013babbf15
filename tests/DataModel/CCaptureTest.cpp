/*
 * Checks the begin and end rules of capture state, the flag that marks a user's gesture in
 * progress. One typed suite runs the same tests on every class listed in CaptureObjects, so they
 * must all ignore repeated calls and change the flag before notifying. A last test links a
 * parameter's events to a separate capture object, which then follows the parameter's gesture.
 */
#include "Corvel/DataModel/CCapture.h"

#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "DataModel/TestListener.h"

using Corvel::Core::CCapture;
using Corvel::Core::ICapture;
using CorvelTest::CCountingListener;

namespace {

// Every object that stores its own capture state follows the same rules.
template <class T>
class CaptureRulesTest : public ::testing::Test
{
};

using CaptureObjects = ::testing::Types<CCapture, Corvel::DataModel::Objects::CCaptureParam,
                                        Corvel::DataModel::Objects::CCaptureString, Corvel::DataModel::CCaptureText>;
TYPED_TEST_SUITE(CaptureRulesTest, CaptureObjects);

TYPED_TEST(CaptureRulesTest, RepeatedCallsInOneDirectionAreIgnored)
{
  TypeParam object;
  // Going through the interface keeps the test to what the listed types share.
  ICapture& capture = object;
  CCountingListener begins(capture.GetBeginCaptureEvent());
  CCountingListener ends(capture.GetEndCaptureEvent());
  EXPECT_FALSE(capture.IsCaptured());

  // An end without a begin is ignored: no state change and no event.
  capture.EndCapture();
  EXPECT_FALSE(capture.IsCaptured());
  EXPECT_EQ(ends.GetCount(), 0);

  std::vector<bool> states;
  capture.BeginCapture();
  states.push_back(capture.IsCaptured());
  capture.BeginCapture();
  states.push_back(capture.IsCaptured());
  capture.EndCapture();
  states.push_back(capture.IsCaptured());
  capture.EndCapture();
  states.push_back(capture.IsCaptured());
  EXPECT_EQ(states, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(begins.GetCount(), 1);
  EXPECT_EQ(ends.GetCount(), 1);
}

TYPED_TEST(CaptureRulesTest, ListenersSeeTheNewState)
{
  TypeParam object;
  ICapture& capture = object;
  // Both flags start at the opposite of the expected result, so a listener that is never called
  // also fails the test.
  bool seenAtBegin = false;
  bool seenAtEnd = true;
  CCountingListener begins(capture.GetBeginCaptureEvent(), [&] { seenAtBegin = capture.IsCaptured(); });
  CCountingListener ends(capture.GetEndCaptureEvent(), [&] { seenAtEnd = capture.IsCaptured(); });
  capture.BeginCapture();
  capture.EndCapture();
  EXPECT_TRUE(seenAtBegin);
  EXPECT_FALSE(seenAtEnd);
}

TEST(CCaptureTest, MirrorFollowsAParametersGesture)
{
  Corvel::DataModel::Objects::CCaptureParam param;
  CCapture mirror;
  Corvel::Core::TCommand<CCapture> begin(&mirror, &CCapture::BeginCapture);
  Corvel::Core::TCommand<CCapture> end(&mirror, &CCapture::EndCapture);
  param.GetBeginCaptureEvent().AddListener(&begin);
  param.GetEndCaptureEvent().AddListener(&end);
  CCountingListener mirrorBegins(mirror.GetBeginCaptureEvent());
  CCountingListener mirrorEnds(mirror.GetEndCaptureEvent());

  param.BeginCapture();
  EXPECT_TRUE(mirror.IsCaptured());
  // The parameter drops this repeated begin before raising an event, so the mirror hears of one
  // begin only.
  param.BeginCapture();
  param.SetValue(1.0);
  param.EndCapture();
  EXPECT_FALSE(mirror.IsCaptured());
  param.EndCapture();
  EXPECT_EQ(mirrorBegins.GetCount(), 1);
  EXPECT_EQ(mirrorEnds.GetCount(), 1);

  // The commands are declared after param and so are destroyed before it. Removing them here keeps
  // the parameter's events from holding pointers to dead commands.
  param.GetBeginCaptureEvent().RemoveAllListenersOf(&begin);
  param.GetEndCaptureEvent().RemoveAllListenersOf(&end);
}

} // namespace
