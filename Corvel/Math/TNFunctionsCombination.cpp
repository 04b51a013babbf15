/*
 * Evaluates two sub-functions and feeds their results to a combining function, and saves, loads
 * and deletes the three together. The template base handles storage and ownership, while the
 * concrete classes supply evaluation, cloning and the default for an item that cannot be read.
 * Default-constructed combinations borrow shared objects, so they use mode 0. Loading calls
 * ReadSubFunction once per item, then installs the results and switches to mode 1, so by then each
 * held pointer must be the combination's own object.
 */
#include "Corvel/Math/TNFunctionsCombination.h"

#include "Corvel/Math/CConstant.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"
#include "Corvel/Math/Private/DefaultFunctions.h"

namespace Corvel {
namespace Math {

namespace {

// These names are part of the stored format. After a rename, a complete read of older data would
// no longer find the item and would install a default instead.
constexpr char const* kFunc1Name = "func1";
constexpr char const* kFunc2Name = "func2";
constexpr char const* kCombineFunctionName = "combineFunction";

using Detail::SharedAverage;
using Detail::SharedIdentity;

// The zero constant that registry-made constants combinations borrow; it never changes.
IConstant const& SharedZero()
{
  static CConstant const sZero(0.0);
  return sZero;
}

// Reads one typed-pointer item of a combination. reader starts from the current sub-function when the
// combination owns it. Returns the object to hold from now on, or null to keep the current one:
// - read: the reader's object (a stored null counts as not read: a combination never holds null);
// - not read on a complete stream: makeDefault();
// - not read on an incremental stream: null (unchanged).
// read tells whether the item was read.
template <class T, class MakeDefault>
T* ReadSubFunction(Serialization::IReadDataStream const& stream, char const* name, T* current, bool owned,
                   MakeDefault makeDefault, bool& read)
{
  // A borrowed object is withheld from the reader, which could otherwise change something the
  // combination does not own.
  T* object = owned ? current : nullptr;
  Serialization::TRuntimeDeSerializer<T> reader(&object);
  read = stream.ReadObject(name, reader) && object != nullptr;
  if (read)
    return object;
  // A failed or null read: drop what the reader made (an in-place reload keeps the current object).
  if (object != nullptr && object != current)
    delete object;
  if (stream.IsIncremental())
    return nullptr;
  // On a complete stream the result is therefore an object on both paths, and DeSerialize relies
  // on this to replace every borrowed pointer.
  return makeDefault();
}

} // namespace

// Stores the pointers without checking or copying them. With mode 1 they must be three distinct
// objects created with new, because the destructor deletes each; using one object twice is
// possible only when it is borrowed.
template <class I>
TNFunctionsCombination<I>::TNFunctionsCombination(I const* func1, I const* func2,
                                                  IBinaryFunction const* combineFunction, int ownershipMode)
    : mFunc1(func1), mFunc2(func2), mCombineFunction(combineFunction), mOwnershipMode(ownershipMode)
{
}

template <class I>
TNFunctionsCombination<I>::~TNFunctionsCombination()
{
  if (OwnsFunctions())
  {
    delete mFunc1;
    delete mFunc2;
    delete mCombineFunction;
  }
}

template <class I>
bool TNFunctionsCombination<I>::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Each result is kept in its own variable so that all three items are attempted even after a
  // failure; joining the calls with && would stop at the first false one.
  const bool func1Written = stream.WriteObject(kFunc1Name, Serialization::CTypeSerializer(mFunc1));
  const bool func2Written = stream.WriteObject(kFunc2Name, Serialization::CTypeSerializer(mFunc2));
  const bool combineWritten =
      stream.WriteObject(kCombineFunctionName, Serialization::CTypeSerializer(mCombineFunction));
  return func1Written && func2Written && combineWritten;
}

// Reads all three items before replacing any pointer. If a complete stream holds only func1, the
// other two become defaults and the result is false; if an incremental stream holds only func1,
// the other two stay as they are and the result is true.
template <class I>
bool TNFunctionsCombination<I>::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // An incremental read changes sub-functions in place: borrowed ones are first replaced by own copies.
  if (!OwnsFunctions() && stream.IsIncremental())
  {
    // The clones give the reader own objects to start from, and they keep an item absent from the
    // stream valid once the mode is 1.
    mFunc1 = mFunc1->Clone();
    mFunc2 = mFunc2->Clone();
    mCombineFunction = mCombineFunction->Clone();
    mOwnershipMode = 1;
  }
  const bool owned = OwnsFunctions();

  bool func1Read = false;
  bool func2Read = false;
  bool combineRead = false;
  I* const newFunc1 = ReadSubFunction<I>(stream, kFunc1Name, const_cast<I*>(mFunc1), owned,
                                         [this] { return CreateDefaultFunction(); }, func1Read);
  I* const newFunc2 = ReadSubFunction<I>(stream, kFunc2Name, const_cast<I*>(mFunc2), owned,
                                         [this] { return CreateDefaultFunction(); }, func2Read);
  IBinaryFunction* const newCombine = ReadSubFunction<IBinaryFunction>(
      stream, kCombineFunctionName, const_cast<IBinaryFunction*>(mCombineFunction), owned,
      [] { return SharedAverage().Clone(); }, combineRead);

  if (newFunc1 != nullptr)
  {
    // An in-place read returns the pointer already held, and deleting it here would leave mFunc1
    // dangling.
    if (owned && newFunc1 != mFunc1)
      delete mFunc1;
    mFunc1 = newFunc1;
  }
  if (newFunc2 != nullptr)
  {
    if (owned && newFunc2 != mFunc2)
      delete mFunc2;
    mFunc2 = newFunc2;
  }
  if (newCombine != nullptr)
  {
    if (owned && newCombine != mCombineFunction)
      delete mCombineFunction;
    mCombineFunction = newCombine;
  }
  // Holds for all three pointers: a complete read has replaced any borrowed ones, and an
  // incremental read cloned them at the start.
  mOwnershipMode = 1;
  return (func1Read && func2Read && combineRead) || stream.IsIncremental();
}

// The member definitions live in this source, so another kind of sub-function needs an
// instantiation here and an extern declaration in the header.
template class TNFunctionsCombination<IFunction>;
template class TNFunctionsCombination<IBinaryFunction>;
template class TNFunctionsCombination<IConstant>;

// CFunctionsCombination

char const* const CFunctionsCombination::kClassID = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";

CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination<IFunction>(&SharedIdentity(), &SharedIdentity(), &SharedAverage(), 0)
{
}

CFunctionsCombination::CFunctionsCombination(IFunction const* func1, IFunction const* func2,
                                             IBinaryFunction const* combineFunction, int ownershipMode)
    : TNFunctionsCombination<IFunction>(func1, func2, combineFunction, ownershipMode)
{
}

CFunctionsCombination::~CFunctionsCombination() {}

char const* CFunctionsCombination::GetClassID() const { return kClassID; }

double CFunctionsCombination::Evaluate(double x) const
{
  // Separate statements fix the order, func1 before func2; as arguments of a single call the order
  // would be unspecified.
  const double a = mFunc1->Evaluate(x);
  const double b = mFunc2->Evaluate(x);
  return mCombineFunction->Evaluate(a, b);
}

// Each sub-function clones itself, so nested combinations are copied all the way down. The mode is
// 1 even when this object only borrows, because the copies belong to the new one.
IFunction* CFunctionsCombination::Clone() const
{
  return new CFunctionsCombination(mFunc1->Clone(), mFunc2->Clone(), mCombineFunction->Clone(), 1);
}

// Must be a fresh copy and not the shared object, since the loaded combination will delete it.
IFunction* CFunctionsCombination::CreateDefaultFunction() const { return SharedIdentity().Clone(); }

// CBinaryFunctionsCombination

char const* const CBinaryFunctionsCombination::kClassID = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination<IBinaryFunction>(&SharedAverage(), &SharedAverage(), &SharedAverage(), 0)
{
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination(IBinaryFunction const* func1, IBinaryFunction const* func2,
                                                         IBinaryFunction const* combineFunction, int ownershipMode)
    : TNFunctionsCombination<IBinaryFunction>(func1, func2, combineFunction, ownershipMode)
{
}

CBinaryFunctionsCombination::~CBinaryFunctionsCombination() {}

char const* CBinaryFunctionsCombination::GetClassID() const { return kClassID; }

// Both sub-functions get the same pair. With the default ones, x = 2 and y = 6 give a = 4 and b =
// 4, and the result is 4.
double CBinaryFunctionsCombination::Evaluate(double x, double y) const
{
  const double a = mFunc1->Evaluate(x, y);
  const double b = mFunc2->Evaluate(x, y);
  return mCombineFunction->Evaluate(a, b);
}

IBinaryFunction* CBinaryFunctionsCombination::Clone() const
{
  return new CBinaryFunctionsCombination(mFunc1->Clone(), mFunc2->Clone(), mCombineFunction->Clone(), 1);
}

IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultFunction() const { return SharedAverage().Clone(); }

// CConstantsCombination

char const* const CConstantsCombination::kClassID = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";

CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination<IConstant>(&SharedZero(), &SharedZero(), &SharedAverage(), 0)
{
}

CConstantsCombination::CConstantsCombination(IConstant const* func1, IConstant const* func2,
                                             IBinaryFunction const* combineFunction, int ownershipMode)
    : TNFunctionsCombination<IConstant>(func1, func2, combineFunction, ownershipMode)
{
}

CConstantsCombination::~CConstantsCombination() {}

char const* CConstantsCombination::GetClassID() const { return kClassID; }

// The value is computed from the sub-constants on each call, not stored.
double CConstantsCombination::GetValue() const
{
  const double a = mFunc1->GetValue();
  const double b = mFunc2->GetValue();
  return mCombineFunction->Evaluate(a, b);
}

IConstant* CConstantsCombination::Clone() const
{
  return new CConstantsCombination(mFunc1->Clone(), mFunc2->Clone(), mCombineFunction->Clone(), 1);
}

IConstant* CConstantsCombination::CreateDefaultFunction() const { return new CConstant(0.0); }

} // namespace Math
} // namespace Corvel

// Each class is registered under the same interface its sub-functions have, so a combination can
// itself be stored and reloaded as a sub-function of another.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CFunctionsCombination, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CBinaryFunctionsCombination, Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CConstantsCombination, Corvel::Math::IConstant);
