#pragma once
// A FIFO for the tests of readers and writers that must refuse one without waiting. Should one open it and
// wait, the watchdog opens the other end after a while, so that the test ends (and fails on its time)
// instead of hanging.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/ThreadTime.h"

class CFifoWithWatchdog
{
public:
  explicit CFifoWithWatchdog(std::string const& path, double seconds = 3.0) : mPath(path)
  {
    mMade = ::mkfifo(path.c_str(), 0600) == 0;
    mWatchdog = std::thread([this, seconds]() {
      auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      int reader = -1;
      while (!mStop)
      {
        if (std::chrono::steady_clock::now() > end)
        {
          // A waiting writer is let go by a reader that stays and drains; a waiting reader by a writer that
          // opens (it succeeds only while a reader is there) and closes at once.
          if (reader < 0)
            reader = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK);
          char buffer[4096];
          while (reader >= 0 && ::read(reader, buffer, sizeof buffer) > 0)
          {
          }
          const int writer = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
          if (writer >= 0)
            ::close(writer);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (reader >= 0)
        ::close(reader);
    });
  }
  ~CFifoWithWatchdog()
  {
    mStop = true;
    mWatchdog.join();
  }
  CFifoWithWatchdog(CFifoWithWatchdog const&) = delete;
  CFifoWithWatchdog& operator=(CFifoWithWatchdog const&) = delete;

  bool Made() const { return mMade; }

private:
  std::string mPath;
  bool mMade = false;
  std::atomic<bool> mStop{false};
  std::thread mWatchdog;
};

// Seconds fn takes to run, less the time the thread waited for a CPU.
template <class TFunction>
double SecondsOf(TFunction fn)
{
  auto const start = std::chrono::steady_clock::now();
  const double waited = CorvelTest::CPUWaitSeconds();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
         (CorvelTest::CPUWaitSeconds() - waited);
}
