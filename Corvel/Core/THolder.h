#pragma once
// THolder<T, N>: a base class that holds one T by value. A class that derives from THolder first and from
// a view of the T second has the T constructed before the view and destroyed after it (a data object that
// owns its document). N tells apart two holders of the same T in one class.

#include <utility>

namespace Corvel {
namespace Core {

template <class T, int N = 0>
class THolder
{
public:
  template <class... Args>
  explicit THolder(Args&&... arguments) : mHeld(std::forward<Args>(arguments)...)
  {
  }
  THolder(THolder const&) = delete;
  THolder& operator=(THolder const&) = delete;

  T& GetHeld() { return mHeld; }
  T const& GetHeld() const { return mHeld; }

protected:
  ~THolder() {}

  T mHeld;
};

} // namespace Core
} // namespace Corvel
