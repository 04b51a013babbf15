#pragma once
// The attributes every CCriticalSection mutex is created with: recursive type, priority-inheritance
// protocol where the platform has it.

#include <pthread.h>

namespace Corvel {
namespace System {
namespace Private {

// Initialises attributes; the caller destroys them.
void InitializeCriticalSectionAttributes(pthread_mutexattr_t* attributes);

} // namespace Private
} // namespace System
} // namespace Corvel
