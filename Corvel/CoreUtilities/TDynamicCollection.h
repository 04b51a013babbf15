#pragma once
// TDynamicCollection<C, I, V, Vec>: objects of class C held by value in a growable vector Vec and exposed as
// V (IVector<I> or IConstVector<I>); item i is element i seen as I. The owner resizes through SetSize
// (the vector's SetSize); copying the collection copies every element (copying vectors only).

#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace CoreUtilities {

template <class C, class I, class V = Containers::IVector<I>,
          class Vec = Core::TDynamicVector<C, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
class TDynamicCollection : public virtual V
{
public:
  TDynamicCollection() = default;
  explicit TDynamicCollection(int count) : mVector(count) {}
  // count default elements, each then assigned from sources[i] (copying vectors only; null: defaults).
  TDynamicCollection(int count, C const* sources) : mVector(count, sources) {}
  TDynamicCollection(TDynamicCollection const& other) = default;
  TDynamicCollection& operator=(TDynamicCollection const& other) = default;
  ~TDynamicCollection() override {}

  int GetCount() const override { return mVector.GetSize(); }
  I const& GetItem(int index) const override { return mVector[index]; }
  // Overrides IVector<I>::GetItem when V is writable.
  I& GetItem(int index) { return mVector[index]; }

  void SetSize(int size, bool shrink) { mVector.SetSize(size, shrink); }
  C& GetElement(int index) { return mVector[index]; }
  C const& GetElement(int index) const { return mVector[index]; }
  Vec& GetVector() { return mVector; }
  Vec const& GetVector() const { return mVector; }

private:
  Vec mVector;
};

} // namespace CoreUtilities
} // namespace Corvel
