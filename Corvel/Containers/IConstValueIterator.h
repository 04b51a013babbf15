#pragma once
// IConstValueIterator<T> walks a sequence produced on demand (folder entries, parameter names). First
// (re)starts on the first value, Next moves on, IsDone is true before First, after the last value and after
// Stop; GetValue is valid only while IsDone is false; Stop ends the walk and releases what it holds.
// Iterators are handed out as new objects that the caller deletes.

namespace Corvel {
namespace Containers {

template <class T>
class IConstValueIterator
{
public:
  virtual bool IsDone() const = 0;
  virtual void Stop() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual T GetValue() const = 0;
  virtual ~IConstValueIterator() {}
};

} // namespace Containers
} // namespace Corvel
