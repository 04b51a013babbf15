#pragma once
// The handle through which a skin's model stops or suspends an object driven by other objects (links,
// connections, multiple links, time links, action triggers). Disconnect detaches the object from
// everything it watches and writes; Pause (true) makes it ignore its inputs until Pause (false), which
// re-synchronises it.

#include "Corvel/Core/IDisconnect.h"

namespace Corvel {
namespace DataModel {

class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
  // True pauses, false resumes.
  virtual void Pause(bool pause) = 0;
};

} // namespace DataModel
} // namespace Corvel
