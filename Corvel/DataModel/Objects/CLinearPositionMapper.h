#pragma once
// The linear position mapper, embedded in every parameter description (which keeps it in step with its own
// type and range), and the logarithmic mapper installed for parameters with a logarithmic scale such as
// frequencies. Both constrain values to the parameter type; neither clamps values to the range nor
// positions to 0..1.
//
//   linear:      position = (value - min) / (max - min)        value = min + (max - min) * position
//   logarithmic: position = ln(value / min) / ln(max / min)    value = min^(1 - position) * max^position

#include "Corvel/DataModel/Objects/EParamType.h"
#include "Corvel/DataModel/Objects/IParamPositionMapper.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CLinearPositionMapper : public virtual IParamPositionMapper
{
public:
  CLinearPositionMapper(EParamType type, double minimum, double maximum);
  CLinearPositionMapper(CLinearPositionMapper const& other) = default;
  CLinearPositionMapper& operator=(CLinearPositionMapper const& other) = default;

  double ValueToPosition(double value) const override;
  double PositionToValue(double position) const override;
  IParamPositionMapper* Clone() const override;

  // Used by the owning description; the range setters recompute the scale.
  void SetType(EParamType type) { mType = type; }
  void SetMin(double minimum);
  void SetMax(double maximum);

  EParamType GetType() const { return mType; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetScale() const { return mScale; }

private:
  void UpdateScale();

  EParamType mType;
  double mMin;
  double mMax;
  double mScale; // 1 / (max - min), or 1 when max equals min
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
