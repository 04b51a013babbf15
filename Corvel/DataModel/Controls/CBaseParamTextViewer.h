#pragma once
// CBaseParamTextViewer: shows a parameter as text. The text is the parameter's value formatted by a
// CParamDataToText with the content "{text_value} {unit}" ("%.0f" for boolean, integer and two-state
// parameters, "%.1f" otherwise); it follows the value, the description and the formatter's settings, and
// the value-changed event fires only when the text changes. The capture state and events are the
// parameter's.
//
// The parameter is not owned; it and its description must outlive the binding. No locks.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IUpdate.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/IParamTextViewer.h"
#include "Corvel/DataModel/Objects/CParamDataToText.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate
{
public:
  // param must not be null.
  explicit CBaseParamTextViewer(Objects::IConstCaptureParam* param);
  CBaseParamTextViewer(CBaseParamTextViewer const&) = delete;
  CBaseParamTextViewer& operator=(CBaseParamTextViewer const&) = delete;
  ~CBaseParamTextViewer() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The current text; never null.
  char const* GetValue() const override { return mText.GetText(); }
  Objects::IConstCaptureParam* GetConstParam() override { return mParam; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mParam->IsCaptured(); }
  // Formats the parameter's value; a text that differs becomes the current text and is notified.
  void Update() override;
  // Follows param (and its description) from now on; null is ignored.
  virtual void SetParam(Objects::IConstCaptureParam* param);

  // The formatter, whose settings skins change.
  Objects::CParamDataToText& GetValueToText() { return mValueToText; }

protected:
  Objects::CParamDataToText mValueToText;
  Core::CCharString mText;
  Objects::IConstCaptureParam* mParam;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;

private:
  void AddParamListeners();
  void RemoveParamListeners();
  void OnParamBeginCapture() { mBeginCaptureEvent.Notify(); }
  void OnParamEndCapture() { mEndCaptureEvent.Notify(); }
  void OnParamInfoChanged();

  Core::TCommand<CBaseParamTextViewer> mValueListener;
  Core::TCommand<CBaseParamTextViewer> mBeginListener;
  Core::TCommand<CBaseParamTextViewer> mEndListener;
  Core::TCommand<CBaseParamTextViewer> mInfoListener;
  Core::TCommand<CBaseParamTextViewer> mValueToTextListener;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
