/*
 * Evaluates a two-variable function and passes its result through a one-variable function, and
 * stores, loads and clones the pair. The constructors and DeSerialize leave a non-null pointer in
 * both holders, so Evaluate, Clone and Serialize use them without a test. The shared defaults go
 * in with mode 0, because the composition must not delete objects that others use too.
 */
#include "Corvel/Math/CBinaryFunctionComposition.h"

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TOwnershipWithCloneTypeDeSerializer.h"
#include "Corvel/Math/Private/DefaultFunctions.h"

namespace Corvel {
namespace Math {

namespace {

constexpr char const* kBinaryFunctionName = "binaryFunction";

} // namespace

char const* const CBinaryFunctionComposition::kClassID = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";

// With these defaults Evaluate(2, 4) averages to 3, which Identity returns unchanged.
CBinaryFunctionComposition::CBinaryFunctionComposition()
    : mFunction(&Detail::SharedIdentity(), 0), mBinaryFunction(&Detail::SharedAverage(), 0)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition(IFunction const* function,
                                                       IBinaryFunction const* binaryFunction, int ownershipMode)
    : mFunction(function, ownershipMode), mBinaryFunction(binaryFunction, ownershipMode)
{
  // The replacement is set with mode 0 even when the caller passed 1, since that mode was meant
  // for the caller's own object.
  if (function == nullptr)
    mFunction.Set(&Detail::SharedIdentity(), 0);
  if (binaryFunction == nullptr)
    mBinaryFunction.Set(&Detail::SharedAverage(), 0);
}

CBinaryFunctionComposition::~CBinaryFunctionComposition() {}

bool CBinaryFunctionComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Both writes run before the results are combined; a direct && would skip the second item when
  // the first one fails.
  const bool functionWritten =
      stream.WriteObject(Detail::kFunctionItemName, Serialization::CTypeSerializer(mFunction.Get()));
  const bool binaryWritten =
      stream.WriteObject(kBinaryFunctionName, Serialization::CTypeSerializer(mBinaryFunction.Get()));
  return functionWritten && binaryWritten;
}

char const* CBinaryFunctionComposition::GetClassID() const { return kClassID; }

double CBinaryFunctionComposition::Evaluate(double x, double y) const
{
  return mFunction->Evaluate(mBinaryFunction->Evaluate(x, y));
}

IBinaryFunction* CBinaryFunctionComposition::Clone() const
{
  // The new object owns both clones (mode 1), even where this one only borrows its sub-functions.
  return new CBinaryFunctionComposition(mFunction->Clone(), mBinaryFunction->Clone(), 1);
}

// A holder whose read fails on a complete stream, or that a stored null left empty, falls back to its
// shared default; on an incremental stream a failed read leaves it as it was.
bool CBinaryFunctionComposition::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();

  Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(mFunction);
  bool functionRead = stream.ReadObject(Detail::kFunctionItemName, functionReader);
  // A stored null can leave the holder empty whatever ReadObject returned, so the pointer itself
  // decides whether the item counts as read.
  if (mFunction.Get() == nullptr)
    functionRead = false;
  // An incremental stream without this item keeps the current function; only an empty holder is
  // refilled there.
  if (!functionRead && (!incremental || mFunction.Get() == nullptr))
    mFunction.Set(&Detail::SharedIdentity(), 0);

  Serialization::TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> binaryReader(mBinaryFunction);
  bool binaryRead = stream.ReadObject(kBinaryFunctionName, binaryReader);
  if (mBinaryFunction.Get() == nullptr)
    binaryRead = false;
  // Decided separately from the first item, so one sub-function can be loaded while the other
  // falls back.
  if (!binaryRead && (!incremental || mBinaryFunction.Get() == nullptr))
    mBinaryFunction.Set(&Detail::SharedAverage(), 0);

  return (functionRead && binaryRead) || incremental;
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CBinaryFunctionComposition, Corvel::Math::IBinaryFunction);
