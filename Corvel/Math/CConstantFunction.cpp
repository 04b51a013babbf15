/*
 * Implements constants that can stand where a function of one or two variables is expected. The
 * two classes share no base, but both store their number under the same item name and load it
 * through ReadValue, so they treat a missing item alike.
 */
#include "Corvel/Math/CConstantFunction.h"

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Math {

namespace {

// Reads "value"; a missing item sets 0 on a complete stream. The result is true when read, otherwise the
// stream's incremental flag.
bool ReadValue(Serialization::IReadDataStream const& stream, double& value)
{
  if (stream.ReadDouble("value", value))
    return true;
  // The item is absent because it did not change, so the caller's value stands and the load counts
  // as successful.
  if (stream.IsIncremental())
    return true;
  // The value is a reference to the object's member, so this overwrites what the object held
  // before the failed load.
  value = 0.0;
  return false;
}

} // namespace

char const* const CConstantFunction::kClassID = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

CConstantFunction::CConstantFunction(double value) : mValue(value) {}

CConstantFunction::~CConstantFunction() {}

bool CConstantFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteDouble("value", mValue);
}

char const* CConstantFunction::GetClassID() const { return kClassID; }

// The argument is ignored: with a value of 3, Evaluate(0) and Evaluate(100) both give 3.
double CConstantFunction::Evaluate(double) const { return mValue; }

// The clone carries its own copy of the number, so a later SetValue on either object does not
// reach the other.
IFunction* CConstantFunction::Clone() const { return new CConstantFunction(mValue); }

bool CConstantFunction::DeSerialize(Serialization::IReadDataStream const& stream)
{
  return ReadValue(stream, mValue);
}

char const* const CConstantBinaryFunction::kClassID = "{D21815E0-885C-4996-B493-90E08E953055}";

CConstantBinaryFunction::CConstantBinaryFunction(double value) : mValue(value) {}

CConstantBinaryFunction::~CConstantBinaryFunction() {}

bool CConstantBinaryFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
  // The name must match the one ReadValue looks for, or a stored constant would load as 0 from a
  // complete stream.
  return stream.WriteDouble("value", mValue);
}

char const* CConstantBinaryFunction::GetClassID() const { return kClassID; }

double CConstantBinaryFunction::Evaluate(double, double) const { return mValue; }

IBinaryFunction* CConstantBinaryFunction::Clone() const { return new CConstantBinaryFunction(mValue); }

bool CConstantBinaryFunction::DeSerialize(Serialization::IReadDataStream const& stream)
{
  return ReadValue(stream, mValue);
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CConstantFunction, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CConstantBinaryFunction, Corvel::Math::IBinaryFunction);
