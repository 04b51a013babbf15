/*
 * Exercises a map that records a curve over time as a ring of colour slots in a bitmap. Time comes
 * from a hand-driven host clock and a stub timer, so a test advances the clock, fires the timer,
 * and the drawer then adds the slots that have come due. Drawing splits the ring at the write
 * position into a newest and an older part, which keeps the latest slot at the end. A write
 * position of -1 means nothing has been recorded since the history was last reset.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/System/Private/HostClock.h"
#include "DataModel/GUIWidgets/GraphTestSupport.h"
#include "DataModel/TestListener.h"

namespace CGUICurveOverTimeColorMapTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUICurveOverTimeColorMap;
using Corvel::DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer;
using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

typedef Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Negate> CZeroOnRange;  // clipped to 0
// Ceil leaves exactly 0 at 0, so the lowest input stays black; the tests therefore sample row 10,
// well above it.
typedef Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Ceil> COneOnRange;    // 1 above 0

std::string Text(C2DRectangle const& r)
{
  return std::to_string(r.mX) + ", " + std::to_string(r.mY) + ", " + std::to_string(r.mWidth) + ", " +
         std::to_string(r.mHeight);
}

// Host ticks in nanoseconds that move only when the test says so.
class CManualHostClock : public Corvel::System::Private::IHostClockSource
{
public:
  // Replaces the process-wide clock source and keeps the previous one, which the destructor puts
  // back.
  CManualHostClock() { mPrevious = Corvel::System::Private::SetHostClockSource(this); }
  ~CManualHostClock() override { Corvel::System::Private::SetHostClockSource(mPrevious); }
  uint64_t GetTicks() override { return mTicks; }
  // A 1:1 timebase makes one tick one nanosecond, so AdvanceMs multiplies by a million.
  void GetTimebase(uint32_t& numerator, uint32_t& denominator) override { numerator = denominator = 1; }
  void AdvanceMs(double ms) { mTicks += static_cast<uint64_t>(ms * 1000000.0); }

private:
  uint64_t mTicks = 1000000000;
  Corvel::System::Private::IHostClockSource* mPrevious;
};

// Holds a single command and runs it on the calling thread when told to. A second registration
// replaces the first without unregistering it.
class CTimers : public Corvel::System::ITimerProvider
{
public:
  void RegisterTimer(int periodMs, Corvel::Core::ICommand* command) override
  {
    mPeriod = periodMs;
    mCommand = command;
    ++mRegistrations;
  }
  void UnregisterTimer(Corvel::Core::ICommand* command, bool destroy) override
  {
    // The comparison matters when a map is replaced: the new map registers before the old one
    // unregisters, and the old one must not clear the new command.
    if (command == mCommand)
      mCommand = nullptr;
    ++mUnregistrations;
    if (destroy)
      delete command;
  }
  void Fire()
  {
    if (mCommand != nullptr)
      mCommand->Execute();
  }
  Corvel::Core::ICommand* mCommand = nullptr;
  int mPeriod = 0;
  int mRegistrations = 0;
  int mUnregistrations = 0;
};

class CColorMapTest : public ::testing::Test
{
protected:
  CColorMapTest()
  {
    SetUpCurve(mCurve, MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 1.0, 0.0),
               CIdentityFunction());
    mMap.reset(new CGUICurveOverTimeColorMap(&mCurve, &mTimers));
    Drawer().SetSize(C2DSize(100, 50));
    mTimers.Fire();  // takes the size: a new, empty history from now
  }
  CGUICurveOverTimeColorMapDrawer& Drawer() { return mMap->GetDrawer(); }
  // Advances the clock and runs the timer.
  void Step(double ms)
  {
    // The clock has to move first, since the timer run works out the elapsed time from it.
    mClock.AdvanceMs(ms);
    mTimers.Fire();
  }
  // Row by row, with no padding between the 32-bit rows. In the horizontal layout x is the slot
  // and y the input; in the vertical one they swap. The caller must have a bitmap and stay within
  // it.
  uint32_t Pixel(int x, int y) const
  {
    Corvel::Graphics::CDIBBitmap const& bitmap = mMap->GetDrawer().GetHistoryBitmap();
    return static_cast<uint32_t const*>(bitmap.GetPixels())[y * bitmap.GetSize().mWidth + x];
  }
  CRecordingDrawSurface Draw()
  {
    CRecordingDrawSurface surface;
    Drawer().Draw(surface, nullptr);
    return surface;
  }

  // Declared first so that it is installed before the map exists and removed after the map is
  // gone. The timers and the curve likewise outlive the map, which unregisters from the timers
  // when destroyed.
  CManualHostClock mClock;
  CTimers mTimers;
  CCaptureCurve mCurve;
  std::unique_ptr<CGUICurveOverTimeColorMap> mMap;
};

TEST_F(CColorMapTest, DefaultsKeepOneSlotPerPixelOfFiftyMilliseconds)
{
  EXPECT_EQ(mTimers.mPeriod, 50);
  EXPECT_EQ(mTimers.mRegistrations, 1);
  EXPECT_FALSE(Drawer().IsTransparent());
  CRedrawCounter redraws(Drawer());
  Step(50);
  EXPECT_EQ(Drawer().GetHistorySize(), C2DSize(100, 50));
  EXPECT_EQ(Drawer().GetHistoryBitmap().GetSize(), C2DSize(100, 50));
  EXPECT_EQ(Drawer().GetValueCount(), 50u);
  // A recording starts from slot 0, so the first slot due lands at index 1.
  EXPECT_EQ(Drawer().GetWritePosition(), 1);
  EXPECT_EQ(redraws.mCount, 1);
  // Input grows upwards: row 0 is t = 1 (white), row 49 is t = 0 (black); opaque 0xFFRRGGBB words.
  EXPECT_EQ(Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1, 49), 0xFF000000u);
  EXPECT_EQ(Pixel(2, 0), 0u);
  Step(50);
  EXPECT_EQ(Drawer().GetWritePosition(), 2);

  // The newest slot ends at the right edge; the older lap fills the start.
  CRecordingDrawSurface surface = Draw();
  // The write position is 2, so slots 0 to 2 form the newest part, three wide and ending at 100;
  // slots 3 to 99 go in front of it, although they are still empty.
  ASSERT_EQ(surface.Of("stretch").size(), 2u);
  SDrawCall const newest = surface.Of("stretch")[0];
  EXPECT_EQ(Text(newest.mSource), "0, 0, 3, 50");
  EXPECT_EQ(Text(newest.mDestination), "97, 0, 3, 50");
  SDrawCall const older = surface.Of("stretch")[1];
  EXPECT_EQ(Text(older.mSource), "3, 0, 97, 50");
  EXPECT_EQ(Text(older.mDestination), "0, 0, 97, 50");
}

TEST_F(CColorMapTest, SkippedSlotsInterpolateBetweenTheStoredOnes)
{
  mCurve.SetValue(CZeroOnRange());
  Step(50);
  ASSERT_EQ(Drawer().GetWritePosition(), 1);
  mCurve.SetValue(COneOnRange());
  Step(125);  // 2.5 slots, rounded to 3
  EXPECT_EQ(Drawer().GetWritePosition(), 4);
  // The picture is grey, so the lowest byte stands for all channels. Three slots were added, and
  // the first two are a third and two thirds of the way from 0 to 255.
  uint32_t const third = Pixel(2, 10) & 0xFFu;
  uint32_t const twoThirds = Pixel(3, 10) & 0xFFu;
  EXPECT_NEAR(third, 85u, 1u);
  EXPECT_NEAR(twoThirds, 170u, 1u);
  EXPECT_EQ(Pixel(4, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1, 10), 0xFF000000u);
  // The half slot taken in advance is paid back: 25 ms add nothing, 50 ms one slot.
  Step(25);
  EXPECT_EQ(Drawer().GetWritePosition(), 4);
  Step(25);
  EXPECT_EQ(Drawer().GetWritePosition(), 5);
}

TEST_F(CColorMapTest, VerticalOrientationRunsSlotsDownAndEndsAtTheBottom)
{
  Drawer().SetOrientation(1);
  Step(50);
  // The input now runs across the width, so there are 100 values per slot.
  EXPECT_EQ(Drawer().GetValueCount(), 100u);
  // Input along x from the left.
  EXPECT_EQ(Pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(Pixel(99, 1), 0xFFFFFFFFu);
  CRecordingDrawSurface surface = Draw();
  ASSERT_EQ(surface.Of("stretch").size(), 2u);
  // Slots 0 and 1 make two rows, placed at 50 - 2 = 48 to end at the bottom edge.
  EXPECT_EQ(Text(surface.Of("stretch")[0].mDestination), "0, 48, 100, 2");
  EXPECT_EQ(Text(surface.Of("stretch")[0].mSource), "0, 0, 100, 2");
}

TEST_F(CColorMapTest, DegenerateHistoriesRecordNothing)
{
  struct SCase
  {
    char const* mName;
    C2DSize mSize;
    int mDuration;
  } const cases[] = {
      {"one slot wide", C2DSize(1, 50), 5000},
      {"one row high", C2DSize(100, 1), 5000},
      {"zero duration", C2DSize(100, 50), 0},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The new map is constructed before the old one is destroyed, so the timer stub sees the
    // registration first and the unregistration second.
    mMap.reset(new CGUICurveOverTimeColorMap(&mCurve, &mTimers));
    Drawer().SetSize(c.mSize);
    Drawer().SetDuration(c.mDuration);
    CRedrawCounter redraws(Drawer());
    // At 50 ms per slot this would be ten slots in a usable history.
    Step(500);
    EXPECT_EQ(Drawer().GetWritePosition(), -1);
    EXPECT_EQ(redraws.mCount, 0);
    EXPECT_TRUE(Draw().mCalls.empty());
  }
}

TEST_F(CColorMapTest, SteppedInputSamplesItsPositionsWhateverTheHeight)
{
  mMap->GetCurveViewer().GetInputRange().SetPositionsCount(16);
  // Fires without moving the clock, so the new history size is taken over before any slot is due.
  mTimers.Fire();
  Step(50);
  EXPECT_EQ(Drawer().GetHistorySize(), C2DSize(100, 16));
  EXPECT_EQ(Drawer().GetHistoryBitmap().GetSize(), C2DSize(100, 16));
  EXPECT_EQ(Drawer().GetValueCount(), 16u);
  EXPECT_EQ(Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1, 15), 0xFF000000u);
  // The 16 rows are stretched to the drawer's height when drawn; the bitmap itself does not grow.
  EXPECT_EQ(Draw().Of("stretch")[0].mSource.mHeight, 16);
}

TEST_F(CColorMapTest, PausedRecordsNothingAndResumesEmpty)
{
  Step(100);
  ASSERT_EQ(Drawer().GetWritePosition(), 2);
  CRedrawCounter redraws(Drawer());
  Drawer().SetPaused(true);
  EXPECT_TRUE(Drawer().IsPaused());
  Step(500);
  EXPECT_EQ(Drawer().GetWritePosition(), 2);
  EXPECT_EQ(redraws.mCount, 0);
  // Resuming clears the history, and the 500 ms spent paused are not made up: the following 50 ms
  // add one slot, not eleven.
  Drawer().SetPaused(false);
  EXPECT_EQ(Drawer().GetWritePosition(), -1);
  EXPECT_EQ(Pixel(1, 0), 0u);  // the old picture is gone
  Step(50);
  EXPECT_EQ(Drawer().GetWritePosition(), 1);
}

TEST_F(CColorMapTest, SettingsAndExtraPixelsAnnounceThemselves)
{
  CorvelTest::CCountingListener settings(Drawer().GetSettingsChangedEvent());
  CorvelTest::CCountingListener changes(Drawer().GetChangeEventProvider());
  Drawer().SetLowColor(CColor(255, 0, 0));
  Drawer().SetLowColor(CColor(255, 0, 0));
  Drawer().SetAntiAlias(true);
  Drawer().SetSampleRate(0.5f);
  // Four calls, three notifications: repeating the same colour adds none.
  EXPECT_EQ(settings.GetCount(), 3);
  EXPECT_EQ(Drawer().GetXExtraPixels(), 0.0);
  mMap->GetCurveViewer().GetInputRange().SetZoom(2.0);
  EXPECT_EQ(changes.GetCount(), 1);
  // The extra pixels are the width times the zoom minus one: 100 * (2 - 1) = 100, and 300 once the
  // width is 300.
  EXPECT_EQ(Drawer().GetXExtraPixels(), 100.0);
  Drawer().SetSize(C2DSize(300, 50));
  EXPECT_EQ(changes.GetCount(), 2);
  EXPECT_EQ(Drawer().GetXExtraPixels(), 300.0);
  Step(50);
  // The sample rate of 0.5 halves both sides, 300 by 50 to 150 by 25, while the zoom leaves the
  // history size alone.
  EXPECT_EQ(Drawer().GetHistorySize(), C2DSize(150, 25));
}

TEST_F(CColorMapTest, DestructionUnregistersTheRefreshCommand)
{
  mMap.reset();
  EXPECT_EQ(mTimers.mUnregistrations, 1);
  EXPECT_EQ(mTimers.mCommand, nullptr);
}

// A long stall rewrites the ring once: the oldest slot then sits one slot's step from the previous values.
TEST_F(CColorMapTest, StallAddsAtMostOneLap)
{
  mCurve.SetValue(CZeroOnRange());
  Step(50);
  mCurve.SetValue(COneOnRange());
  Step(3600000.0);  // an hour: 72,000 slots due
  // 72,000 slots are 720 full laps of 100, so the write position returns to 1 even though a single
  // lap is written.
  EXPECT_EQ(Drawer().GetWritePosition(), 1);
  EXPECT_EQ(Pixel(1, 10), 0xFFFFFFFFu);
  // Slot 2 follows the write position and is therefore the oldest: 255 / 100 is about 2.5. Slot 0
  // is the last before the newest.
  EXPECT_LE(Pixel(2, 10) & 0xFFu, 3u);         // 1/100 of the way
  EXPECT_NEAR(Pixel(0, 10) & 0xFFu, 252u, 2u);  // 99/100
  // The phase is kept: the next 50 ms add one slot.
  Step(50);
  EXPECT_EQ(Drawer().GetWritePosition(), 2);
}

// A history the toolkit refuses to allocate (beyond its largest side) records and draws nothing.
TEST_F(CColorMapTest, RefusedBitmapRecordsNothing)
{
  Drawer().SetSampleRate(200.0f);  // 20,000 slots
  Step(50);
  EXPECT_EQ(Drawer().GetHistoryBitmap().GetPixels(), nullptr);
  EXPECT_EQ(Drawer().GetWritePosition(), -1);
  EXPECT_TRUE(Draw().mCalls.empty());
  // Back to an allocatable size, recording resumes.
  Drawer().SetSampleRate(1.0f);
  // As in the fixture, a timer run with no time passed takes over the new size first, so the next
  // 50 ms count as one slot.
  mTimers.Fire();
  Step(50);
  EXPECT_EQ(Drawer().GetWritePosition(), 1);
}

} // namespace
} // namespace CGUICurveOverTimeColorMapTestUnit
