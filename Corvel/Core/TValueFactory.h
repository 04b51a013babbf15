#pragma once
// Value factories: observable values whose GetValue hands out a new copy that the caller owns. For object
// types (function objects, property values) the factory keeps a clone of what it was given and every
// SetValue notifies; for text it keeps a TValue<char const*> and notifies only when the text changes.

#include <type_traits>

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/Core/TValue.h"

namespace Corvel {
namespace Core {

namespace Private {

// What GetValue of a factory of T returns: a new array for text, a new object for object references.
template <class T>
struct TValueFactoryTraits
{
  typedef typename std::remove_cv<typename std::remove_reference<T>::type>::type Object;
  typedef Object* Copy;
};

template <>
struct TValueFactoryTraits<char const*>
{
  typedef char Object;
  typedef char* Copy;
};

} // namespace Private

template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
  typedef typename Private::TValueFactoryTraits<T>::Copy Copy;

  // A new copy of the current value, owned by the caller (null when there is none).
  virtual Copy GetValue() const = 0;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T>
{
public:
  virtual void SetValue(T value) = 0;
};

// Factory of an object type T = X const&; X::Clone () const returns a new X owned by the caller.
template <class T, class EP>
class TValueFactory : public virtual TIValueFactory<T>
{
public:
  typedef typename Private::TValueFactoryTraits<T>::Object Object;
  typedef typename TIConstValueFactory<T>::Copy Copy;

  TValueFactory() = default;
  TValueFactory(TValueFactory const&) = delete;
  TValueFactory& operator=(TValueFactory const&) = delete;

  IEventProvider& GetValueChangedEvent() override { return mEventProvider; }

  Copy GetValue() const override
  {
    Object const* current = mObject.Get();
    return current != nullptr ? current->Clone() : nullptr;
  }

  // Keeps a clone of value (the previous owned object is deleted) and notifies, also for an equal value.
  void SetValue(T value) override
  {
    mObject.Set(value.Clone(), TOwnership<Object const>::kOwned);
    mEventProvider.Notify();
  }

private:
  TOwnership<Object const> mObject;
  EP mEventProvider;
};

template <class EP>
class TValueFactory<char const*, EP> : public virtual TIValueFactory<char const*>
{
public:
  explicit TValueFactory(char const* text = nullptr) : mValue(text) {}
  TValueFactory(TValueFactory const&) = delete;
  TValueFactory& operator=(TValueFactory const&) = delete;

  IEventProvider& GetValueChangedEvent() override { return mValue.GetValueChangedEvent(); }
  // A new array copy of the text (freed with delete[] by the caller); null for null.
  char* GetValue() const override { return Private::DuplicateText(mValue.GetValue()); }
  void SetValue(char const* text) override { mValue.SetValue(text); }

private:
  TValue<char const*, EP> mValue;
};

} // namespace Core
} // namespace Corvel
