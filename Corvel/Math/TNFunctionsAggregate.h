#pragma once
// TNFunctionsAggregate<I>: the base of the function objects built over a list of functions of one variable
// (the n-ary operations TFunctionsOperation and the composition CFunctionsComposition). It keeps the list
// (entries may be null) and one ownership mode for all entries: 1 means the aggregate owns its entries and
// deletes them when it is destroyed or replaces them; any other value means they are borrowed.
//
// Stored as the object item "functions": a list with the element name "item" ("itemCount", then "item0",
// "item1", ...), each element the typed pointer of one entry (a null entry as a null typed pointer).
// Copying, Clone and every successful load leave an aggregate that owns all of its entries.
//
// Instantiated for I = IFunction only.

#include "Corvel/Containers/ICount.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

template <class I>
class TNFunctionsAggregate : public virtual I, public virtual Containers::ICount
{
public:
  // A list of count null entries (capacity count, growth step 1) held with the given ownership mode.
  explicit TNFunctionsAggregate(int count = 0, int ownershipMode = 0);
  // Entries are cloned (null stays null); the copy owns them.
  TNFunctionsAggregate(TNFunctionsAggregate const& other);
  // Deletes the entries this aggregate owns, then takes clones of other's entries, owned.
  TNFunctionsAggregate& operator=(TNFunctionsAggregate const& other);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~TNFunctionsAggregate() override;
  char const* GetClassID() const override = 0;
  double Evaluate(double x) const override = 0;
  I* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  int GetCount() const override;
  // Entries dropped by shrinking are deleted when owned; new entries are null.
  void SetCount(int count) override;
  // A deep copy of the concrete class, owned by the caller; Clone returns the same object.
  virtual TNFunctionsAggregate* CloneAggregate() const = 0;

  // Entry index, or null for an index outside the list.
  I const* GetFunction(int index) const;
  // Replaces entry index; the previous entry is deleted when owned, non-null and different. Returns false,
  // changing nothing, for an index outside the list (the function is then not taken either).
  bool SetFunction(int index, I const* function);
  int GetOwnershipMode() const { return mOwnershipMode; }

protected:
  bool OwnsEntries() const { return mOwnershipMode == 1; }
  // Deletes the owned entries and empties the list.
  void Clear();

  Core::TDynamicVector<I const*> mFunctions;
  int mOwnershipMode;
};

extern template class TNFunctionsAggregate<IFunction>;

} // namespace Math
} // namespace Corvel
