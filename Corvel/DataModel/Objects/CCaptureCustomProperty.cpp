/*
 * Keeps a custom-property value in an ownership holder that is filled from construction on, and
 * announces replacements and capture changes through the object's events.
 */
#include "Corvel/DataModel/Objects/CCaptureCustomProperty.h"

#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/DataModel/Private/CaptureFlag.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstCaptureCustomProperty::CConstCaptureCustomProperty(IDynamicPropertyValue const* value, int ownershipMode)
    : mInfo("", "", nullptr), mCaptured(false)
{
  // GetValue dereferences the holder unchecked, so null becomes an owned empty value, whatever
  // ownership mode was passed.
  if (value != nullptr)
    mValue.Set(value, ownershipMode);
  else
    mValue.Set(new CEmptyDynamicPropertyValue(), Core::TOwnership<IDynamicPropertyValue const>::kOwned);
}

CConstCaptureCustomProperty::~CConstCaptureCustomProperty() = default;

CCaptureCustomProperty::CCaptureCustomProperty() = default;

CCaptureCustomProperty::~CCaptureCustomProperty() = default;

void CCaptureCustomProperty::SetValue(IDynamicPropertyValue const& value)
{
  // Cloning first leaves the caller's object independent of this one, and storing before the event
  // lets listeners read the new value.
  mValue.Set(value.Clone(), Core::TOwnership<IDynamicPropertyValue const>::kOwned);
  mValueChangedEvent.Notify();
}

void CCaptureCustomProperty::BeginCapture()
{
  Private::ChangeCaptured(mCaptured, true, mBeginCaptureEvent);
}

void CCaptureCustomProperty::EndCapture()
{
  Private::ChangeCaptured(mCaptured, false, mEndCaptureEvent);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
