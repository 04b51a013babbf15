#pragma once
// The description of a surface (a function of two variables): its x and y axes, its z axis (the value
// axis) and the surface that a new surface object starts from.

#include "Corvel/DataModel/IObjectInfo.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/Math/IBinaryFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
  virtual IConstParamInfo const& GetXInfo() const = 0;
  virtual IConstParamInfo const& GetXInfo() = 0;
  virtual IConstParamInfo const& GetYInfo() const = 0;
  virtual IConstParamInfo const& GetYInfo() = 0;
  virtual IConstParamInfo const& GetZInfo() const = 0;
  virtual IConstParamInfo const& GetZInfo() = 0;
  // The default surface, or a constant surface of the z axis's default when there is none.
  virtual Math::IBinaryFunction const& GetDefaultSurface() const = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
