#pragma once
// IOutputDataSync: decides, by counting audio samples, when a filter's output values (meters, curves and
// the other outputs) are collected and published.

namespace Corvel {
namespace Audio {
namespace DSP {

class IOutputDataSync
{
public:
  // Returns whether a publication is due.
  virtual bool IsDue() const = 0;
  // Starts counting towards the next publication.
  virtual void Reset() = 0;
  // Publications per second.
  virtual void SetRefreshRate(double rate) = 0;
  virtual double GetRefreshRate() const = 0;
  virtual ~IOutputDataSync() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
