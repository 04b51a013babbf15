#include "Corvel/Math/TNFunctionsAggregate.h"

#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/Serialization/TVectorSerializer.h"

namespace Corvel {
namespace Math {

namespace {

constexpr char const* kListName = "functions";
constexpr char const* kElementName = "item";

// Reads the list of typed pointers into a vector of deserializers: the count item (when present, and
// within the stored-count bound) resizes the vector, then every element is read into the deserializer of
// its index. A missing count keeps the present size on an incremental stream and fails at once on a
// complete one. On an incremental stream an element that cannot be read is no failure and leaves that
// entry as it was (current holds the entries the deserializers started from). A complete stream fails at
// the first element that cannot be read, and the vector grows only as elements are read, so a short
// document claiming a large count costs no more than its own items.
template <class I>
class CFunctionListDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  using TReaders = Core::TDynamicVector<Serialization::TRuntimeDeSerializer<I>>;

  CFunctionListDeSerializer(TReaders& readers, Core::TDynamicVector<I const*> const& current, int currentCount)
      : mReaders(readers), mCurrent(current), mCurrentCount(currentCount)
  {
  }
  ~CFunctionListDeSerializer() override {}

  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    const bool incremental = stream.IsIncremental();
    int count = mReaders.GetSize();
    if (stream.ReadInt(Serialization::CItemName(kElementName, "Count"), count))
    {
      if (!Serialization::IsSaneStoredCount(count))
        return false;
    }
    else if (!incremental)
    {
      return false;
    }
    if (incremental)
      mReaders.SetSize(count, false);
    else if (count < mReaders.GetSize())
      mReaders.SetSize(count, false);

    bool result = true;
    for (int i = 0; i < count; ++i)
    {
      if (i >= mReaders.GetSize())
      {
        // Geometric growth: a long list is not copied once per element.
        const int size = mReaders.GetSize();
        mReaders.GetGrowthStrategy().SetStep(size > 16 ? size / 2 : 16);
        mReaders.SetSize(i + 1, false);
      }
      if (stream.ReadObject(Serialization::CItemName(kElementName, i), mReaders[i]))
        continue;
      result = false;
      if (!incremental)
        break;
      mReaders[i].SetObject(i < mCurrentCount ? const_cast<I*>(mCurrent[i]) : nullptr);
    }
    return result || incremental;
  }

private:
  TReaders& mReaders;
  Core::TDynamicVector<I const*> const& mCurrent;
  int mCurrentCount;
};

} // namespace

template <class I>
TNFunctionsAggregate<I>::TNFunctionsAggregate(int count, int ownershipMode)
    : mFunctions(count > 0 ? count : 0, 1), mOwnershipMode(ownershipMode)
{
}

template <class I>
TNFunctionsAggregate<I>::TNFunctionsAggregate(TNFunctionsAggregate const& other)
    : I(other), Containers::ICount(other), mFunctions(other.mFunctions.GetSize(), 1), mOwnershipMode(1)
{
  for (int i = 0; i < other.mFunctions.GetSize(); ++i)
    mFunctions[i] = other.mFunctions[i] != nullptr ? other.mFunctions[i]->Clone() : nullptr;
}

template <class I>
TNFunctionsAggregate<I>& TNFunctionsAggregate<I>::operator=(TNFunctionsAggregate const& other)
{
  if (this != &other)
  {
    Clear();
    const int count = other.mFunctions.GetSize();
    mFunctions.SetSize(count, true);
    for (int i = 0; i < count; ++i)
      mFunctions[i] = other.mFunctions[i] != nullptr ? other.mFunctions[i]->Clone() : nullptr;
    mOwnershipMode = 1;
  }
  return *this;
}

template <class I>
TNFunctionsAggregate<I>::~TNFunctionsAggregate()
{
  Clear();
}

template <class I>
void TNFunctionsAggregate<I>::Clear()
{
  if (OwnsEntries())
  {
    for (int i = 0; i < mFunctions.GetSize(); ++i)
      delete mFunctions[i];
  }
  mFunctions.SetSize(0, true);
}

template <class I>
bool TNFunctionsAggregate<I>::Serialize(Serialization::IWriteDataStream& stream) const
{
  const int count = mFunctions.GetSize();
  Core::TDynamicVector<Serialization::CTypeSerializer> writers(count, 1);
  for (int i = 0; i < count; ++i)
    writers[i].SetObject(mFunctions[i]);
  Serialization::TVectorSerializer<Core::TDynamicVector<Serialization::CTypeSerializer>> list(&writers,
                                                                                              kElementName);
  return stream.WriteObject(kListName, list);
}

template <class I>
I* TNFunctionsAggregate<I>::Clone() const
{
  return CloneAggregate();
}

template <class I>
bool TNFunctionsAggregate<I>::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  int count = mFunctions.GetSize();

  // An incremental read changes entries in place: borrowed entries are first replaced by copies of our own.
  if (!OwnsEntries() && incremental)
  {
    for (int i = 0; i < count; ++i)
    {
      if (mFunctions[i] != nullptr)
        mFunctions[i] = mFunctions[i]->Clone();
    }
    mOwnershipMode = 1;
  }

  using TReader = Serialization::TRuntimeDeSerializer<I>;
  Core::TDynamicVector<TReader> readers(count, 1);
  if (OwnsEntries())
  {
    for (int i = 0; i < count; ++i)
      readers[i].SetObject(const_cast<I*>(mFunctions[i]));
  }

  CFunctionListDeSerializer<I> list(readers, mFunctions, count);
  if (!stream.ReadObject(kListName, list))
  {
    // Delete what the readers created; entries themselves are only touched on a complete stream.
    for (int i = 0; i < readers.GetSize(); ++i)
    {
      I* const object = readers[i].GetObject();
      if (object != nullptr && (i >= count || object != mFunctions[i]))
        delete object;
    }
    if (!incremental)
      Clear();
    return incremental;
  }

  const int newCount = readers.GetSize();
  if (OwnsEntries())
  {
    for (int i = newCount; i < count; ++i)
      delete mFunctions[i];
  }
  mFunctions.SetSize(newCount, true);
  for (int i = count; i < newCount; ++i)
    mFunctions[i] = nullptr;
  for (int i = 0; i < newCount; ++i)
  {
    I* const object = readers[i].GetObject();
    if (OwnsEntries() && mFunctions[i] != nullptr && mFunctions[i] != object)
      delete mFunctions[i];
    mFunctions[i] = object;
  }
  mOwnershipMode = 1;
  return true;
}

template <class I>
int TNFunctionsAggregate<I>::GetCount() const
{
  return mFunctions.GetSize();
}

template <class I>
void TNFunctionsAggregate<I>::SetCount(int count)
{
  if (count < 0)
    count = 0;
  const int oldCount = mFunctions.GetSize();
  if (count == oldCount)
    return;
  for (int i = count; i < oldCount; ++i)
  {
    if (OwnsEntries())
      delete mFunctions[i];
    mFunctions[i] = nullptr;
  }
  mFunctions.SetSize(count, true);
  for (int i = oldCount; i < count; ++i)
    mFunctions[i] = nullptr;
}

template <class I>
I const* TNFunctionsAggregate<I>::GetFunction(int index) const
{
  if (index < 0 || index >= mFunctions.GetSize())
    return nullptr;
  return mFunctions[index];
}

template <class I>
bool TNFunctionsAggregate<I>::SetFunction(int index, I const* function)
{
  if (index < 0 || index >= mFunctions.GetSize())
    return false;
  I const* const previous = mFunctions[index];
  if (OwnsEntries() && previous != nullptr && previous != function)
    delete previous;
  mFunctions[index] = function;
  return true;
}

template class TNFunctionsAggregate<IFunction>;

} // namespace Math
} // namespace Corvel
