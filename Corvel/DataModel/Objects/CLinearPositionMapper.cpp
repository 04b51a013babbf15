/*
 * Maps values to positions and back along a straight line, using a scale cached from the two ends
 * and refreshed whenever either end is set.
 */
#include "Corvel/DataModel/Objects/CLinearPositionMapper.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CLinearPositionMapper::CLinearPositionMapper(EParamType type, double minimum, double maximum)
    : mType(type), mMin(minimum), mMax(maximum), mScale(1.0)
{
  UpdateScale();
}

double CLinearPositionMapper::ValueToPosition(double value) const
{
  // For 10..30 the scale is 0.05, so a value constrained to 15 gives 5 * 0.05 = 0.25.
  return (ConstrainParamValue(mType, value, mMin, mMax) - mMin) * mScale;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
  return ConstrainParamValue(mType, mMin + (mMax - mMin) * position, mMin, mMax);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const
{
  return new CLinearPositionMapper(*this);
}

void CLinearPositionMapper::SetMin(double minimum)
{
  mMin = minimum;
  UpdateScale();
}

void CLinearPositionMapper::SetMax(double maximum)
{
  mMax = maximum;
  UpdateScale();
}

void CLinearPositionMapper::UpdateScale()
{
  // Equal ends would divide by zero; with scale 1 the position is simply the distance from the
  // minimum.
  mScale = (mMax == mMin) ? 1.0 : 1.0 / (mMax - mMin);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
