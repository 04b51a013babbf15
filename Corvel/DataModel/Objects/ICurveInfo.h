#pragma once
// The description of a curve (a function of one variable): its x axis, its y axis (the value axis) and the
// curve that a new curve object starts from.

#include "Corvel/DataModel/IObjectInfo.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
  virtual IConstParamInfo const& GetXInfo() const = 0;
  virtual IConstParamInfo const& GetXInfo() = 0;
  virtual IConstParamInfo const& GetYInfo() const = 0;
  virtual IConstParamInfo const& GetYInfo() = 0;
  // The default curve, or a constant curve of the y axis's default when there is none.
  virtual Math::IFunction const& GetDefaultCurve() const = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
