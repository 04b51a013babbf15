#pragma once
// CSweptValues: a recent history of time-stamped numbers presented as a function of the time offset t
// from the newest sample (t = 0 the newest, negative t back in time, in the unit of the stamps): the value
// current at t, interpolated linearly between the two samples around it; the default value when there is
// no sample or t is older than the oldest. The samples live in a ring whose capacity is a power of two;
// once it is full each new sample overwrites the oldest, and appending allocates nothing.
//
// Stored items: int "version" (1), "values" (list of doubles "value<i>"), "times" (list of doubles
// "time<i>"), ints "currentIndex", "mask", "pointsCount", doubles "duration", "pointsPerSecond",
// "defaultValue". A stored ring that does not hold together empties the object and fails the load.
//
// No lock: the owner serialises appends, evaluation and the other operations.

#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

class CSweptValues : public virtual IFunction
{
public:
  // "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}"
  static char const* const kClassID;

  // No slot: SetCapacity before the first sample.
  CSweptValues();
  CSweptValues(CSweptValues const& other);
  CSweptValues& operator=(CSweptValues const&) = delete;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CSweptValues() override;
  char const* GetClassID() const override;
  double Evaluate(double t) const override;
  IFunction* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // Empties the history and sets the capacity: n when n >= 2 is a power of two, else the next power of two
  // above n's binary digits (0 gives 1, 1 gives 2, 3 gives 4, 5 gives 8), at most 2^20.
  void SetCapacity(int n);
  int GetCapacity() const { return mValues.GetSize(); }
  void SetDuration(double seconds) { mDuration = seconds; }
  double GetDuration() const { return mDuration; }
  void SetDefaultValue(double value) { mDefaultValue = value; }
  double GetDefaultValue() const { return mDefaultValue; }

  // Appends a sample. False, with nothing changed, when time is not later than the newest stamp, is not a
  // finite number, or the ring has no slot.
  bool AddValue(double time, double value);

  int GetCurrentIndex() const { return mCurrentIndex; }
  int GetPointsCount() const { return mPointsCount; }
  double GetPointsPerSecond() const { return mPointsPerSecond; }

private:
  void Empty();

  double mDefaultValue;
  Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> mValues;
  Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> mTimes;
  int mCurrentIndex;
  int mMask;
  int mPointsCount;
  double mDuration;
  double mPointsPerSecond;
};

} // namespace Math
} // namespace Corvel
