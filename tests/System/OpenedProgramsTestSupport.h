#pragma once
// Waits (a few seconds at most) until every program the open service started has finished and been reaped,
// so that what they recorded can be read back.

#include <chrono>
#include <thread>

#include "Corvel/System/Private/OpenedPrograms.h"

inline bool WaitForOpenedPrograms(double seconds = 10.0)
{
  auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Corvel::System::Private::ReapOpenedPrograms() > 0)
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
