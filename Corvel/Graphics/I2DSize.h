#pragma once
// The size of a drawable area in pixels, with the event that follows its changes. IConst2DSize reads it;
// I2DSize adds the setter. Drawers and light widgets share these interfaces as a virtual base.

#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Graphics {

class IConst2DSize
{
public:
  virtual Core::C2DSize GetSize() = 0;
  // Notified after every size change.
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  virtual ~IConst2DSize() {}
};

class I2DSize : public virtual IConst2DSize
{
public:
  virtual void SetSize(Core::C2DSize const& size) = 0;
};

} // namespace Graphics
} // namespace Corvel
