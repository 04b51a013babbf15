/*
 * Converts between parameter values and display positions for one axis. Loading a description
 * caches the range figures and the positions count, and the setters adjust scale, direction,
 * response and zoom. ValueToPosition and PositionToValue apply the same stages in opposite order,
 * so a stage changed in one has to be changed in the other. Listeners may convert as soon as
 * configuration-changed fires, so the cached figures are brought up to date before it is sent.
 */
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Corvel/Math/EParamValueCurve.h"
#include "Corvel/Math/GetMappingFunctions.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

namespace {

// Both limits are exact in a double, so a number capped with them can be cast to a 32-bit int.
constexpr double kMaxInt32 = static_cast<double>(std::numeric_limits<int32_t>::max());
constexpr double kMinInt32 = static_cast<double>(std::numeric_limits<int32_t>::min());

// A value snapped to what the parameter type can hold: ends of the range for boolean and two-state, whole
// numbers for integers and unknown types, reals unchanged.
double SnapToType(Objects::EParamType type, double value, double minimum, double maximum)
{
  switch (type)
  {
  case Objects::kParamTypeReal:
    return value;
  case Objects::kParamTypeBoolean:
  case Objects::kParamTypeTwoState:
    // The comparison is strict, so the exact middle goes to the minimum: 0.5 in a range of 0 to 1
    // gives 0.
    return value - minimum > (maximum - minimum) * 0.5 ? maximum : minimum;
  default:
    if (std::isnan(value))
      return value;
    // Half away from zero, kept within 32 bits; + 0.0 turns the -0 of values in (-0.5, 0] into 0.
    value = (value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5)) + 0.0;
    return std::min(std::max(value, kMinInt32), kMaxInt32);
  }
}

// x truncated toward zero; not a number gives 0.
double Truncate(double x)
{
  return std::isnan(x) ? 0.0 : std::trunc(x);
}

} // namespace

CParamViewerConfig::CParamViewerConfig(Objects::IConstParamInfo const& info)
    : mPositionsCount(-1),
      mReverse(false),
      mLogScale(false),
      mParamInfo(&info),
      mResponseFunction(nullptr),
      mInverseResponseFunction(nullptr),
      mZoom(1.0),
      mOffset(0.0),
      mPositionsZoomBaseFactor(1.0),
      mMaxPositionsZoom(-1.0),
      mMin(0.0),
      mMax(0.0),
      mInverseRange(0.0),
      mInverseLogRatio(0.0),
      mRatio(0.0),
      mLogRange(false),
      mZoomOffset(0.0),
      mInverseZoom(1.0),
      mInfoListener(this, &CParamViewerConfig::LoadParamInfo),
      mPositionsZoomEnabled(false),
      mUseParameterCurve(true)
{
  // The conversions call both functions without a null check, so a pair has to be in place from
  // the start.
  Math::GetMappingFunctions(DataModel::Objects::kLinear, mResponseFunction, mInverseResponseFunction);
  mParamInfo->GetChangedEvent().AddListener(&mInfoListener);
  LoadParamInfo();
}

CParamViewerConfig::~CParamViewerConfig()
{
  mParamInfo->GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
}

void CParamViewerConfig::SetParamInfo(Objects::IConstParamInfo const& info)
{
  // Uses the old description, which must still be alive here. Removing before adding also leaves a
  // single registration when the same description is passed again.
  mParamInfo->GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
  mParamInfo = &info;
  mParamInfo->GetChangedEvent().AddListener(&mInfoListener);
  LoadParamInfo();
  mParamInfoChangedEvent.Notify();
}

int CParamViewerConfig::GetNaturalPositionsCount(Objects::IConstParamInfo const& info)
{
  switch (info.GetType())
  {
  case Objects::kParamTypeBoolean:
  case Objects::kParamTypeTwoState:
    return 2;
  case Objects::kParamTypeInteger:
  {
    // Ranges from stored data may be anything: keep the count within 32 bits.
    const double count = std::trunc(info.GetMax() - info.GetMin() + 1.0);
    if (std::isnan(count) || count <= -1.0)
      return -1;
    return static_cast<int>(std::min(count, kMaxInt32));
  }
  default:
    return -1;
  }
}

void CParamViewerConfig::LoadParamInfo()
{
  const int natural = GetNaturalPositionsCount(*mParamInfo);
  // A real parameter has no natural count, so one set earlier, say 11, survives a reload; discrete
  // types return to their natural count. ApplyPositionsCount is silent, which leaves one event at
  // the end, once the range is loaded too.
  ApplyPositionsCount(mPositionsCount != -1 && natural == -1 ? mPositionsCount : natural);

  mMin = mParamInfo->GetMin();
  mMax = mParamInfo->GetMax();
  // An empty range gets 0, so the linear mapping yields position 0 instead of dividing by zero.
  mInverseRange = mMax != mMin ? 1.0 / (mMax - mMin) : 0.0;
  mRatio = 0.0;
  mInverseLogRatio = 0.0;
  // For 20 to 20000 the ratio is 1000, and 200 lands at ln(10) / ln(1000), a third of the way. A
  // range wholly below zero also has a positive ratio and qualifies.
  if (mMin != 0.0)
  {
    mRatio = mMax / mMin;
    if (mRatio != 1.0)
      mInverseLogRatio = 1.0 / std::log(mRatio);
  }
  // A range that starts at, touches or crosses 0 has no logarithmic mapping: such an axis keeps its linear
  // one (or the parameter's curve), so a curve asked on a log scale is still drawn.
  mLogRange = mRatio > 0.0 && mRatio != 1.0 && std::isfinite(mInverseLogRatio);
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::ApplyPositionsCount(int count)
{
  // Discrete parameters cannot have more positions than values: asking for 101 on an integer range
  // of 0 to 10 stores 11. CParamControl::SetFineMode relies on this to detect a refusal.
  if (mParamInfo->GetType() != Objects::kParamTypeReal)
  {
    const int natural = GetNaturalPositionsCount(*mParamInfo);
    if (count < 0 || count > natural)
      count = natural;
  }
  if (count == mPositionsCount)
    return;
  if (count == 0)
    count = 1;
  else if (count < -1)
    count = -1;
  mPositionsCount = count;
}

void CParamViewerConfig::SetPositionsCount(int count)
{
  const int previous = mPositionsCount;
  ApplyPositionsCount(count);
  // Compares the stored counts, so a request cut back to the current count fires nothing.
  if (mPositionsCount != previous)
    mConfigChangedEvent.Notify();
}

void CParamViewerConfig::ResetPositionsCount()
{
  SetPositionsCount(GetNaturalPositionsCount(*mParamInfo));
}

void CParamViewerConfig::SetReverse(bool reverse)
{
  if (reverse == mReverse)
    return;
  mReverse = reverse;
  mReverseChangedEvent.Notify();
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetResponseCurve(int code)
{
  Math::GetMappingFunctions(code, mResponseFunction, mInverseResponseFunction);
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetMappingFunctions(Math::IFunction const* function, Math::IFunction const* inverse)
{
  Math::IFunction const* identity = nullptr;
  Math::IFunction const* identityInverse = nullptr;
  Math::GetMappingFunctions(DataModel::Objects::kLinear, identity, identityInverse);
  // Each missing function is replaced on its own by the linear one. The two should be inverses of
  // each other, or a position written to the parameter will not come back as the same position.
  // Only the pointers are kept, so the functions must outlive their use here.
  mResponseFunction = function != nullptr ? function : identity;
  mInverseResponseFunction = inverse != nullptr ? inverse : identityInverse;
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
  if (logScale == mLogScale)
    return;
  mLogScale = logScale;
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetUseParameterCurve(bool use)
{
  if (use == mUseParameterCurve)
    return;
  mUseParameterCurve = use;
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetZoom(double zoom)
{
  if (zoom == mZoom)
    return;
  // Zoom never falls below 1, which keeps the inverse finite; infinite or NaN input counts as 1.
  mZoom = std::isfinite(zoom) && zoom > 1.0 ? zoom : 1.0;
  mInverseZoom = 1.0 / mZoom;
  // The offset picks which part of the axis shows: 0 its start, 1 its end. Zoom 4 with offset 0.5
  // gives 1.5, so the window runs from 1.5 / 4 = 0.375 to 2.5 / 4 = 0.625. SetOffset has to
  // refresh this product as well.
  mZoomOffset = (mZoom - 1.0) * mOffset;
  mZoomChangedEvent.Notify();
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetOffset(double offset)
{
  if (offset == mOffset)
    return;
  mOffset = std::isfinite(offset) ? offset : 0.0;
  mZoomOffset = (mZoom - 1.0) * mOffset;
  mOffsetChangedEvent.Notify();
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::EnablePositionsZoom(bool enable)
{
  if (enable == mPositionsZoomEnabled)
    return;
  mPositionsZoomEnabled = enable;
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetPositionsZoomBaseFactor(int factor)
{
  if (static_cast<double>(factor) == mPositionsZoomBaseFactor)
    return;
  mPositionsZoomBaseFactor = factor;
  mConfigChangedEvent.Notify();
}

void CParamViewerConfig::SetMaxPositionsZoom(int maximum)
{
  if (static_cast<double>(maximum) == mMaxPositionsZoom)
    return;
  mMaxPositionsZoom = maximum;
  mConfigChangedEvent.Notify();
}

double CParamViewerConfig::GetPositionsZoomFactor() const
{
  double factor;
  // With a base above 1 the factor moves in powers of that base: base 2 at zoom 5 gives 4.
  // Otherwise it is the whole part of the zoom. A maximum of -1 means no cap.
  if (mPositionsZoomBaseFactor > 1.0)
    factor = std::pow(mPositionsZoomBaseFactor, std::floor(std::log(mZoom) / std::log(mPositionsZoomBaseFactor)));
  else
    factor = std::floor(mZoom);
  if (mMaxPositionsZoom != -1.0)
    factor = std::min(factor, mMaxPositionsZoom);
  return factor;
}

int CParamViewerConfig::GetZoomedPositionsCount() const
{
  const int count = mPositionsCount;
  if (count < 1 || !mPositionsZoomEnabled || mZoom < 1.0)
    return count;
  const double factor = GetPositionsZoomFactor();
  const double k = factor >= 1.0 ? std::min(std::trunc(factor), kMaxInt32) : 1.0;
  // Kept within 32 bits however far the user zooms in.
  return static_cast<int>(std::min((count - 1) * k + 1.0, kMaxInt32));
}

double CParamViewerConfig::GetZoomedPositionsSpan() const
{
  const double count = mPositionsCount;
  if (count < 1.0)
    return count;
  double factor = 1.0;
  if (mPositionsZoomEnabled && mZoom >= 1.0)
    factor = std::max(GetPositionsZoomFactor(), 1.0);
  // Positions that fit in the visible window, possibly a fraction: 11 positions, factor 4 and zoom
  // 5 give 10 * 4 / 5 + 1 = 9.
  return (count - 1.0) * factor * mInverseZoom + 1.0;
}

double CParamViewerConfig::ValueToPosition(double value, bool clamp) const
{
  double t;
  if (mLogScale && mLogRange)
    t = std::log(value / mMin) * mInverseLogRatio;
  else if (mUseParameterCurve)
    t = mParamInfo->GetPositionMapper().ValueToPosition(value);
  else
    t = (value - mMin) * mInverseRange;

  double position = mInverseResponseFunction->Evaluate(t);
  // Reversal comes before quantising here and after it in PositionToValue, so both round on the
  // same displayed grid.
  if (mReverse)
    position = 1.0 - position;
  if (mPositionsCount != -1)
  {
    const int count = GetZoomedPositionsCount();
    const double steps = count - 1.0;
    // Rounds to the nearest step: with 5 positions, 0.3 becomes trunc(1.7) = 1, hence 0.25. A
    // single position has no steps to divide by and stays at 0.
    const double step = Truncate(position * steps + 0.5);
    position = count >= 2 ? step / steps : step;
  }
  position = position * mZoom - mZoomOffset;
  // Without clamping, values outside the zoomed window keep positions below 0 or above 1.
  if (clamp)
    position = std::min(std::max(position, 0.0), 1.0);
  return position;
}

double CParamViewerConfig::PositionToValue(double position) const
{
  // Undoes the zoom first, because the grid covers the whole axis and not just the window. The
  // position is not limited here; CParamControl::SetPosition does that beforehand.
  double v = (position + mZoomOffset) * mInverseZoom;
  const int count = GetZoomedPositionsCount();
  if (count >= 2)
  {
    const double steps = count - 1.0;
    v = Truncate(v * steps + 0.5) / steps;
  }
  else if (count == 1)
    v = 0.0;
  if (mReverse)
    v = 1.0 - v;
  v = mResponseFunction->Evaluate(v);

  double value;
  if (mLogScale && mLogRange)
    value = std::pow(mRatio, v) * mMin;
  else if (mUseParameterCurve)
    value = mParamInfo->GetPositionMapper().PositionToValue(v);
  else
    value = v * (mMax - mMin) + mMin;
  // Snapping comes last, since the response function and the scale can turn a grid position into a
  // fractional value.
  return SnapToType(mParamInfo->GetType(), value, mMin, mMax);
}

double CParamViewerConfig::GetDefaultPosition(bool clamp) const
{
  return ValueToPosition(mParamInfo->GetDefault(), clamp);
}

double CParamViewerConfig::GetStartPosition(bool clamp) const
{
  // On a reversed axis the maximum sits at the start, so the ends are swapped to give the position
  // where the axis begins. Unclamped on a linear axis, zoom 4 and offset 0.5 put the start at -1.5
  // and the end at 2.5.
  return ValueToPosition(mReverse ? mMax : mMin, clamp);
}

double CParamViewerConfig::GetEndPosition(bool clamp) const
{
  return ValueToPosition(mReverse ? mMin : mMax, clamp);
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
