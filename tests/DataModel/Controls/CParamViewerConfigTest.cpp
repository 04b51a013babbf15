/*
 * Checks the two-way mapping between parameter values and positions on a 0..1 axis, including
 * position counts, reversal, zoom, offset, logarithmic scale and response curves. A test fills a
 * CParamInfo, builds a CParamViewerConfig on it and compares ValueToPosition and PositionToValue
 * with hand-computed numbers. The config keeps following the info it was given by reference, so
 * the info has to outlive it and later changes to it alter the mapping. Event logs record which
 * setters notify and in what order.
 */
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CLogPositionMapper.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Math/EParamValueCurve.h"
#include "DataModel/ParamTestSupport.h"

namespace {

using Corvel::DataModel::Controls::CParamViewerConfig;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::EParamType;
using Corvel::DataModel::Objects::kParamTypeBoolean;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using Corvel::DataModel::Objects::kParamTypeTwoState;
using CorvelTest::CEventLog;

// Called before the config is built, so these setters raise none of the events a test logs. The
// default of 0 may lie outside the range, as with 20..20000; the reverse test is the one that
// reads the default position, and it passes its own.
void SetUpInfo(CParamInfo& info, EParamType type, double minimum, double maximum, double defaultValue = 0.0)
{
  info.SetType(type);
  info.SetMin(minimum);
  info.SetMax(maximum);
  info.SetDefault(defaultValue);
}

TEST(CParamViewerConfig, RealParameterMapsLinearlyBothWays)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 10.0);
  CParamViewerConfig config(info);
  // A count of -1 means a continuous axis without fixed steps.
  EXPECT_EQ(config.GetPositionsCount(), -1);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(2.5, true), 0.25);
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.25), 2.5);
  // Clamping limits the position only when asked for.
  EXPECT_DOUBLE_EQ(config.ValueToPosition(20.0, true), 1.0);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(20.0, false), 2.0);
}

struct NaturalCountCase
{
  char const* mName;
  EParamType mType;
  double mMin;
  double mMax;
  int mExpected;
};

TEST(CParamViewerConfig, NaturalPositionsCountFollowsTheType)
{
  // An integer has max - min + 1 positions: 127 - 0 + 1 = 128 and 3 - (-3) + 1 = 7. Boolean and
  // two-state have 2 whatever the range, so 1..3 does not give 3. A range of 1e300 does not fit an
  // int, and converting it directly would be undefined, so the count stops at 2147483647.
  const NaturalCountCase cases[] = {
      {"real", kParamTypeReal, 0.0, 10.0, -1},
      {"integer 0..127", kParamTypeInteger, 0.0, 127.0, 128},
      {"integer -3..3", kParamTypeInteger, -3.0, 3.0, 7},
      {"boolean", kParamTypeBoolean, 0.0, 1.0, 2},
      {"two-state", kParamTypeTwoState, 1.0, 3.0, 2},
      {"unknown type", static_cast<EParamType>(7), 0.0, 10.0, -1},
      {"integer with a huge range", kParamTypeInteger, 0.0, 1e300, 2147483647},
  };
  for (NaturalCountCase const& c : cases)
  {
    CParamInfo info;
    SetUpInfo(info, c.mType, c.mMin, c.mMax);
    CParamViewerConfig config(info);
    EXPECT_EQ(CParamViewerConfig::GetNaturalPositionsCount(info), c.mExpected) << c.mName;
    // A new config starts out with the natural count of its info.
    EXPECT_EQ(config.GetPositionsCount(), c.mExpected) << c.mName;
  }
}

struct PositionsCountCase
{
  char const* mName;
  EParamType mType;
  int mRequested;
  int mExpected;
};

TEST(CParamViewerConfig, SetPositionsCountKeepsDiscreteTypesWithinTheirNaturalCount)
{
  // A negative request restores the natural count, 128 for the integer and -1 for the real. Zero
  // is raised to 1. The upper limit of 128 applies to the integer; the real has no natural limit
  // and accepts 500.
  const PositionsCountCase cases[] = {
      {"integer, 500", kParamTypeInteger, 500, 128}, {"integer, 0", kParamTypeInteger, 0, 1},
      {"integer, -5", kParamTypeInteger, -5, 128},   {"integer, 12", kParamTypeInteger, 12, 12},
      {"real, 500", kParamTypeReal, 500, 500},       {"real, 0", kParamTypeReal, 0, 1},
      {"real, -5", kParamTypeReal, -5, -1},          {"real, -1", kParamTypeReal, -1, -1},
  };
  for (PositionsCountCase const& c : cases)
  {
    CParamInfo info;
    SetUpInfo(info, c.mType, 0.0, 127.0);
    CParamViewerConfig config(info);
    // Starts from a count that is not the natural one, so a result of 128 or -1 proves that the
    // negative request did something.
    config.SetPositionsCount(12);
    config.SetPositionsCount(c.mRequested);
    EXPECT_EQ(config.GetPositionsCount(), c.mExpected) << c.mName;
  }
}

TEST(CParamViewerConfig, PositionsCountNotifiesOnlyAChange)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeInteger, 0.0, 127.0);
  CParamViewerConfig config(info);
  CEventLog log;
  log.Watch(config.GetConfigChangedEvent(), "config");
  config.SetPositionsCount(500);  // stays 128
  EXPECT_TRUE(log.GetLog().empty());
  config.SetPositionsCount(5);
  EXPECT_EQ(log.Count("config"), 1);
  // Sets the count silently: the value becomes 7 while the number of config events stays at 1.
  config.ApplyPositionsCount(7);
  EXPECT_EQ(config.GetPositionsCount(), 7);
  EXPECT_EQ(log.Count("config"), 1);
  // Drops the applied 7 for the natural count and, unlike the call before, notifies.
  config.ResetPositionsCount();
  EXPECT_EQ(config.GetPositionsCount(), 128);
  EXPECT_EQ(log.Count("config"), 2);
}

struct QuantiseCase
{
  double mValue;
  double mPosition;
};

// With the range 0..1 a value equals its position, so one table serves both directions.
TEST(CParamViewerConfig, DiscretePositionsQuantiseBothWays)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 1.0);
  CParamViewerConfig config(info);
  config.SetPositionsCount(5);
  // 0.3 * 4 + 0.5 = 1.7, truncated to 1.
  const QuantiseCase cases[] = {{0.3, 0.25}, {0.4, 0.5}, {0.0, 0.0}, {0.875, 1.0}, {0.62, 0.5}};
  for (QuantiseCase const& c : cases)
  {
    EXPECT_DOUBLE_EQ(config.ValueToPosition(c.mValue, true), c.mPosition) << "value " << c.mValue;
    EXPECT_DOUBLE_EQ(config.PositionToValue(c.mValue), c.mPosition) << "position " << c.mValue;
  }
  // A single position maps everything to 0.
  config.SetPositionsCount(1);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(0.9, true), 0.0);
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.9), 0.0);
}

TEST(CParamViewerConfig, IntegerValuesNearZeroSnapToPositiveZero)
{
  // A negative zero prints as "-0" in every text of the value.
  CParamInfo info;
  SetUpInfo(info, kParamTypeInteger, -4.0, 4.0);
  CParamViewerConfig config(info);
  // Position 0.49 lies at -4 + 0.49 * 8 = -0.08, which plain rounding would turn into a negative
  // zero; 0.51 lies at 0.08, on the other side.
  const double positions[] = {0.5, 0.49, 0.51};
  for (double position : positions)
  {
    const double value = config.PositionToValue(position);
    EXPECT_EQ(value, 0.0) << "position " << position;
    // The equality above cannot tell the two zeros apart, since -0.0 == 0.0, so the sign bit is
    // checked separately.
    EXPECT_FALSE(std::signbit(value)) << "position " << position;
  }
}

TEST(CParamViewerConfig, ReverseMirrorsTheAxis)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 10.0, 2.0);
  CParamViewerConfig config(info);
  EXPECT_DOUBLE_EQ(config.GetStartPosition(true), 0.0);
  EXPECT_DOUBLE_EQ(config.GetEndPosition(true), 1.0);
  CEventLog log;
  log.Watch(config.GetReverseChangedEvent(), "reverse");
  log.Watch(config.GetConfigChangedEvent(), "config");
  config.SetReverse(true);
  // Repeating the same state must add nothing to the log, which holds one event of each kind, the
  // specific one first.
  config.SetReverse(true);
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"reverse", "config"}));
  EXPECT_TRUE(config.IsReversed());
  EXPECT_DOUBLE_EQ(config.ValueToPosition(0.0, true), 1.0);
  EXPECT_DOUBLE_EQ(config.PositionToValue(1.0), 0.0);
  // The start is the position of the maximum.
  EXPECT_DOUBLE_EQ(config.GetStartPosition(true), config.ValueToPosition(10.0, true));
  EXPECT_DOUBLE_EQ(config.GetStartPosition(true), 0.0);
  EXPECT_DOUBLE_EQ(config.GetEndPosition(true), 1.0);
  // The default 2 lies at 0.2 on the plain axis and is mirrored to 1 - 0.2 = 0.8.
  EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.8);
}

// A position is the unzoomed one times the zoom, minus the zoom offset (zoom - 1) * offset. With
// zoom 2 and offset 0, value 5 lies at 0.5 * 2 = 1, so the window shows the lower half of the
// range.
TEST(CParamViewerConfig, ZoomAndOffsetMoveTheWindow)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 10.0);
  CParamViewerConfig config(info);
  config.SetZoom(2.0);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(5.0, true), 1.0);
  EXPECT_DOUBLE_EQ(config.PositionToValue(1.0), 5.0);
  config.SetOffset(1.0);  // zoom offset (2 - 1) * 1 = 1
  EXPECT_DOUBLE_EQ(config.ValueToPosition(5.0, true), 0.0);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(10.0, true), 1.0);
  // The inverse adds the zoom offset before dividing: (0 + 1) / 2 = 0.5, which is value 5.
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.0), 5.0);
  // The zoom changes the zoom offset too.
  config.SetZoom(3.0);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(10.0, false), 1.0);
  // The zoom offset is now (3 - 1) * 1 = 2, so value 5 lies at 0.5 * 3 - 2 = -0.5. Clamping is off
  // because it would hide that the value is left of the window.
  EXPECT_DOUBLE_EQ(config.ValueToPosition(5.0, false), -0.5);
}

TEST(CParamViewerConfig, ZoomAndOffsetSettersNotify)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 10.0);
  CParamViewerConfig config(info);
  CEventLog log;
  log.Watch(config.GetZoomChangedEvent(), "zoom");
  log.Watch(config.GetOffsetChangedEvent(), "offset");
  log.Watch(config.GetConfigChangedEvent(), "config");
  // The zoom is 1 from the start, so setting it again is no change.
  config.SetZoom(1.0);
  EXPECT_TRUE(log.GetLog().empty());
  // Below 1: the zoom stays 1 but the events fire.
  config.SetZoom(0.5);
  EXPECT_DOUBLE_EQ(config.GetZoom(), 1.0);
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"zoom", "config"}));
  log.Clear();
  config.SetOffset(0.25);
  config.SetOffset(0.25);
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"offset", "config"}));
  log.Clear();
  // A stored NaN would spread into every position computed from the zoom, so the previous zoom has
  // to remain.
  config.SetZoom(std::nan(""));
  EXPECT_DOUBLE_EQ(config.GetZoom(), 1.0);
  EXPECT_TRUE(std::isfinite(config.ValueToPosition(5.0, false)));
}

// The settings of one zoomed axis and the two results derived from them. mMax limits the factor by
// which the positions multiply, with -1 for no limit; mSpan is the number of positions across the
// visible window, counting both ends.
struct PositionsZoomCase
{
  char const* mName;
  bool mEnabled;
  int mBase;
  int mMax;
  double mZoom;
  int mCount;
  double mSpan;
};

TEST(CParamViewerConfig, PositionsZoomMultipliesThePositions)
{
  // With a limit of 3 the factor 4 drops to 3: 10 * 3 + 1 = 31 positions and 10 * 3 / 5 + 1 = 7
  // spanned. Base 1 uses the whole part of the zoom, 5, giving 51 and 11. Disabled or limited to
  // 0, the factor is 1: the count stays 11 and the window spans 10 / 5 + 1 = 3.
  const PositionsZoomCase cases[] = {
      // pz = 2 ^ floor (ln 5 / ln 2) = 4: (11 - 1) * 4 + 1 positions, 10 * 4 * 0.2 + 1 spanned.
      {"base 2, zoom 5", true, 2, -1, 5.0, 41, 9.0},
      {"base 2, zoom 5, max 3", true, 2, 3, 5.0, 31, 7.0},
      {"base 1 counts whole zooms", true, 1, -1, 5.0, 51, 11.0},
      {"base 2, zoom 1", true, 2, -1, 1.0, 11, 11.0},
      {"disabled", false, 2, -1, 5.0, 11, 3.0},
      {"max 0 keeps the count", true, 2, 0, 5.0, 11, 3.0},
  };
  for (PositionsZoomCase const& c : cases)
  {
    CParamInfo info;
    SetUpInfo(info, kParamTypeReal, 0.0, 1.0);
    CParamViewerConfig config(info);
    config.SetPositionsCount(11);
    config.EnablePositionsZoom(c.mEnabled);
    config.SetPositionsZoomBaseFactor(c.mBase);
    config.SetMaxPositionsZoom(c.mMax);
    config.SetZoom(c.mZoom);
    EXPECT_EQ(config.GetZoomedPositionsCount(), c.mCount) << c.mName;
    EXPECT_DOUBLE_EQ(config.GetZoomedPositionsSpan(), c.mSpan) << c.mName;
  }
}

TEST(CParamViewerConfig, ZoomedPositionsQuantiseTheMapping)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 1.0);
  CParamViewerConfig config(info);
  config.SetPositionsCount(3);
  config.EnablePositionsZoom(true);
  config.SetPositionsZoomBaseFactor(2);
  config.SetZoom(2.0);  // 5 zoomed positions: steps of 0.25 before the zoom
  EXPECT_EQ(config.GetZoomedPositionsCount(), 5);
  // Three plain positions could not represent 0.25. With the factor 2 there are (3 - 1) * 2 + 1 =
  // 5, so 0.25 is a step of its own and the zoom moves it to 0.25 * 2 = 0.5.
  EXPECT_DOUBLE_EQ(config.ValueToPosition(0.25, false), 0.5);
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.5), 0.25);
}

TEST(CParamViewerConfig, LogScaleMapsTheGeometricMiddleToTheMiddle)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 20.0, 20000.0);
  CParamViewerConfig config(info);
  config.SetLogScale(true);
  // The geometric middle is sqrt(20 * 20000) = 632.4555. The test passes it rounded to 632.46,
  // hence the wider tolerance.
  EXPECT_NEAR(config.ValueToPosition(632.46, true), 0.5, 1e-5);
  EXPECT_NEAR(config.PositionToValue(0.5), 632.4555, 1e-3);
  EXPECT_NEAR(config.PositionToValue(1.0), 20000.0, 1e-9);
}

// Only a range on one side of 0 has a logarithmic mapping; on any other the log scale keeps the linear one,
// so what it shows stays finite.
TEST(CParamViewerConfig, LogScaleNeedsARangeOnOneSideOfZero)
{
  // From 0.001 to 1000 is six decades and 1 lies three decades up, so it maps to 0.5; the negative
  // range mirrors this. The linear rows show plain proportions, such as (-25 + 100) / 100 = 0.75.
  struct
  {
    char const* mName;
    double mMin, mMax, mValue, mPosition;
  } const cases[] = {
      {"positive: logarithmic", 0.001, 1000.0, 1.0, 0.5},
      {"negative: logarithmic", -1000.0, -0.001, -1.0, 0.5},
      {"across 0 (dB): linear", -60.0, 60.0, 0.0, 0.5},
      {"from 0: linear", 0.0, 100.0, 25.0, 0.25},
      {"up to 0: linear", -100.0, 0.0, -25.0, 0.75},
  };
  for (auto const& c : cases)
  {
    CParamInfo info;
    SetUpInfo(info, kParamTypeReal, c.mMin, c.mMax);
    CParamViewerConfig config(info);
    // Takes the parameter's own curve out of play, so that the log scale alone decides between the
    // logarithmic and the linear mapping.
    config.SetUseParameterCurve(false);
    config.SetLogScale(true);
    // Left unclamped, so that a result outside the axis is not hidden by the limit.
    EXPECT_NEAR(config.ValueToPosition(c.mValue, false), c.mPosition, 1e-9) << c.mName;
    // The tolerance grows with the width of the range, because an error in position is multiplied
    // by that width in the value.
    EXPECT_NEAR(config.PositionToValue(c.mPosition), c.mValue, 1e-9 * (c.mMax - c.mMin)) << c.mName;
    EXPECT_NEAR(config.PositionToValue(1.0), c.mMax, 1e-9 * (c.mMax - c.mMin)) << c.mName;
  }
}

TEST(CParamViewerConfig, ResponseCurveBendsTheMapping)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 0.0, 1.0);
  CParamViewerConfig config(info);
  CEventLog log;
  log.Watch(config.GetConfigChangedEvent(), "config");
  // Sets both directions with a single event: positions are squared, 0.5 * 0.5 = 0.25, and values
  // go back through the square root.
  config.SetResponseCurve(Corvel::DataModel::Objects::kSquare);
  EXPECT_EQ(log.Count("config"), 1);
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.5), 0.25);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(0.25, true), 0.5);
  // Null functions stand for the identity.
  config.SetMappingFunctions(nullptr, nullptr);
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.5), 0.5);
  EXPECT_EQ(log.Count("config"), 2);
}

TEST(CParamViewerConfig, ParameterCurveOrLinearMapping)
{
  CParamInfo info;
  SetUpInfo(info, kParamTypeReal, 20.0, 20000.0);
  info.SetPositionMapper(new Corvel::DataModel::Objects::CLogPositionMapper(kParamTypeReal, 20.0, 20000.0), 1);
  CParamViewerConfig config(info);
  // The parameter's mapper is in use without being switched on, and puts the geometric middle of
  // the range at 0.5.
  EXPECT_NEAR(config.ValueToPosition(632.46, true), 0.5, 1e-5);
  config.SetUseParameterCurve(false);
  // Linear again: (10010 - 20) / (20000 - 20) = 9990 / 19980 = 0.5.
  EXPECT_NEAR(config.ValueToPosition(10010.0, true), 0.5, 1e-12);
}

// A mapper that maps every position to a value set by the test.
class CFixedValueMapper : public Corvel::DataModel::Objects::IParamPositionMapper
{
public:
  explicit CFixedValueMapper(double value) : mValue(value) {}
  double ValueToPosition(double value) const override { return value; }
  double PositionToValue(double) const override { return mValue; }
  // The copy carries the same mValue, so a clone answers just like its source.
  IParamPositionMapper* Clone() const override { return new CFixedValueMapper(mValue); }

private:
  double mValue;
};

struct SnapCase
{
  char const* mName;
  EParamType mType;
  double mMapped;
  double mExpected;
};

TEST(CParamViewerConfig, PositionToValueSnapsToTheType)
{
  // Two-state and boolean values choose an end of the range by its middle, (1 + 3) / 2 = 2:
  // strictly above it gives 3, and 2.0 itself gives 1. The other types except real are rounded,
  // with halves going away from zero, and 1e12 stops at the largest 32-bit integer. The rounded
  // result is not forced back into the range, as -3 shows.
  const SnapCase cases[] = {
      {"two-state above the middle", kParamTypeTwoState, 2.2, 3.0},
      {"two-state below the middle", kParamTypeTwoState, 1.9, 1.0},
      {"two-state at the middle", kParamTypeTwoState, 2.0, 1.0},
      {"boolean above the middle", kParamTypeBoolean, 2.5, 3.0},
      {"integer rounds half up", kParamTypeInteger, 2.5, 3.0},
      {"integer rounds down", kParamTypeInteger, 2.4, 2.0},
      {"negative integer rounds half away from zero", kParamTypeInteger, -2.5, -3.0},
      {"unknown type rounds", static_cast<EParamType>(9), 1.6, 2.0},
      {"integer beyond 32 bits", kParamTypeInteger, 1e12, 2147483647.0},
      {"real unchanged", kParamTypeReal, 2.2, 2.2},
  };
  for (SnapCase const& c : cases)
  {
    CParamInfo info;
    SetUpInfo(info, c.mType, 1.0, 3.0);
    info.SetPositionMapper(new CFixedValueMapper(c.mMapped), 1);
    CParamViewerConfig config(info);
    // The mapper ignores the position, so 0.5 is arbitrary and the snapping is tested on its own.
    EXPECT_DOUBLE_EQ(config.PositionToValue(0.5), c.mExpected) << c.mName;
  }
}

TEST(CParamViewerConfig, InfoChangeResetsDiscreteCountsOnly)
{
  CParamInfo integerInfo;
  SetUpInfo(integerInfo, kParamTypeInteger, 0.0, 10.0);
  CParamViewerConfig integerConfig(integerInfo);
  integerConfig.SetPositionsCount(5);
  // Any change of range gives a discrete type its natural count again, here 20 - 0 + 1 = 21, and
  // the chosen 5 is lost.
  integerInfo.SetMax(20.0);
  EXPECT_EQ(integerConfig.GetPositionsCount(), 21);

  CParamInfo realInfo;
  SetUpInfo(realInfo, kParamTypeReal, 0.0, 10.0);
  CParamViewerConfig realConfig(realInfo);
  realConfig.SetPositionsCount(5);
  CEventLog log;
  log.Watch(realConfig.GetConfigChangedEvent(), "config");
  realInfo.SetMax(20.0);
  // A continuous type has no natural count to return to, so the chosen 5 stays, yet the new range
  // is still announced.
  EXPECT_EQ(realConfig.GetPositionsCount(), 5);
  EXPECT_EQ(log.Count("config"), 1);
  // The range is read again.
  EXPECT_DOUBLE_EQ(realConfig.PositionToValue(1.0), 20.0);
}

TEST(CParamViewerConfig, SetParamInfoFollowsTheNewInfoOnly)
{
  CParamInfo first;
  SetUpInfo(first, kParamTypeReal, 0.0, 10.0);
  CParamInfo second;
  SetUpInfo(second, kParamTypeInteger, 0.0, 3.0);
  CParamViewerConfig config(first);
  CEventLog log;
  log.Watch(config.GetConfigChangedEvent(), "config");
  log.Watch(config.GetParamInfoChangedEvent(), "info");
  config.SetParamInfo(second);
  // Each event is raised once, the general config event before the one for the info.
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"config", "info"}));
  EXPECT_EQ(&config.GetParamInfo(), &second);
  EXPECT_EQ(config.GetPositionsCount(), 4);
  log.Clear();
  // The old info must no longer reach the config, whereas the change to the new one below updates
  // the count from 4 to 5.
  first.SetMax(5.0);
  EXPECT_TRUE(log.GetLog().empty());
  second.SetMax(4.0);
  EXPECT_EQ(config.GetPositionsCount(), 5);
}

} // namespace
