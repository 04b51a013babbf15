#pragma once
// CBaseStringViewer: a read-only string object that shows another one (text displays). It relays the
// watched string's value changes, but not its gestures: the viewer's capture state is its own, set only
// by CStringControl. Following another string fires the value-changed event only when the text shown
// changes.
//
// The strings are not owned and must outlive the viewer. No locks: used on the widgets' thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CBaseStringViewer : public virtual Objects::IConstCaptureString
{
public:
  // string must not be null.
  explicit CBaseStringViewer(Objects::IConstCaptureString* string);
  CBaseStringViewer(CBaseStringViewer const&) = delete;
  CBaseStringViewer& operator=(CBaseStringViewer const&) = delete;
  ~CBaseStringViewer() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The watched string's text.
  char const* GetValue() const override;
  Objects::IConstStringInfo const& GetInfo() const override { return mString->GetInfo(); }
  Objects::IConstStringInfo const& GetInfo() override { return mString->GetInfo(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // Shows string from now on; null is ignored.
  void SetString(Objects::IConstCaptureString* string);

protected:
  bool mCaptured;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::CEventProvider mValueChangedEvent;
  Objects::IConstCaptureString* mString;

private:
  void OnStringChanged() { mValueChangedEvent.Notify(); }

  Core::TCommand<CBaseStringViewer> mStringListener;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
