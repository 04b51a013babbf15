/*
 * Stores cloned curves in a ring that runs parallel to a ring of time stamps, both indexed by the
 * same slot number. AddCurve has the shared ring helpers check and store the stamp, then puts the
 * clone into the slot they return; Evaluate has them choose the slots and supplies the curve
 * values. Loading reads curves, stamps and default curve in turn, and only then checks that they
 * fit together, emptying the object if they do not. SetCapacity has to come before the first
 * AddCurve on a new object.
 */
#include "Corvel/Math/CSweptCurvesFunction.h"

#include <cmath>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/Private/SweptRing.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"

namespace Corvel {
namespace Math {

namespace {

using CRing = Core::TDynamicVector<IFunction*>;

// Writes the ring as a list of typed pointers: "valueCount", then "value<i>" (a null entry per empty slot).
class CCurveListWriter : public virtual Serialization::ISerialize
{
public:
  explicit CCurveListWriter(CRing const& ring) : mRing(ring) {}
  ~CCurveListWriter() override {}

  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    const int count = mRing.GetSize();
    bool result = stream.WriteInt("valueCount", count);
    for (int i = 0; i < count; ++i)
    {
      const Serialization::CTypeSerializer element(mRing[i]);
      // The write stands before "&& result", so one failed element does not stop the later ones
      // from being written.
      result = stream.WriteObject(Serialization::CItemName("value", i), element) && result;
    }
    return result;
  }

private:
  CRing const& mRing;
};

// Reads the list of typed pointers into a separate list, each element starting from the curve of its slot
// (a stored curve of the same class reloads that curve in place). The ring itself is not touched: its
// owner applies the result.
class CCurveListReader : public virtual Serialization::IDeSerialize
{
public:
  explicit CCurveListReader(CRing const& ring) : mRing(ring), mListRead(false) {}
  ~CCurveListReader() override {}

  // Reads "valueCount" (missing: a complete stream fails, an incremental one keeps the ring's length; a
  // count outside 0..kMaxStoredCount fails) and every element. True when all were read. A complete stream
  // stops at the first element that cannot be read; the elements after it stay null.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    // Starting from the ring's own length is what lets an incremental stream without a count keep
    // that length.
    int count = mRing.GetSize();
    const bool countRead = stream.ReadInt("valueCount", count);
    if (!countRead && !stream.IsIncremental())
      return false;
    // The count comes from the stream, so it is checked before it sizes the list.
    if (!Serialization::IsSaneStoredCount(count))
      return false;
    mLoaded.SetSize(count, false);
    bool result = countRead;
    for (int i = 0; i < count; ++i)
    {
      // Slots beyond the current ring start from null. For the others, the pointer coming back
      // unchanged tells ReadCurves that no new object has to be taken over.
      IFunction* object = i < mRing.GetSize() ? mRing[i] : nullptr;
      Serialization::TRuntimeDeSerializer<IFunction> reader(&object);
      const bool read = stream.ReadObject(Serialization::CItemName("value", i), reader);
      result = read && result;
      // Stored even after a failed read, so that the pointer the reader left behind still reaches
      // the ring.
      mLoaded[i] = object;
      if (!read && !stream.IsIncremental())
      {
        // ReadCurves tests every entry, so the unread tail needs real nulls. With count 4 and a
        // failure at i = 1, entries 2 and 3 are cleared.
        for (int k = i + 1; k < count; ++k)
          mLoaded[k] = nullptr;
        break;
      }
    }
    // Set even if some elements failed: it says that the length is valid and the list may be
    // applied, not that every curve was read.
    mListRead = true;
    return result;
  }

  bool WasListRead() const { return mListRead; }
  CRing const& GetLoaded() const { return mLoaded; }

private:
  CRing const& mRing;
  CRing mLoaded;
  bool mListRead;
};

} // namespace

char const* const CSweptCurvesFunction::kClassID = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";

CSweptCurvesFunction::CSweptCurvesFunction()
    : mDefault(new CConstantFunction(0.0)), mCurrentIndex(-1), mMask(0), mPointsCount(0), mDuration(0.0),
      mPointsPerSecond(0.0)
{
}

// Slot numbers are kept: each clone goes into the slot of its original, so the copied index, mask
// and stamps stay valid for the new ring.
CSweptCurvesFunction::CSweptCurvesFunction(CSweptCurvesFunction const& other)
    : mDefault(other.mDefault->Clone()), mValues(other.mValues.GetSize()), mTimes(other.mTimes),
      mCurrentIndex(other.mCurrentIndex), mMask(other.mMask), mPointsCount(other.mPointsCount),
      mDuration(other.mDuration), mPointsPerSecond(other.mPointsPerSecond)
{
  for (int i = 0; i < mValues.GetSize(); ++i)
    mValues[i] = other.mValues[i] != nullptr ? other.mValues[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
  DeleteCurves();
  delete mDefault;
}

char const* CSweptCurvesFunction::GetClassID() const { return kClassID; }

IBinaryFunction* CSweptCurvesFunction::Clone() const { return new CSweptCurvesFunction(*this); }

void CSweptCurvesFunction::SetCapacity(int n)
{
  // Must run before the resize, while the old length still reaches every owned curve.
  DeleteCurves();
  const int capacity = Detail::SweptCapacity(n);
  mValues.SetSize(capacity, false);
  mTimes.SetSize(capacity, false);
  for (int i = 0; i < capacity; ++i)
    mValues[i] = nullptr;
  // The capacity is a power of two, so capacity - 1 works as a wrapping mask: with 8 slots the
  // mask is 7 and index 8 wraps to 0.
  mMask = capacity - 1;
  mCurrentIndex = -1;
  mPointsCount = 0;
}

void CSweptCurvesFunction::SetDefaultCurve(IFunction const& curve)
{
  // Cloned before the old default is deleted, because the argument may be that very curve, as
  // returned by GetDefaultCurve. A clone that comes back null leaves the old default in place.
  IFunction* const copy = curve.Clone();
  if (copy == nullptr)
    return;
  delete mDefault;
  mDefault = copy;
}

bool CSweptCurvesFunction::AddCurve(double time, IFunction const& curve)
{
  const int capacity = mValues.GetSize();
  if (!Detail::CanAppendSwept(mTimes.GetData(), capacity, mMask, mCurrentIndex, time))
    return false;
  // Cloning comes before the stamp is written, so a null clone leaves the ring unchanged. It also
  // comes before the delete below, since the argument may be the ring's own curve that is about to
  // be replaced.
  IFunction* const copy = curve.Clone();
  if (copy == nullptr)
    return false;
  const int slot =
      Detail::AppendSweptStamp(mTimes.GetData(), capacity, mMask, mCurrentIndex, mPointsCount, mPointsPerSecond, time);
  // In a full ring this is the oldest curve; in an unused slot it is null and the delete does
  // nothing.
  delete mValues[slot];
  mValues[slot] = copy;
  return true;
}

double CSweptCurvesFunction::Evaluate(double t, double x) const
{
  // The slot callback dereferences its curve without a null test. This relies on every slot
  // counted in mPointsCount holding a curve, which AddCurve and the check in DeSerialize maintain.
  return Detail::EvaluateSwept(
      mTimes.GetData(), mMask, mCurrentIndex, mPointsCount, mPointsPerSecond, t,
      [this, x] { return mDefault->Evaluate(x); }, [this, x](int slot) { return mValues[slot]->Evaluate(x); });
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", 1);
  result = stream.WriteObject("values", CCurveListWriter(mValues)) && result;
  result = Detail::WriteSweptRing(stream, mTimes, mCurrentIndex, mMask, mPointsCount, mDuration, mPointsPerSecond) &&
           result;
  result = stream.WriteObject("defaultValue", Serialization::CTypeSerializer(mDefault)) && result;
  return result;
}

bool CSweptCurvesFunction::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();

  int version = 0;
  stream.ReadInt("version", version);

  // Each part is read before its result is combined, so a failure in one does not skip the others.
  bool result = ReadCurves(stream);

  result = Detail::ReadSweptRing(stream, mTimes, mCurrentIndex, mMask, mPointsCount, mDuration, mPointsPerSecond) &&
           result;
  result = ReadDefault(stream) && result;

  bool consistent = Detail::IsSweptRingConsistent(mValues.GetSize(), mTimes.GetSize(), mMask, mCurrentIndex,
                                                  mPointsCount, mTimes.GetData());
  // Walks back from the newest curve through the slots in use. With mask 3, index 1 and 3 points
  // it tests slots 1, 0 and 3, as -1 & 3 is 3. Unused slots may be null.
  for (int k = 0; consistent && k < mPointsCount; ++k)
    consistent = mValues[(mCurrentIndex - k) & mMask] != nullptr;
  // This fails an incremental load too, because kept and newly read items can contradict each
  // other.
  if (!consistent)
  {
    Empty();
    return false;
  }
  return result || incremental;
}

bool CSweptCurvesFunction::ReadCurves(Serialization::IReadDataStream const& stream)
{
  CCurveListReader reader(mValues);
  const bool read = stream.ReadObject("values", reader);
  // Without a valid list the ring keeps its curves and length.
  if (!reader.WasListRead())
    return false;
  CRing const& loaded = reader.GetLoaded();
  // Shrinking deletes only curves of dropped slots, and the loaded list has no entry for those, so
  // none of its pointers is left dangling.
  ResizeRing(loaded.GetSize());
  for (int i = 0; i < loaded.GetSize(); ++i)
  {
    // A null entry keeps the slot's curve.
    if (loaded[i] != nullptr && loaded[i] != mValues[i])
    {
      // A different pointer means a new object, so the old curve is released here. An equal one
      // was reloaded in place and must not be deleted.
      delete mValues[i];
      mValues[i] = loaded[i];
    }
  }
  return read;
}

bool CSweptCurvesFunction::ReadDefault(Serialization::IReadDataStream const& stream)
{
  // The reader works on a local pointer, so a stored null cannot reach mDefault, which Evaluate
  // and the copy constructor dereference unchecked.
  IFunction* loaded = mDefault;
  Serialization::TRuntimeDeSerializer<IFunction> reader(&loaded);
  const bool read = stream.ReadObject("defaultValue", reader);
  // A stored null keeps the default curve: there is always one.
  if (loaded != nullptr && loaded != mDefault)
  {
    delete mDefault;
    mDefault = loaded;
  }
  // On a complete stream an unreadable default becomes the constant 0, even if a new object was
  // just taken over.
  if (!read && !stream.IsIncremental())
  {
    delete mDefault;
    mDefault = new CConstantFunction(0.0);
  }
  return read;
}

void CSweptCurvesFunction::ResizeRing(int count)
{
  const int oldSize = mValues.GetSize();
  // The surplus curves are deleted while their slots still exist; SetSize would drop the only
  // pointers to them.
  for (int i = count; i < oldSize; ++i)
  {
    delete mValues[i];
    mValues[i] = nullptr;
  }
  mValues.SetSize(count, false);
  for (int i = oldSize; i < count; ++i)
    mValues[i] = nullptr;
}

void CSweptCurvesFunction::DeleteCurves()
{
  // Slots are nulled as they are deleted, so a second pass, such as the destructor after Empty,
  // finds nothing to delete twice.
  for (int i = 0; i < mValues.GetSize(); ++i)
  {
    delete mValues[i];
    mValues[i] = nullptr;
  }
}

void CSweptCurvesFunction::Empty()
{
  DeleteCurves();
  // With no slot left, AddCurve refuses curves until SetCapacity is called again. Duration and
  // points per second are not reset.
  mValues.SetSize(0, true);
  mTimes.SetSize(0, true);
  mMask = 0;
  mCurrentIndex = 0;
  mPointsCount = 0;
  delete mDefault;
  mDefault = new CConstantFunction(0.0);
}

} // namespace Math
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::CSweptCurvesFunction, Corvel::Math::IBinaryFunction);
