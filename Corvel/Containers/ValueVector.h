#pragma once
// ValueVector<T, H>: a writable value vector of T whose elements are held by H in a growable array:
//   - H = char const*: stores the pointer unchanged;
//   - H = CCharString: stores a copy of the text (T = char const*);
//   - H = RefCountItemPtr<X>: T = IRefCountItem<X>*; SetValue adds a reference to the new item before
//     releasing the old one (null releases only), and empty slots hold null.
// SetCount resizes; slots given up by a smaller count are emptied, so a later larger count starts them empty.

#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Core/RefCountItemPtr.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Containers {

// How a value T is read from and stored into its holder H: by conversion and assignment unless specialised.
template <class T, class H>
struct TValueHolderAccess
{
  static T Get(H const& holder) { return holder; }
  static void Set(H& holder, T value) { holder = value; }
};

template <class X>
struct TValueHolderAccess<Core::IRefCountItem<X>*, Core::RefCountItemPtr<X>>
{
  static Core::IRefCountItem<X>* Get(Core::RefCountItemPtr<X> const& holder) { return holder.Get(); }
  static void Set(Core::RefCountItemPtr<X>& holder, Core::IRefCountItem<X>* value) { holder = value; }
};

template <class T, class H = T>
class ValueVector : public virtual IValueVector<T>
{
public:
  using Vector = Core::TDynamicVector<H, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  ValueVector() = default;
  explicit ValueVector(int count) : mVector(count) {}
  ValueVector(ValueVector const& other) : mVector(other.mVector) {}
  ValueVector& operator=(ValueVector const& other)
  {
    if (this != &other)
    {
      SetCount(other.GetCount());
      for (int i = 0; i < other.GetCount(); ++i)
        mVector[i] = other.mVector[i];
    }
    return *this;
  }
  ~ValueVector() override {}

  int GetCount() const override { return mVector.GetSize(); }
  T GetValue(int index) const override { return TValueHolderAccess<T, H>::Get(mVector[index]); }
  void SetValue(int index, T value) override { TValueHolderAccess<T, H>::Set(mVector[index], value); }

  // Resizes the vector (SetSize (count, true)); slots beyond the new count are emptied first.
  virtual void SetCount(int count)
  {
    for (int i = count < 0 ? 0 : count; i < mVector.GetSize(); ++i)
      mVector[i] = H();
    mVector.SetSize(count, true);
  }

  Vector& GetVector() { return mVector; }
  Vector const& GetVector() const { return mVector; }

private:
  Vector mVector;
};

} // namespace Containers
} // namespace Corvel
