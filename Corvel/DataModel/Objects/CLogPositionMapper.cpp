#include "Corvel/DataModel/Objects/CLogPositionMapper.h"

#include <cmath>

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

// True when the minimum is 0 or compares with 0 in no ordered way (not a number).
bool IsZeroMinimum(double minimum)
{
  return !(minimum < 0.0 || minimum > 0.0);
}

} // namespace

CLogPositionMapper::CLogPositionMapper(EParamType type, double minimum, double maximum)
    : mType(type), mMin(minimum), mMax(maximum), mScale(1.0)
{
  if (!IsZeroMinimum(mMin) && mMin != mMax)
    mScale = 1.0 / std::log(mMax / mMin);
}

double CLogPositionMapper::ValueToPosition(double value) const
{
  const double constrained = ConstrainParamValue(mType, value, mMin, mMax);
  if (IsZeroMinimum(mMin))
    return value == mMax ? 1.0 : 0.0;
  return std::log(constrained / mMin) * mScale;
}

double CLogPositionMapper::PositionToValue(double position) const
{
  const double value = std::pow(mMin, 1.0 - position) * std::pow(mMax, position);
  return ConstrainParamValue(mType, value, mMin, mMax);
}

IParamPositionMapper* CLogPositionMapper::Clone() const
{
  return new CLogPositionMapper(*this);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
