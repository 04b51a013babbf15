#pragma once
// Implemented by objects whose mapping can be mirrored (links, connections, viewer configurations): the
// reverse flag, with the event that tells its listeners about a change of it.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace DataModel {

class IReverse
{
public:
  virtual void SetReverse(bool reverse) = 0;
  virtual bool IsReversed() const = 0;
  virtual Core::IEventProvider& GetReverseChangedEvent() = 0;
  virtual ~IReverse() {}
};

} // namespace DataModel
} // namespace Corvel
