/*
 * Forwards evaluation to a target that can be swapped while the proxy itself stays in place. The
 * one-variable and two-variable proxies are written alike and share the template ReadTarget for
 * loading. Each constructor goes through SetTarget, and SetTarget and ReadTarget both replace a
 * null by the default, so the holder is never empty once construction ends. Evaluate, Clone and
 * Serialize depend on that.
 */
#include "Corvel/Math/CFunctionProxy.h"

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/TOwnershipWithCloneTypeDeSerializer.h"

namespace Corvel {
namespace Math {

namespace {

constexpr char const* kTargetName = "value";

// The parameter serves only to pick the overload by its type; its value is not read, so callers
// may pass null.
IFunction const* DefaultTarget(IFunction const*) { return &TFunction<&FunctionsLibrary::Identity>::GetInstance(); }
IBinaryFunction const* DefaultTarget(IBinaryFunction const*)
{
  return &TBinaryFunction<&FunctionsLibrary::Average>::GetInstance();
}

// Loads the target holder from "value". True when it was read; otherwise a complete stream puts the
// proxy on its default target (borrowed) and the result is the stream's incremental flag. A stored null
// is not a target: the proxy takes its default then too.
template <class I>
bool ReadTarget(Serialization::IReadDataStream const& stream, Core::TOwnershipWithClone<I const>& target)
{
  // The reader works on the holder itself, so the target may have changed by the time the result
  // is checked.
  Serialization::TOwnershipWithCloneTypeDeSerializer<I> reader(target);
  bool read = stream.ReadObject(kTargetName, reader);
  // Without this a stored null could pass as a successful read and leave Evaluate with nothing to
  // call.
  if (target.Get() == nullptr)
    read = false;
  if (read)
    return true;
  // An incremental stream without the item keeps the present target. The typed null selects the
  // DefaultTarget overload for I, and mode 0 keeps the shared instance from being deleted.
  if (!stream.IsIncremental() || target.Get() == nullptr)
    target.Set(DefaultTarget(static_cast<I const*>(nullptr)), 0);
  return stream.IsIncremental();
}

} // namespace

// CFunctionProxy

char const* const CFunctionProxy::kClassID = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";

// The holder starts empty and borrowed, so that the rule for null is kept in SetTarget alone.
CFunctionProxy::CFunctionProxy(IFunction const* target, int ownershipMode) : mTarget(nullptr, 0)
{
  SetTarget(target, ownershipMode);
}

CFunctionProxy::~CFunctionProxy() {}

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteObject(kTargetName, Serialization::CTypeSerializer(mTarget.Get()));
}

char const* CFunctionProxy::GetClassID() const { return kClassID; }

double CFunctionProxy::Evaluate(double x) const { return mTarget->Evaluate(x); }

// The target is cloned as well, so a later SetTarget on this proxy does not redirect the clone.
IFunction* CFunctionProxy::Clone() const { return new CFunctionProxy(mTarget->Clone(), 1); }

bool CFunctionProxy::DeSerialize(Serialization::IReadDataStream const& stream)
{
  return ReadTarget<IFunction>(stream, mTarget);
}

void CFunctionProxy::SetTarget(IFunction const* target, int ownershipMode)
{
  // For null the given mode is ignored: the default is shared and must stay borrowed even when the
  // caller passes 1.
  if (target == nullptr)
    mTarget.Set(DefaultTarget(target), 0);
  else
    mTarget.Set(target, ownershipMode);
}

// CBinaryFunctionProxy

char const* const CBinaryFunctionProxy::kClassID = "{3F409A8F-20F5-4531-80DA-99441215C125}";

CBinaryFunctionProxy::CBinaryFunctionProxy(IBinaryFunction const* target, int ownershipMode) : mTarget(nullptr, 0)
{
  SetTarget(target, ownershipMode);
}

CBinaryFunctionProxy::~CBinaryFunctionProxy() {}

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteObject(kTargetName, Serialization::CTypeSerializer(mTarget.Get()));
}

char const* CBinaryFunctionProxy::GetClassID() const { return kClassID; }

// No null test is needed as long as each change of the target goes through SetTarget or
// ReadTarget.
double CBinaryFunctionProxy::Evaluate(double x, double y) const { return mTarget->Evaluate(x, y); }

IBinaryFunction* CBinaryFunctionProxy::Clone() const { return new CBinaryFunctionProxy(mTarget->Clone(), 1); }

bool CBinaryFunctionProxy::DeSerialize(Serialization::IReadDataStream const& stream)
{
  return ReadTarget<IBinaryFunction>(stream, mTarget);
}

// Same rule as for the one-variable proxy, with the Average function as default: after
// SetTarget(nullptr, 1), Evaluate(2, 4) gives 3.
void CBinaryFunctionProxy::SetTarget(IBinaryFunction const* target, int ownershipMode)
{
  if (target == nullptr)
    mTarget.Set(DefaultTarget(target), 0);
  else
    mTarget.Set(target, ownershipMode);
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CFunctionProxy, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CBinaryFunctionProxy, Corvel::Math::IBinaryFunction);
