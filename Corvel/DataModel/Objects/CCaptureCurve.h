#pragma once
// The curve objects: CConstCaptureCurve holds a function of one variable with its description (the
// identity when it is given none); CCaptureCurve adds SetValue, which keeps its own clone of the given
// function and notifies on every call, and the capture operations. Used on one thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CConstCaptureCurve : public virtual IConstCaptureCurve
{
public:
  // Holds function with the ownership mode; without one, an owned clone of the identity function.
  explicit CConstCaptureCurve(Math::IFunction const* function = nullptr, int ownershipMode = 0);
  CConstCaptureCurve(CConstCaptureCurve const&) = delete;
  CConstCaptureCurve& operator=(CConstCaptureCurve const&) = delete;
  ~CConstCaptureCurve() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The held function, valid until the next SetValue.
  Math::IFunction const& GetValue() const override { return *mFunction.Get(); }
  IConstCurveInfo const& GetInfo() const override { return mInfo; }
  IConstCurveInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // The modifiable description.
  CCurveInfo& GetCurveInfo() { return mInfo; }

protected:
  CCurveInfo mInfo;
  Core::TOwnershipWithClone<Math::IFunction const> mFunction;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCaptured;
};

class CCaptureCurve : public CConstCaptureCurve, public virtual ICaptureCurve
{
public:
  CCaptureCurve();
  ~CCaptureCurve() override;

  // Keeps a clone of function (the caller keeps its own) and notifies, also for an equal function.
  void SetValue(Math::IFunction const& function) override;
  void BeginCapture() override;
  void EndCapture() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
