#pragma once
// IFilterUpkeep: a filter with work that must be done between blocks but never on the audio thread (room
// for a latency that rose while processing, hosted processors to stop and start). The audio thread only
// notes that work is due; the plug-in shell asks IsUpkeepDue after each block, on the audio thread under its
// processing lock, and runs Upkeep later from another thread under the same lock. A filter offers it beside
// IFilter; the shell finds it by dynamic_cast.

namespace Corvel {
namespace Audio {
namespace DSP {

class IFilterUpkeep
{
public:
  // Returns whether Upkeep has work to do. Allocates nothing; the audio thread calls it.
  virtual bool IsUpkeepDue() const noexcept = 0;
  // Between blocks, never on the audio thread: does the work that is due (it may allocate).
  virtual void Upkeep() = 0;

protected:
  ~IFilterUpkeep() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
