#pragma once
// CConstantToCaptureParamAdapter: a read-only parameter whose value is a constant of the function library
// (the skin model derives from it the formula-parameter object that shows a constant of a formula). Its
// value-changed event is notified by the object that changes the constant, through NotifyValueChanged.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Math/IConstant.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CConstantToCaptureParamAdapter : public virtual IConstCaptureParam
{
public:
  // Holds constant with the ownership mode; without one, an owned constant of value 0.
  explicit CConstantToCaptureParamAdapter(Math::IConstant const* constant = nullptr, int ownershipMode = 0);
  // Copies the description and owns a clone of the other's constant (none when it has none).
  CConstantToCaptureParamAdapter(CConstantToCaptureParamAdapter const& other);
  CConstantToCaptureParamAdapter& operator=(CConstantToCaptureParamAdapter const&) = delete;
  ~CConstantToCaptureParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The constant's current value (0 without a constant).
  double GetValue() const override;
  IConstParamInfo const& GetInfo() const override { return mInfo; }
  IConstParamInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // The modifiable description.
  CParamInfo& GetParamInfo() { return mInfo; }

protected:
  // Tells the listeners that the constant changed.
  void NotifyValueChanged() { mValueChangedEvent.Notify(); }

  CParamInfo mInfo;
  Core::TOwnershipWithClone<Math::IConstant const> mConstant;
  bool mCaptured;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
