#pragma once
// Time measured on the calling thread so that a bound holds on a loaded machine: its CPU time, for work
// done on the thread, and the time it waited for a CPU, to take out of a wall-clock time (a thread blocked
// in a call waits for no CPU, so a wait that should not happen still counts).

#include <ctime>
#include <fstream>

namespace CorvelTest {

inline double ThreadCPUSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time this thread has waited for a CPU, in seconds (0 when the system does not tell).
inline double CPUWaitSeconds()
{
  std::ifstream schedstat("/proc/thread-self/schedstat");
  double running = 0.0;
  double waiting = 0.0;
  return schedstat >> running >> waiting ? waiting * 1e-9 : 0.0;
}

} // namespace CorvelTest
