#pragma once
// CCriticalSection: the framework's lock, a recursive mutex with priority inheritance (a thread holding it
// runs at least at the priority of the highest-priority thread waiting for it), so the audio thread may
// take it. Thread-safe objects hold one each and take it with Corvel::Core::CAutoLock.

#include "Corvel/Core/ILock.h"

namespace Corvel {
namespace System {

class CCriticalSection : public virtual Core::ILock
{
public:
  CCriticalSection();
  ~CCriticalSection() override;

  CCriticalSection(CCriticalSection const&) = delete;
  CCriticalSection& operator=(CCriticalSection const&) = delete;

  // The same thread may lock again; each Lock needs its Unlock.
  void Lock() override;
  void Unlock() override;
  // Never blocks: true when acquired (also when the calling thread already holds it).
  virtual bool TryLock();

private:
  alignas(16) unsigned char mMutex[64];  // the platform mutex
};

} // namespace System
} // namespace Corvel
