#pragma once
// CSweptCurvesFunction: a recent history of time-stamped curves (copies of functions of one variable)
// presented as a function of two variables: at (t, x) the value at x of the curve current at the time
// offset t from the newest sample (t = 0 the newest, negative t back in time), interpolated linearly
// between the two curves stamped around t; the default curve's value when there is no sample or t is older
// than the oldest. The curves live in a ring whose capacity is a power of two; once it is full each new
// curve replaces the oldest. The object owns every curve of its ring and its default curve.
//
// Stored items: int "version" (1), "values" (list of typed pointers "value<i>", a null entry per empty
// slot), "times" (list of doubles "time<i>"), ints "currentIndex", "mask", "pointsCount", doubles
// "duration", "pointsPerSecond", and the typed pointer "defaultValue". A stored ring that does not hold
// together empties the object and fails the load.
//
// No lock: the owner serialises appends, evaluation and the other operations.

#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Math {

class CSweptCurvesFunction : public virtual IBinaryFunction
{
public:
  // "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}"
  static char const* const kClassID;

  // No slot (SetCapacity before the first curve); the default curve is the constant 0.
  CSweptCurvesFunction();
  // A deep copy: every curve is cloned.
  CSweptCurvesFunction(CSweptCurvesFunction const& other);
  CSweptCurvesFunction& operator=(CSweptCurvesFunction const&) = delete;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CSweptCurvesFunction() override;
  char const* GetClassID() const override;
  // t: time offset from the newest sample; x: the curves' argument.
  double Evaluate(double t, double x) const override;
  IBinaryFunction* Clone() const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // Deletes every curve of the ring and sets the capacity (rule of CSweptValues::SetCapacity).
  void SetCapacity(int n);
  int GetCapacity() const { return mValues.GetSize(); }
  void SetDuration(double seconds) { mDuration = seconds; }
  double GetDuration() const { return mDuration; }
  // Keeps a clone of curve as the default curve.
  void SetDefaultCurve(IFunction const& curve);
  IFunction const& GetDefaultCurve() const { return *mDefault; }

  // Appends a clone of curve. False, with nothing changed, when time is not later than the newest stamp,
  // is not a finite number, or the ring has no slot.
  bool AddCurve(double time, IFunction const& curve);

  int GetCurrentIndex() const { return mCurrentIndex; }
  int GetPointsCount() const { return mPointsCount; }
  double GetPointsPerSecond() const { return mPointsPerSecond; }
  // The curve of a slot (null when empty).
  IFunction const* GetCurve(int slot) const { return mValues[slot]; }

private:
  void DeleteCurves();
  // Sets the ring's length, deleting the curves of the slots it loses; new slots are empty.
  void ResizeRing(int count);
  bool ReadCurves(Serialization::IReadDataStream const& stream);
  bool ReadDefault(Serialization::IReadDataStream const& stream);
  void Empty();

  IFunction* mDefault;
  Core::TDynamicVector<IFunction*> mValues;
  Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> mTimes;
  int mCurrentIndex;
  int mMask;
  int mPointsCount;
  double mDuration;
  double mPointsPerSecond;
};

} // namespace Math
} // namespace Corvel
