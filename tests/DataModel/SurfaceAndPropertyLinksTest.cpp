// The surface and custom-property links: the one-way link protocol on their two value types.

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCaptureCustomProperty.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/DataModel/TCaptureObjectLink.h"
#include "Corvel/Math/CConstantFunction.h"

namespace SurfaceAndPropertyLinksTestUnit {
namespace {

using namespace Corvel::DataModel::Objects;

// Bundles what the typed tests need for one value type: the object, its link, and a Change
// function that writes a value. A new kind must supply the same three names and be added to Kinds.
struct SSurfaceKind
{
  typedef CCaptureSurface Object;
  typedef CCaptureSurfaceLink Link;
  static void Change(Object& object, double value) { object.SetValue(Corvel::Math::CConstantBinaryFunction(value)); }
};

struct SPropertyKind
{
  typedef CCaptureCustomProperty Object;
  typedef CCaptureCustomPropertyLink Link;
  // The number is ignored, so each call writes an equal empty value. The shared tests can
  // therefore count notifications but must not compare values, and they rely on the property
  // notifying even when nothing differs.
  static void Change(Object& object, double) { object.SetValue(CEmptyDynamicPropertyValue()); }
};

// Counts the notifications of an event.
class CCounter
{
public:
  explicit CCounter(Corvel::Core::IEventProvider& event) : mEvent(event), mListener(this, &CCounter::OnEvent)
  {
    mEvent.AddListener(&mListener);
  }
  // The event was given the address of mListener, so it has to be removed before that member is
  // destroyed. This also means the event must outlive the counter.
  ~CCounter() { mEvent.RemoveAllListenersOf(&mListener); }
  // The listener points back at this very object, so a copied counter would carry a command that
  // still counts into the original.
  CCounter(CCounter const&) = delete;
  CCounter& operator=(CCounter const&) = delete;
  int mCount = 0;

private:
  void OnEvent() { ++mCount; }
  Corvel::Core::IEventProvider& mEvent;
  Corvel::Core::TCommand<CCounter> mListener;
};

// A source and a destination, the link between them (enabled) and the writes the destination sees.
template <class TKind>
class SurfaceAndPropertyLinkTest : public ::testing::Test
{
protected:
  SurfaceAndPropertyLinkTest() : mWrites(mDestination.GetValueChangedEvent()) {}

  // Enabling comes last, when both ends are set, and writes the destination at once. An option
  // that suppresses this first write has to be set before calling Connect.
  void Connect()
  {
    mLink.SetSource(&mSource);
    mLink.SetDestination(&mDestination);
    mLink.Enable(true);
  }

  // The order of these members matters: mWrites listens to an event of mDestination, so it must
  // come after it, and mLink comes last so that it is destroyed first, while both ends still
  // exist.
  typename TKind::Object mSource;
  typename TKind::Object mDestination;
  CCounter mWrites;
  typename TKind::Link mLink;
};

typedef ::testing::Types<SSurfaceKind, SPropertyKind> Kinds;
TYPED_TEST_SUITE(SurfaceAndPropertyLinkTest, Kinds);

TYPED_TEST(SurfaceAndPropertyLinkTest, EnableNotifiesOnlyChanges)
{
  CCounter changes(this->mLink.GetEnableChangedEvent());
  this->mLink.Enable(true);
  this->mLink.Enable(true);
  // A new link is disabled, so only the first of the two calls changes the flag. Switching off and
  // on again adds two more changes, which gives the 3 below.
  EXPECT_EQ(1, changes.mCount);
  this->mLink.Enable(false);
  this->mLink.Enable(true);
  EXPECT_EQ(3, changes.mCount);
}

TYPED_TEST(SurfaceAndPropertyLinkTest, ResumingWritesTheCurrentSourceValue)
{
  this->Connect();
  // The number of writes made while connecting is left open, apart from being at least one, so the
  // later checks count from this value.
  const int connected = this->mWrites.mCount;
  EXPECT_GE(connected, 1);
  this->mLink.Pause(true);
  TypeParam::Change(this->mSource, 2.0);
  EXPECT_EQ(connected, this->mWrites.mCount) << "paused";
  // The change made during the pause is not lost: resuming writes the source's present value
  // exactly once, and later changes pass through again one by one.
  this->mLink.Pause(false);
  EXPECT_EQ(connected + 1, this->mWrites.mCount);
  TypeParam::Change(this->mSource, 3.0);
  EXPECT_EQ(connected + 2, this->mWrites.mCount);
}

TYPED_TEST(SurfaceAndPropertyLinkTest, ModifyOnlyWritesSourceChanges)
{
  this->mLink.SetTriggerOnModifyOnly(true);
  this->Connect();
  EXPECT_EQ(0, this->mWrites.mCount);
  // Resuming normally writes the destination, but with this option it must not, because the source
  // did not change during the pause.
  this->mLink.Pause(true);
  this->mLink.Pause(false);
  EXPECT_EQ(0, this->mWrites.mCount);
  TypeParam::Change(this->mSource, 2.0);
  EXPECT_EQ(1, this->mWrites.mCount);
}

TYPED_TEST(SurfaceAndPropertyLinkTest, SwitchingOffMidGestureEndsTheDestinationGesture)
{
  this->Connect();
  this->mSource.BeginCapture();
  EXPECT_TRUE(this->mDestination.IsCaptured());
  // The link has to end the destination's gesture here itself. Once disabled it no longer follows
  // the source, so the EndCapture below would come too late and leave the destination captured.
  this->mLink.Enable(false);
  EXPECT_FALSE(this->mDestination.IsCaptured());
  this->mSource.EndCapture();
  EXPECT_FALSE(this->mDestination.IsCaptured());
}

TYPED_TEST(SurfaceAndPropertyLinkTest, SourceMidGestureIsJoinedAndLeft)
{
  this->mLink.SetDestination(&this->mDestination);
  this->mLink.Enable(true);
  this->mSource.BeginCapture();
  const int before = this->mWrites.mCount;
  // The source began its gesture before it was attached, so the link gets no begin notification
  // and has to take the captured state from the source when it is set.
  this->mLink.SetSource(&this->mSource);
  EXPECT_TRUE(this->mDestination.IsCaptured());
  EXPECT_EQ(before + 1, this->mWrites.mCount) << "the new source's value is written at once";
  this->mSource.EndCapture();
  EXPECT_FALSE(this->mDestination.IsCaptured());
}

TYPED_TEST(SurfaceAndPropertyLinkTest, FlagsSurviveDisconnection)
{
  this->Connect();
  this->mLink.Pause(true);
  this->mLink.Disconnect();
  EXPECT_EQ(nullptr, this->mLink.GetSource());
  EXPECT_EQ(nullptr, this->mLink.GetDestination());
  EXPECT_TRUE(this->mLink.IsEnabled());
  EXPECT_TRUE(this->mLink.IsPaused());
  // The source changes while it is not attached to the link, so the link cannot learn of it
  // through a notification.
  TypeParam::Change(this->mSource, 4.0);
  this->mLink.SetSource(&this->mSource);
  this->mLink.SetDestination(&this->mDestination);
  // Sampled after both ends are back, so the one extra write expected below can only come from
  // resuming.
  const int reconnected = this->mWrites.mCount;
  this->mLink.Pause(false);
  EXPECT_EQ(reconnected + 1, this->mWrites.mCount);
}

} // namespace
} // namespace SurfaceAndPropertyLinksTestUnit
