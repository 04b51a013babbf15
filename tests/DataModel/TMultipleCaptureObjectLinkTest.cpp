// The ends of a multiple link: its sources and destinations, the per-source listeners and the forwarding
// of edit gestures.

#include "Corvel/DataModel/TMultipleCaptureObjectLink.h"

#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "DataModel/LinkTestSupport.h"

namespace TMultipleCaptureObjectLinkTestUnit {
namespace {

using namespace Corvel::DataModel::Objects;
using CorvelTest::CGestureRecorder;

// A multiple link whose update only counts, remembering the source of each call.
class CCountingLink
    : public Corvel::DataModel::TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>
{
public:
  // By the time the base destructor runs, calls to Update no longer reach this override, so the
  // link lets go of its sources here, while the object is still whole.
  ~CCountingLink() override { Disconnect(); }
  std::vector<IConstCaptureParam*> mUpdates;

protected:
  void Update(IConstCaptureParam* changed) override { mUpdates.push_back(changed); }
};

TEST(MultipleLinkEndsTest, SharedObjectsForwardAGestureToTheOthersOnly)
{
  // The params are declared before the link, so they are destroyed after it and are still alive
  // when its destructor disconnects.
  CCaptureParam a;
  CCaptureParam b;
  CCaptureParam c;
  CCountingLink link;
  link.Enable(true);
  for (CCaptureParam* param : {&a, &b, &c})
    link.AddSource(param);
  for (CCaptureParam* param : {&a, &b, &c})
    link.AddDestination(param);
  CGestureRecorder gestureA(a);
  CGestureRecorder gestureB(b);
  CGestureRecorder gestureC(c);
  // b is both a source and a destination. Its own begin is forwarded to a and c but not back to b,
  // so each recorder counts one and b does not count two.
  b.BeginCapture();
  EXPECT_EQ(1, gestureA.GetBegins());
  EXPECT_EQ(1, gestureB.GetBegins());
  EXPECT_EQ(1, gestureC.GetBegins());
  b.EndCapture();
  EXPECT_EQ(1, gestureA.GetEnds());
  EXPECT_EQ(1, gestureB.GetEnds());
  EXPECT_EQ(1, gestureC.GetEnds());
  EXPECT_FALSE(a.IsCaptured());
  EXPECT_FALSE(c.IsCaptured());
}

TEST(MultipleLinkEndsTest, CapturedDestinationGetsNoSecondBegin)
{
  CCaptureParam source;
  CCaptureParam destination;
  CCountingLink link;
  link.Enable(true);
  link.AddSource(&source);
  link.AddDestination(&destination);
  destination.BeginCapture();
  // Attached after the destination's own BeginCapture, so a begin counted here could only be one
  // forwarded from the source.
  CGestureRecorder gesture(destination);
  source.BeginCapture();
  EXPECT_EQ(0, gesture.GetBegins());
  source.EndCapture();
  destination.EndCapture();
}

TEST(MultipleLinkEndsTest, SourceListedTwiceUpdatesTwicePerChange)
{
  CorvelTest::CRangeParam source(0.0, 10.0, 1.0);
  CCaptureParam destination;
  CCountingLink link;
  link.Enable(true);
  link.AddSource(&source);
  link.AddSource(&source);
  link.AddDestination(&destination);
  EXPECT_EQ(2, link.GetSourcesCount());
  // Drops the updates that the wiring itself may have caused, so that the change below is counted
  // alone.
  link.mUpdates.clear();
  source.SetValue(5.0);
  EXPECT_EQ((std::vector<IConstCaptureParam*>{&source, &source}), link.mUpdates);
}

TEST(MultipleLinkEndsTest, AdditionsUpdateUnlessModifyOnly)
{
  CorvelTest::CRangeParam first(0.0, 10.0, 1.0);
  CorvelTest::CRangeParam fourth(0.0, 10.0, 4.0);
  CCaptureParam destination;
  for (bool modify : {false, true})
  {
    CCountingLink link;
    link.SetTriggerOnModifyOnly(modify);
    link.Enable(true);
    link.AddSource(&first);
    link.AddDestination(&destination);
    link.mUpdates.clear();
    link.AddSource(&fourth);
    // Without modify-only the addition gives one update and the change below a second one; with it
    // the counts are 0 and then 1.
    EXPECT_EQ(modify ? 0u : 1u, link.mUpdates.size()) << modify;
    fourth.SetValue(5.0);
    EXPECT_EQ(modify ? 1u : 2u, link.mUpdates.size()) << "source changes always update";
    // fourth outlives the loop, so its value goes back to 4.0; otherwise SetValue(5.0) would
    // change nothing in the second pass.
    fourth.SetValue(4.0);
  }
}

TEST(MultipleLinkEndsTest, DisconnectForgetsEverything)
{
  CorvelTest::CRangeParam source(0.0, 10.0, 1.0);
  CCaptureParam destination;
  CCountingLink link;
  link.Enable(true);
  link.AddSource(&source);
  link.AddDestination(&destination);
  link.Disconnect();
  EXPECT_EQ(0, link.GetSourcesCount());
  EXPECT_EQ(0, link.GetDestinationsCount());
  // Clears what came before, so that an update found below must stem from a source that is still
  // being listened to.
  link.mUpdates.clear();
  source.SetValue(3.0);
  EXPECT_TRUE(link.mUpdates.empty());
}

} // namespace
} // namespace TMultipleCaptureObjectLinkTestUnit
