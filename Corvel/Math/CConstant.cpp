/*
 * Holds one double behind the IConstant interface; only loading has cases to tell apart, by
 * whether the item is there and whether the stream is incremental.
 */
#include "Corvel/Math/CConstant.h"

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Math {

char const* const CConstant::kClassID = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";

CConstant::CConstant(double value) : mValue(value) {}

CConstant::~CConstant() {}

bool CConstant::Serialize(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteDouble("value", mValue);
}

char const* CConstant::GetClassID() const { return kClassID; }

double CConstant::GetValue() const { return mValue; }

IConstant* CConstant::Clone() const { return new CConstant(mValue); }

bool CConstant::DeSerialize(Serialization::IReadDataStream const& stream)
{
  if (stream.ReadDouble("value", mValue))
    return true;
  // On an incremental stream a missing item means no change, so the load still succeeds.
  if (stream.IsIncremental())
    return true;
  // An object that held 5 does not keep it after a failed complete load.
  mValue = 0.0;
  return false;
}

void CConstant::SetValue(double value) { mValue = value; }

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CConstant, Corvel::Math::IConstant);
