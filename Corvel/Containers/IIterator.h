#pragma once
// Object iterators handed out by a collection's factory operation (the objects of a dictionary, the
// children of a widget) and deleted by the caller. IConstIterator walks forwards and gives the current
// object read-only; IIterator also walks backwards and gives it writable. IsDone is true before First,
// past either end and after Stop; GetCurrent is valid only while IsDone is false. An iterator must not
// outlive its collection, and sees no consistent state when the collection changes during the walk.

namespace Corvel {
namespace Containers {

template <class T>
class IConstIterator
{
public:
  virtual bool IsDone() const = 0;
  virtual void Stop() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual T const* GetCurrent() const = 0;
  virtual ~IConstIterator() {}
};

template <class T>
class IIterator : public virtual IConstIterator<T>
{
public:
  using IConstIterator<T>::GetCurrent;

  virtual void Last() = 0;
  // Moving back from the first object ends the walk.
  virtual void Previous() = 0;
  virtual T* GetCurrent() = 0;
  ~IIterator() override {}
};

} // namespace Containers
} // namespace Corvel
