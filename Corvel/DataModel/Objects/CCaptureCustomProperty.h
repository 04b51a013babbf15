#pragma once
// The custom-property objects: CConstCaptureCustomProperty holds a custom-property value with its
// description (an empty value when it is given none); CCaptureCustomProperty adds SetValue, which keeps its
// own clone of the given value and notifies on every call, and the capture operations. Used on one thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CConstCaptureCustomProperty : public virtual IConstCaptureCustomProperty
{
public:
  // Holds value with the ownership mode; without one, an owned empty value.
  explicit CConstCaptureCustomProperty(IDynamicPropertyValue const* value = nullptr, int ownershipMode = 0);
  CConstCaptureCustomProperty(CConstCaptureCustomProperty const&) = delete;
  CConstCaptureCustomProperty& operator=(CConstCaptureCustomProperty const&) = delete;
  ~CConstCaptureCustomProperty() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The held value, valid until the next SetValue.
  IDynamicPropertyValue const& GetValue() const override { return *mValue.Get(); }
  IConstCustomPropertyInfo const& GetInfo() const override { return mInfo; }
  IConstCustomPropertyInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // The modifiable description.
  CCustomPropertyInfo& GetCustomPropertyInfo() { return mInfo; }

protected:
  CCustomPropertyInfo mInfo;
  Core::TOwnershipWithClone<IDynamicPropertyValue const> mValue;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCaptured;
};

class CCaptureCustomProperty : public CConstCaptureCustomProperty, public virtual ICaptureCustomProperty
{
public:
  CCaptureCustomProperty();
  ~CCaptureCustomProperty() override;

  // Keeps a clone of value (the caller keeps its own) and notifies, also for an equal value.
  void SetValue(IDynamicPropertyValue const& value) override;
  void BeginCapture() override;
  void EndCapture() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
