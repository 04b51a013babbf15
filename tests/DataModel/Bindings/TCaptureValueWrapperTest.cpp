/*
 * Checks the adapters that present an object's getter and setter as a capture value with an info
 * object and events. Values pass through the wrapper as double or text and are converted to the
 * member's own type on the way in and back on the way out. Notifications come either from the
 * wrapper itself or, when the object supplies an event, from that event alone. The target's
 * setters raise no events, so the tests fire them by hand and can tell the two sources apart. The
 * remaining cases cover a disconnected wrapper, a null object and a single field of a structure.
 */
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"

#include <gtest/gtest.h>

#include "Corvel/Core/C2DPoint.h"

namespace Corvel {
namespace DataModel {
namespace {

using Objects::CParamInfo;
using Objects::CStringInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

enum class EMode
{
  kOff = 0,
  kOne = 1,
  kTwo = 2
};

// An object with properties of every external type.
class CTarget
{
public:
  bool GetFlag() const { return mFlag; }
  void SetFlag(bool flag) { mFlag = flag; }
  int GetCount() const { return mCount; }
  void SetCount(int count) { mCount = count; }
  float GetLevel() const { return mLevel; }
  void SetLevel(float level) { mLevel = level; }
  EMode GetMode() const { return mMode; }
  void SetMode(EMode mode) { mMode = mode; }
  char const* GetTitle() const { return mTitle; }
  void SetTitle(char const* title) { mTitle = title; }
  Core::C2DPoint GetPosition() const { return mPosition; }
  void SetPosition(Core::C2DPoint const& position) { mPosition = position; }
  // Begin and End only count their calls and leave mBeginEvent and mEndEvent alone, so a test can
  // separate the call to the object from the object's answer.
  void Begin() { ++mBegins; }
  void End() { ++mEnds; }

  bool mFlag = true;
  int mCount = 0;
  float mLevel = 0.0f;
  EMode mMode = EMode::kOff;
  // Holds just the pointer, so titles must outlive the target; the tests pass string literals.
  char const* mTitle = "t";
  Core::C2DPoint mPosition{3, 7};
  int mBegins = 0;
  int mEnds = 0;
  Core::CEventProvider mChanged;
  Core::CEventProvider mBeginEvent;
  Core::CEventProvider mEndEvent;
};

typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, bool> CFlag;
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, int> CCount;
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, float> CLevel;
// The additional int is the number type beside the enum: 2.9 becomes 2 and then kTwo.
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, EMode, int> CMode;
typedef TCaptureValueWrapper<CTarget, IConstStringInfo, CStringInfo, char const*> CTitle;
typedef TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, int> CConstCount;
// Here the getter and setter handle a whole C2DPoint, while the wrapped value is one int inside
// it.
typedef TCaptureValueSubStructWrapper<CTarget, IConstParamInfo, CParamInfo, Core::C2DPoint, int> CX;

TEST(TCaptureValueWrapperTest, ConversionsBothWays)
{
  CTarget target;
  // The three null arguments are the begin and end capture members and the object's value-changed
  // event.
  CFlag flag(&target, &CTarget::GetFlag, &CTarget::SetFlag, nullptr, nullptr, nullptr);
  EXPECT_EQ(1.0, flag.GetValue());
  flag.SetValue(0.0);
  EXPECT_FALSE(target.mFlag);
  // Any non-zero number counts as true; cutting 0.5 down to an integer first would give false.
  flag.SetValue(0.5);
  EXPECT_TRUE(target.mFlag);

  CCount count(&target, &CTarget::GetCount, &CTarget::SetCount, nullptr, nullptr, nullptr);
  struct SCase
  {
    double mValue;
    int mExpected;
  } const cases[] = {{2.9, 2}, {-2.9, -2}, {0.0, 0}, {1e12, 2147483647}};
  for (SCase const& c : cases)
  {
    count.SetValue(c.mValue);
    EXPECT_EQ(c.mExpected, target.mCount) << c.mValue;
    // Reading goes back to the object, so after writing 2.9 the wrapper reports 2.0.
    EXPECT_EQ(static_cast<double>(c.mExpected), count.GetValue()) << c.mValue;
  }

  CLevel level(&target, &CTarget::GetLevel, &CTarget::SetLevel, nullptr, nullptr, nullptr);
  level.SetValue(0.1);
  EXPECT_EQ(0.1f, target.mLevel);
  // 0.1 has no exact float form, and the stored 0.1f widened to double differs from the double
  // 0.1. The expected value therefore takes the same route.
  EXPECT_EQ(static_cast<double>(0.1f), level.GetValue());

  CMode mode(&target, &CTarget::GetMode, &CTarget::SetMode, nullptr, nullptr, nullptr);
  mode.SetValue(2.9);
  EXPECT_EQ(EMode::kTwo, target.mMode);
  EXPECT_EQ(2.0, mode.GetValue());

  CTitle title(&target, &CTarget::GetTitle, &CTarget::SetTitle, nullptr, nullptr, nullptr);
  EXPECT_STREQ("t", title.GetValue());
  title.SetValue("new");
  EXPECT_STREQ("new", target.mTitle);
}

TEST(TCaptureValueWrapperTest, ValueChangedFollowsTheObjectEventWhenThereIsOne)
{
  CTarget target;
  CCount own(&target, &CTarget::GetCount, &CTarget::SetCount, nullptr, nullptr, nullptr);
  CCounter ownChanges;
  own.GetValueChangedEvent().AddListener(&ownChanges);
  own.SetValue(1.0);
  own.SetValue(1.0);
  // The second write of 1.0 changes nothing in the target and still notifies, as the wrapper does
  // not compare values.
  EXPECT_EQ(2, ownChanges.mCount) << "without an object event every SetValue notifies";

  CCount relayed(&target, &CTarget::GetCount, &CTarget::SetCount, nullptr, nullptr, &target.mChanged);
  CCounter relayedChanges;
  relayed.GetValueChangedEvent().AddListener(&relayedChanges);
  relayed.SetValue(3.0);
  // The value has already reached the target, but with an object event given the wrapper stays
  // silent until that event fires.
  EXPECT_EQ(0, relayedChanges.mCount);
  target.mChanged.Notify();
  EXPECT_EQ(1, relayedChanges.mCount);

  // Disconnect removes only the wrapper's relay; the default then answers and SetValue notifies.
  CCounter other;
  target.mChanged.AddListener(&other);
  // The default of 7 differs from the target's 3, so the read after Disconnect shows which of the
  // two answered.
  relayed.GetInfoObject().SetDefault(7.0);
  relayed.Disconnect();
  target.mChanged.Notify();
  EXPECT_EQ(1, relayedChanges.mCount);
  EXPECT_EQ(1, other.mCount);
  EXPECT_EQ(7.0, relayed.GetValue());
  relayed.SetValue(9.0);
  EXPECT_EQ(3, target.mCount) << "nothing is written after Disconnect";
  // One notification came from the relay before Disconnect, the second from this SetValue itself.
  EXPECT_EQ(2, relayedChanges.mCount);
}

TEST(TCaptureValueWrapperTest, CaptureStateRules)
{
  CTarget target;
  CCount plain(&target, &CTarget::GetCount, &CTarget::SetCount, nullptr, nullptr, nullptr);
  CCounter begins;
  CCounter ends;
  plain.GetBeginCaptureEvent().AddListener(&begins);
  plain.GetEndCaptureEvent().AddListener(&ends);
  plain.BeginCapture();
  plain.BeginCapture();
  EXPECT_TRUE(plain.IsCaptured());
  plain.EndCapture();
  plain.EndCapture();
  // Without capture members the wrapper keeps its own flag, and a repeated call in the same
  // direction raises no event.
  EXPECT_EQ(1, begins.mCount);
  EXPECT_EQ(1, ends.mCount);

  // With capture members and object events, the object's events drive the flag, every time.
  CCount driven(&target, &CTarget::GetCount, &CTarget::SetCount, &CTarget::Begin, &CTarget::End, nullptr,
                &target.mBeginEvent, &target.mEndEvent);
  CCounter drivenBegins;
  driven.GetBeginCaptureEvent().AddListener(&drivenBegins);
  driven.BeginCapture();
  EXPECT_EQ(1, target.mBegins);
  // The call was passed on to the object, but the flag waits for the object's begin event.
  EXPECT_FALSE(driven.IsCaptured());
  target.mBeginEvent.Notify();
  target.mBeginEvent.Notify();
  EXPECT_TRUE(driven.IsCaptured());
  // Both events are relayed, although the flag was already up at the second; repeats are dropped
  // only for a flag the wrapper keeps itself.
  EXPECT_EQ(2, drivenBegins.mCount);
  target.mEndEvent.Notify();
  EXPECT_FALSE(driven.IsCaptured());

  CConstCount readOnly(&target, &CTarget::GetCount, nullptr);
  EXPECT_FALSE(readOnly.IsCaptured());
}

TEST(TCaptureValueWrapperTest, NullObjectGivesTheDefault)
{
  CTitle title(nullptr, &CTarget::GetTitle, &CTarget::SetTitle, nullptr, nullptr, nullptr);
  // With no object to ask, the answer is the info's default, an empty string and not a null
  // pointer.
  EXPECT_STREQ("", title.GetValue());
  CCounter changes;
  title.GetValueChangedEvent().AddListener(&changes);
  title.SetValue("x");
  // There is nothing to write to, yet the listener is told, as after Disconnect.
  EXPECT_EQ(1, changes.mCount);
}

TEST(TCaptureValueWrapperTest, SubStructureFieldIsWrittenBackWhole)
{
  CTarget target;
  CX x(&target, &CTarget::GetPosition, &CTarget::SetPosition, &Core::C2DPoint::GetX, &Core::C2DPoint::SetX, nullptr,
       nullptr, nullptr);
  EXPECT_EQ(3.0, x.GetValue());
  // The wrapper reads the point (3, 7), sets x to 15 after cutting the fraction, and writes (15,
  // 7) back. Building a fresh point instead would lose y.
  x.SetValue(15.9);
  EXPECT_EQ(15, target.mPosition.GetX());
  EXPECT_EQ(7, target.mPosition.GetY());
}

} // namespace
} // namespace DataModel
} // namespace Corvel
