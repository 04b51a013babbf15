#pragma once
// CLiveness: tells code that calls out of an object whether the call deleted the object. The object holds a
// CLiveness member; a dispatch takes a watch before it calls a handler and asks the watch afterwards, and
// touches the object only while it answers true.

#include <memory>

namespace Corvel {
namespace Core {

class CLiveness
{
public:
  // What a caller keeps across a call: alive while the owner of the CLiveness exists.
  class CWatch
  {
  public:
    explicit CWatch(std::shared_ptr<bool const> alive) : mAlive(std::move(alive)) {}
    bool IsAlive() const { return *mAlive; }

  private:
    std::shared_ptr<bool const> mAlive;
  };

  CLiveness() : mAlive(std::make_shared<bool>(true)) {}
  ~CLiveness() { *mAlive = false; }
  CLiveness(CLiveness const&) = delete;
  CLiveness& operator=(CLiveness const&) = delete;

  CWatch Watch() const { return CWatch(mAlive); }

private:
  std::shared_ptr<bool> mAlive;
};

} // namespace Core
} // namespace Corvel
