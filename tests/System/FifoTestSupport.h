#pragma once
// A FIFO for the tests of readers and writers that must refuse one without waiting. Should one open it and
// wait, the watchdog lets it go after a while, so that the test ends instead of hanging, and Waited() tells.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>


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
          reader = LetGo(reader);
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
  // Whether anything opened the FIFO and waited on it until the watchdog let it go.
  bool Waited() const { return mWaited; }

private:
  // A waiting reader is let go by a writer that opens (it succeeds only while a reader is there) and closes
  // at once; a waiting writer by a reader that drains. The reader stays only while a writer is connected.
  int LetGo(int reader)
  {
    if (reader < 0)
    {
      const int writer = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
      {
        mWaited = true;
        ::close(writer);
      }
      reader = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK);
      if (reader < 0)
        return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buffer[4096];
    for (;;)
    {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0)
      {
        mWaited = true;
        continue;
      }
      if (n < 0 && errno == EAGAIN)
      {
        mWaited = true; // a writer is connected
        return reader;
      }
      // Hung up: a writer came and went without a byte.
      pollfd hangup{reader, POLLIN, 0};
      if (::poll(&hangup, 1, 0) == 1 && (hangup.revents & POLLHUP) != 0)
        mWaited = true;
      ::close(reader);
      return -1;
    }
  }

  std::string mPath;
  bool mMade = false;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mWaited{false};
  std::thread mWatchdog;
};
