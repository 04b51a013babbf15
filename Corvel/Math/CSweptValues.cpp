#include "Corvel/Math/CSweptValues.h"

#include <cmath>

#include "Corvel/Math/Private/SweptRing.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TVectorSerializer.h"

namespace Corvel {
namespace Math {

char const* const CSweptValues::kClassID = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";

CSweptValues::CSweptValues()
    : mDefaultValue(0.0), mCurrentIndex(-1), mMask(0), mPointsCount(0), mDuration(0.0), mPointsPerSecond(0.0)
{
}

CSweptValues::CSweptValues(CSweptValues const& other)
    : mDefaultValue(other.mDefaultValue), mValues(other.mValues), mTimes(other.mTimes),
      mCurrentIndex(other.mCurrentIndex), mMask(other.mMask), mPointsCount(other.mPointsCount),
      mDuration(other.mDuration), mPointsPerSecond(other.mPointsPerSecond)
{
}

CSweptValues::~CSweptValues() {}

char const* CSweptValues::GetClassID() const { return kClassID; }

IFunction* CSweptValues::Clone() const { return new CSweptValues(*this); }

void CSweptValues::SetCapacity(int n)
{
  const int capacity = Detail::SweptCapacity(n);
  mValues.SetSize(capacity, false);
  mTimes.SetSize(capacity, false);
  for (int i = 0; i < capacity; ++i)
    mValues[i] = 0.0;
  mMask = capacity - 1;
  mCurrentIndex = -1;
  mPointsCount = 0;
}

bool CSweptValues::AddValue(double time, double value)
{
  const int capacity = mValues.GetSize();
  if (capacity == 0 || !std::isfinite(time))
    return false;
  if (mCurrentIndex != -1 && !(time > mTimes[mCurrentIndex & mMask]))
    return false;
  mCurrentIndex = (mCurrentIndex + 1) & mMask;
  mPointsCount = mPointsCount + 1 < capacity ? mPointsCount + 1 : capacity;
  mValues[mCurrentIndex] = value;
  mTimes[mCurrentIndex] = time;
  if (mPointsCount >= 2)
  {
    const double oldest = mTimes[(mCurrentIndex + 1 - mPointsCount) & mMask];
    mPointsPerSecond = static_cast<float>(mPointsCount - 1) / (time - oldest);
  }
  return true;
}

double CSweptValues::Evaluate(double t) const
{
  if (mPointsCount == 0)
    return mDefaultValue;
  if (t >= 0.0)
    return mValues[mCurrentIndex & mMask];
  if (mPointsCount == 1)
    return mDefaultValue;
  int j = 0;
  double fraction = 0.0;
  if (!Detail::FindSweptPair(mTimes.GetData(), mMask, mCurrentIndex, mPointsCount, mPointsPerSecond, t, j, fraction))
    return mDefaultValue;
  const double a = mValues[j & mMask];
  const double b = mValues[(j + 1) & mMask];
  return a + (b - a) * fraction;
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const
{
  using Vector = decltype(mValues);
  bool result = stream.WriteInt("version", 1);
  result = stream.WriteObject("values", Serialization::TVectorSerializer<Vector>(&mValues, "value")) && result;
  result = stream.WriteObject("times", Serialization::TVectorSerializer<Vector>(&mTimes, "time")) && result;
  result = stream.WriteInt("currentIndex", mCurrentIndex) && result;
  result = stream.WriteInt("mask", mMask) && result;
  result = stream.WriteInt("pointsCount", mPointsCount) && result;
  result = stream.WriteDouble("duration", mDuration) && result;
  result = stream.WriteDouble("pointsPerSecond", mPointsPerSecond) && result;
  result = stream.WriteDouble("defaultValue", mDefaultValue) && result;
  return result;
}

bool CSweptValues::DeSerialize(Serialization::IReadDataStream const& stream)
{
  using Vector = decltype(mValues);
  const bool incremental = stream.IsIncremental();

  int version = 0;
  bool result = stream.ReadInt("version", version);

  Serialization::TDynamicVectorDeSerializer<Vector> valuesReader(&mValues, "value");
  result = stream.ReadObject("values", valuesReader) && result;

  Serialization::TDynamicVectorDeSerializer<Vector> timesReader(&mTimes, "time");
  const bool timesRead = stream.ReadObject("times", timesReader);
  if (!timesRead && !incremental)
    mTimes.SetSize(0, false);
  result = timesRead && result;

  auto readInt = [&](char const* name, int& field) {
    const bool read = stream.ReadInt(name, field);
    if (!read && !incremental)
      field = 0;
    return read;
  };
  auto readDouble = [&](char const* name, double& field) {
    const bool read = stream.ReadDouble(name, field);
    if (!read && !incremental)
      field = 0.0;
    return read;
  };
  result = readInt("currentIndex", mCurrentIndex) && result;
  result = readInt("mask", mMask) && result;
  result = readInt("pointsCount", mPointsCount) && result;
  result = readDouble("duration", mDuration) && result;
  result = readDouble("pointsPerSecond", mPointsPerSecond) && result;
  result = readDouble("defaultValue", mDefaultValue) && result;

  if (!Detail::IsSweptRingConsistent(mValues.GetSize(), mTimes.GetSize(), mMask, mCurrentIndex, mPointsCount,
                                     mTimes.GetData()))
  {
    Empty();
    return incremental;
  }
  return result || incremental;
}

void CSweptValues::Empty()
{
  mValues.SetSize(0, true);
  mTimes.SetSize(0, true);
  mMask = 0;
  mCurrentIndex = 0;
  mPointsCount = 0;
  mDefaultValue = 0.0;
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CSweptValues, Corvel::Math::IFunction);
