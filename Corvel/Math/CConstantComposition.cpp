/*
 * Applies a one-variable function to the value of a constant, and stores, loads and clones the
 * pair. The constructors and DeSerialize keep both holders filled, which GetValue and Clone rely
 * on. The two defaults differ in ownership: a fallback Identity is shared and borrowed, while a
 * fallback constant is a new object that the holder must own.
 */
#include "Corvel/Math/CConstantComposition.h"

#include "Corvel/Math/CConstant.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TOwnershipWithCloneTypeDeSerializer.h"
#include "Corvel/Math/Private/DefaultFunctions.h"

namespace Corvel {
namespace Math {

namespace {

constexpr char const* kConstFunctionName = "constFunction";

} // namespace

char const* const CConstantComposition::kClassID = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

// Here Identity is cloned and owned, unlike the borrowed one used as a fallback below.
CConstantComposition::CConstantComposition()
    : mFunction(Detail::SharedIdentity().Clone(), 1), mConstFunction(new CConstant(0.0), 1)
{
}

CConstantComposition::CConstantComposition(IFunction const* function, IConstant const* constFunction,
                                           int ownershipMode)
    : mFunction(function, ownershipMode), mConstFunction(constFunction, ownershipMode)
{
  if (function == nullptr)
    mFunction.Set(&Detail::SharedIdentity(), 0);
  // Mode 1 whatever the caller passed: nothing else holds this new constant, so a borrowed one
  // would leak.
  if (constFunction == nullptr)
    mConstFunction.Set(new CConstant(0.0), 1);
}

CConstantComposition::~CConstantComposition() {}

bool CConstantComposition::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Each item is written even if the other fails; the result is true only when both succeeded.
  const bool functionWritten =
      stream.WriteObject(Detail::kFunctionItemName, Serialization::CTypeSerializer(mFunction.Get()));
  const bool constWritten =
      stream.WriteObject(kConstFunctionName, Serialization::CTypeSerializer(mConstFunction.Get()));
  return functionWritten && constWritten;
}

char const* CConstantComposition::GetClassID() const { return kClassID; }

// Computed anew at each call, so a change in either sub-object shows in the next result.
double CConstantComposition::GetValue() const { return mFunction->Evaluate(mConstFunction->GetValue()); }

IConstant* CConstantComposition::Clone() const
{
  // Mode 1 hands both clones to the new composition, which must delete them.
  return new CConstantComposition(mFunction->Clone(), mConstFunction->Clone(), 1);
}

// As the other combinators: true when both items were read, otherwise the stream's incremental flag (an
// incremental stream lacks the items that did not change). A failed read on a complete stream, or a
// stored null, falls back to the default.
bool CConstantComposition::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();

  Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(mFunction);
  bool functionRead = stream.ReadObject(Detail::kFunctionItemName, functionReader);
  // An empty holder counts as not read, so a stored null makes a complete load return false.
  if (mFunction.Get() == nullptr)
    functionRead = false;
  if (!functionRead && (!incremental || mFunction.Get() == nullptr))
    mFunction.Set(&Detail::SharedIdentity(), 0);

  Serialization::TOwnershipWithCloneTypeDeSerializer<IConstant> constReader(mConstFunction);
  bool constRead = stream.ReadObject(kConstFunctionName, constReader);
  if (mConstFunction.Get() == nullptr)
    constRead = false;
  // On an incremental stream the present constant stays unless the holder is empty; on a complete
  // one it is replaced by 0.
  if (!constRead && (!incremental || mConstFunction.Get() == nullptr))
    mConstFunction.Set(new CConstant(0.0), 1);

  // Partial success is failure on a complete stream: with the function read and the constant
  // missing, the result is false although the object is usable.
  return (functionRead && constRead) || incremental;
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CConstantComposition, Corvel::Math::IConstant);
