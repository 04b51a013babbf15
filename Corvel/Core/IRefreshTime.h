#pragma once
// The refresh period, in milliseconds, of an object that runs on a timer.

namespace Corvel {
namespace Core {

class IRefreshTime
{
public:
  virtual void SetRefreshTime(int ms) = 0;
  virtual int GetRefreshTime() = 0;
  virtual ~IRefreshTime() {}
};

} // namespace Core
} // namespace Corvel
