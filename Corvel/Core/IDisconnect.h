#pragma once
// Implemented by listener objects that registered commands on providers: Disconnect removes every
// registration the object made.

namespace Corvel {
namespace Core {

class IDisconnect
{
public:
  virtual void Disconnect() = 0;
  virtual ~IDisconnect() {}
};

} // namespace Core
} // namespace Corvel
