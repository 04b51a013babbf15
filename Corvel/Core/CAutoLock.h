#pragma once
// Scope lock: takes an ILock on construction and releases it at the end of the scope.

#include "Corvel/Core/ILock.h"

namespace Corvel {
namespace Core {

class CAutoLock
{
public:
  explicit CAutoLock(ILock& lock) : mLock(lock) { mLock.Lock(); }
  virtual ~CAutoLock() { mLock.Unlock(); }

  CAutoLock(CAutoLock const&) = delete;
  CAutoLock& operator=(CAutoLock const&) = delete;

private:
  ILock& mLock;
};

} // namespace Core
} // namespace Corvel
