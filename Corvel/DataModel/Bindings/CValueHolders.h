#pragma once
// The value holders of the multi-thread value proxies: one copy of a parameter's value or of a string's
// text. A proxy keeps two of them, its current copy (the user side's) and its pending copy (the latest
// value seen on the source side). Both holders are read on one thread and written on the other:
// CParamFloatValueHolder stores its double atomically, CStringValueHolder guards its text with its own lock
// (the text returned by Get stays valid on the thread that alone changes the holder, until it changes it).
//
// Texts compare as equal when both are empty; a null text counts as empty and is stored as one.

#include <atomic>
#include <cstring>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/System/CCriticalSection.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CParamFloatValueHolder
{
public:
  typedef double ValueType;
  typedef double Snapshot;

  explicit CParamFloatValueHolder(double value = 0.0) : mValue(value) {}

  double Get() const { return mValue.load(std::memory_order_relaxed); }
  void Set(double value) { mValue.store(value, std::memory_order_relaxed); }
  Snapshot Take() const { return Get(); }
  void Put(Snapshot value) { Set(value); }
  // Less or greater: a value that is not a number never differs.
  bool Differs(double value) const
  {
    const double current = Get();
    return value < current || value > current;
  }
  // Stores value, then tells whether it differs from other's value.
  bool SetAndCompare(double value, CParamFloatValueHolder const& other)
  {
    Set(value);
    return other.Differs(value);
  }

private:
  std::atomic<double> mValue;
};

class CStringValueHolder
{
public:
  typedef char const* ValueType;
  typedef Core::CCharString Snapshot;

  CStringValueHolder() = default;
  CStringValueHolder(CStringValueHolder const&) = delete;
  CStringValueHolder& operator=(CStringValueHolder const&) = delete;

  // The held text, never null; call on the thread that changes the holder.
  char const* Get() const { return Text(mText); }
  void Set(char const* text)
  {
    Core::CAutoLock lock(mLock);
    mText.SetText(text != nullptr ? text : "", false);
  }
  Snapshot Take() const
  {
    Core::CAutoLock lock(mLock);
    return Snapshot(Text(mText));
  }
  void Put(Snapshot const& text) { Set(Text(text)); }
  bool Differs(char const* text) const
  {
    Core::CAutoLock lock(mLock);
    return std::strcmp(text != nullptr ? text : "", Text(mText)) != 0;
  }
  bool Differs(Snapshot const& text) const { return Differs(Text(text)); }
  // Stores text, then tells whether it differs from other's text (this holder's lock, then other's).
  bool SetAndCompare(char const* text, CStringValueHolder const& other)
  {
    Core::CAutoLock lock(mLock);
    mText.SetText(text != nullptr ? text : "", false);
    return other.Differs(Text(mText));
  }

private:
  static char const* Text(Core::CCharString const& text)
  {
    char const* const value = text.GetText();
    return value != nullptr ? value : "";
  }

  Core::CCharString mText;
  mutable System::CCriticalSection mLock;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
