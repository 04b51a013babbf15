#pragma once
// CLockableBool: a recursive critical section together with one bool that it guards (the plug-in core's
// processing lock and its processing-active flag). The owner reads and writes the bool directly while it
// holds the lock.

#include "Corvel/System/CCriticalSection.h"

namespace Corvel {
namespace System {

class CLockableBool : public CCriticalSection
{
public:
  explicit CLockableBool(bool value = false) : mValue(value) {}
  ~CLockableBool() override {}

  // Guarded by this lock.
  bool mValue;
};

} // namespace System
} // namespace Corvel
