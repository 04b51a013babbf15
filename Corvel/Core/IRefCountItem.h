#pragma once
// IRefCountItem<T>: a reference-counted value shared among several holders. AddRef and Release return the
// new count; the Release that brings the count to 0 deletes the item. GetValue gives the held value; the
// further accessors return the same as GetValue (two of them for value types such as char const*, three for
// reference types).

namespace Corvel {
namespace Core {

template <class T>
class IRefCountItem
{
public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual int GetRefCount() const = 0;
  virtual T GetValue() const = 0;
  virtual T GetValueConst() const = 0;
  virtual T GetConstValue() const = 0;
  virtual ~IRefCountItem() {}
};

template <class T>
class IRefCountItem<T&>
{
public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual int GetRefCount() const = 0;
  virtual T& GetValue() const = 0;
  virtual T& GetValueConst() const = 0;
  virtual T& GetConstValue() const = 0;
  virtual T& GetReference() const = 0;
  virtual ~IRefCountItem() {}
};

} // namespace Core
} // namespace Corvel
