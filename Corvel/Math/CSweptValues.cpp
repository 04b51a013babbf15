/*
 * Keeps numbers and their time stamps in two parallel rings and interpolates between them on
 * request. The ring helpers shared with the curve version handle stamps, slot choice and
 * interpolation, while this class stores the value for each slot and supplies the default.
 * SetCapacity must give the rings room before AddValue can succeed. Loading fills the members
 * directly and checks them together at the end, so a ring that does not fit is emptied rather than
 * evaluated.
 */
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
  // The helper may round the request up: 5 gives 8 slots and so a mask of 7. Both rings must get
  // this same length, since one slot number indexes both.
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
  // Checked before anything is written, so a refused sample changes neither ring.
  if (!Detail::CanAppendSwept(mTimes.GetData(), capacity, mMask, mCurrentIndex, time))
    return false;
  const int slot =
      Detail::AppendSweptStamp(mTimes.GetData(), capacity, mMask, mCurrentIndex, mPointsCount, mPointsPerSecond, time);
  // The value goes into the slot that just received the stamp, which keeps the pair together; in a
  // full ring it overwrites the oldest value.
  mValues[slot] = value;
  return true;
}

double CSweptValues::Evaluate(double t) const
{
  return Detail::EvaluateSwept(
      mTimes.GetData(), mMask, mCurrentIndex, mPointsCount, mPointsPerSecond, t, [this] { return mDefaultValue; },
      [this](int slot) { return mValues[slot]; });
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const
{
  using Vector = decltype(mValues);
  bool result = stream.WriteInt("version", 1);
  result = stream.WriteObject("values", Serialization::TVectorSerializer<Vector>(&mValues, "value")) && result;
  result = Detail::WriteSweptRing(stream, mTimes, mCurrentIndex, mMask, mPointsCount, mDuration, mPointsPerSecond) &&
           result;
  result = stream.WriteDouble("defaultValue", mDefaultValue) && result;
  return result;
}

bool CSweptValues::DeSerialize(Serialization::IReadDataStream const& stream)
{
  using Vector = decltype(mValues);
  const bool incremental = stream.IsIncremental();

  int version = 0;
  // A complete stream without a version ends in false, but the remaining items are still read.
  bool result = stream.ReadInt("version", version);

  Serialization::TDynamicVectorDeSerializer<Vector> valuesReader(&mValues, "value");
  result = stream.ReadObject("values", valuesReader) && result;

  result = Detail::ReadSweptRing(stream, mTimes, mCurrentIndex, mMask, mPointsCount, mDuration, mPointsPerSecond) &&
           result;
  // Kept apart from result because only this item's own failure may reset the default value.
  const bool defaultRead = stream.ReadDouble("defaultValue", mDefaultValue);
  if (!defaultRead && !incremental)
    mDefaultValue = 0.0;
  result = defaultRead && result;

  // Has to wait until both lists and the indices are read, as it compares them with each other. On
  // failure even an incremental load returns false.
  if (!Detail::IsSweptRingConsistent(mValues.GetSize(), mTimes.GetSize(), mMask, mCurrentIndex, mPointsCount,
                                     mTimes.GetData()))
  {
    Empty();
    return false;
  }
  // An incremental stream may leave items out, so missing ones do not count as failure once the
  // ring is consistent.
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
