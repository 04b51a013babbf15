#pragma once
// The lock interface: every thread-safe object of the framework holds a lock behind it and takes it with
// CAutoLock. The implementation is Corvel::System::CCriticalSection (recursive).

namespace Corvel {
namespace Core {

class ILock
{
public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual ~ILock() {}
};

} // namespace Core
} // namespace Corvel
