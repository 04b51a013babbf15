#pragma once
// Typed, observable values. TIConstValue and TIValue are the read-only and writable interfaces;
// TValue<T, EP> stores the value and notifies its provider EP (CEventProvider, or the locked
// Corvel::System::CMTEventProvider) when SetValue changes it. TValue<char const*, EP> keeps its own copy
// of the text and compares texts, not pointers.
//
// Scalars and pointers are stored atomically, so a value written on one thread may be read on another;
// the text of TValue<char const*> stays valid only until the next SetValue.

#include <atomic>
#include <cstring>
#include <type_traits>

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Core {

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
  virtual T GetValue() const = 0;
};

template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
  virtual void SetValue(T value) = 0;
};

namespace Private {

// Storage of a TValue: atomic for scalars and pointers, plain for other types.
template <class T, bool kAtomic = std::is_arithmetic<T>::value || std::is_pointer<T>::value>
class TValueStorage
{
public:
  explicit TValueStorage(T const& value) : mValue(value) {}
  T Load() const { return mValue.load(); }
  void Store(T const& value) { mValue.store(value); }

private:
  std::atomic<T> mValue;
};

template <class T>
class TValueStorage<T, false>
{
public:
  explicit TValueStorage(T const& value) : mValue(value) {}
  T Load() const { return mValue; }
  void Store(T const& value) { mValue = value; }

private:
  T mValue;
};

// A new array copy of text; null for null.
inline char* DuplicateText(char const* text)
{
  if (text == nullptr)
    return nullptr;
  size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

} // namespace Private

template <class T, class EP>
class TValue : public virtual TIValue<T>
{
public:
  explicit TValue(T value = T()) : mValue(value) {}

  TValue(TValue const&) = delete;
  TValue& operator=(TValue const&) = delete;

  IEventProvider& GetValueChangedEvent() override { return mEventProvider; }
  T GetValue() const override { return mValue.Load(); }

  // Stores value and notifies when it differs from the stored one.
  void SetValue(T value) override
  {
    if (!(value != mValue.Load()))
      return;
    mValue.Store(value);
    mEventProvider.Notify();
  }

private:
  Private::TValueStorage<T> mValue;
  EP mEventProvider;
};

template <class EP>
class TValue<char const*, EP> : public virtual TIValue<char const*>
{
public:
  explicit TValue(char const* text = nullptr) : mText(Private::DuplicateText(text)), mOwned(true) {}
  ~TValue() override
  {
    if (mOwned)
      delete[] mText.load();
  }

  TValue(TValue const&) = delete;
  TValue& operator=(TValue const&) = delete;

  IEventProvider& GetValueChangedEvent() override { return mEventProvider; }
  // The stored copy (null allowed); valid until the next SetValue.
  char const* GetValue() const override { return mText.load(); }

  // Stores a copy and notifies when the text differs (null differs from every text).
  void SetValue(char const* text) override
  {
    char const* current = mText.load();
    if (text == current)
      return;
    if (text != nullptr && current != nullptr && std::strcmp(text, current) == 0)
      return;
    char const* previous = mText.exchange(Private::DuplicateText(text));
    if (mOwned)
      delete[] previous;
    mOwned = true;
    mEventProvider.Notify();
  }

private:
  std::atomic<char const*> mText;
  bool mOwned;
  EP mEventProvider;
};

} // namespace Core
} // namespace Corvel
