#pragma once
// TConstVectorMux<T>: two read-only vectors shown as one: first's items, then second's (the plug-in
// core's "Bypass" info before the DSP's input parameter infos). Swap exchanges the two. The vectors are not
// owned and must outlive the mux.

#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Containers {

template <class T, class V = IConstVector<T>>
class TConstVectorMux : public virtual IConstVector<T>
{
public:
  TConstVectorMux(V const* first, V const* second) : mFirst(first), mSecond(second) {}
  ~TConstVectorMux() override {}

  int GetCount() const override { return FirstCount() + (mSecond != nullptr ? mSecond->GetCount() : 0); }
  T const& GetItem(int index) const override
  {
    const int firstCount = FirstCount();
    return index < firstCount ? mFirst->GetItem(index) : mSecond->GetItem(index - firstCount);
  }
  void Swap()
  {
    V const* first = mFirst;
    mFirst = mSecond;
    mSecond = first;
  }

private:
  int FirstCount() const { return mFirst != nullptr ? mFirst->GetCount() : 0; }

  V const* mFirst;
  V const* mSecond;
};

} // namespace Containers
} // namespace Corvel
