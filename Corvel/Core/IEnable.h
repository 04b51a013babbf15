#pragma once
// Objects that can be switched on and off (timers, links, actions). The enable-changed event fires when
// Enable changes the state; what switching does is the implementing class's business.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Core {

class IConstEnable
{
public:
  virtual bool IsEnabled() = 0;
  virtual IEventProvider& GetEnableChangedEvent() = 0;
  virtual ~IConstEnable() {}
};

class IEnable : public virtual IConstEnable
{
public:
  virtual void Enable(bool enabled) = 0;
};

} // namespace Core
} // namespace Corvel
