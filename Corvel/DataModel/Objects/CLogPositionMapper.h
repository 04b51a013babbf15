#pragma once
// The logarithmic position mapper (see CLinearPositionMapper.h for both formulas). It needs a positive
// minimum: with a minimum of 0 a value maps to 1 when it equals the maximum and to 0 otherwise, and every
// position below 1 maps to 0. Negative ends give results that are not numbers.

#include "Corvel/DataModel/Objects/EParamType.h"
#include "Corvel/DataModel/Objects/IParamPositionMapper.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CLogPositionMapper : public virtual IParamPositionMapper
{
public:
  CLogPositionMapper(EParamType type, double minimum, double maximum);
  CLogPositionMapper(CLogPositionMapper const& other) = default;
  CLogPositionMapper& operator=(CLogPositionMapper const& other) = default;

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override;

  EParamType GetType() const { return mType; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetScale() const { return mScale; }

private:
  EParamType mType;
  double mMin;
  double mMax;
  double mScale; // 1 / ln(max / min), or 1 when min is 0 or equals max
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
