#pragma once
// The description of an action: name and comment, and an optional icon that menus and buttons may show.
// IConstActionInfo reads it; IActionInfo adds the setters.

#include "Corvel/DataModel/IObjectInfo.h"
#include "Corvel/Graphics/I2DGraphics.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
  // The icon, or null.
  virtual Graphics::I2DGraphics const* GetIcon() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
  // Holds icon with the ownership mode (1: the info deletes it). Fires no event.
  virtual void SetIcon(Graphics::I2DGraphics const* icon, int ownershipMode) = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
