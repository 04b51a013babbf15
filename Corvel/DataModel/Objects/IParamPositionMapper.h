#pragma once
// The position mapper of a parameter description: translates a value into a normalised position (0 at the
// minimum, 1 at the maximum) and back. Controls, viewers and host adapters use it to follow a parameter's
// own scale.

namespace Corvel {
namespace DataModel {
namespace Objects {

class IParamPositionMapper
{
public:
  virtual double ValueToPosition(double value) const = 0;
  virtual double PositionToValue(double position) const = 0;
  // A new mapper with the same settings, owned by the caller.
  virtual IParamPositionMapper* Clone() const = 0;
  virtual ~IParamPositionMapper() {}
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
