#pragma once
// CCaptureText: a plain text capture without a description, held by text widgets (the text edit box, the
// tooltip). SetValue stores a copy (null gives the empty text) and notifies on every call. Used on one
// thread.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/TICaptureObject.h"

namespace Corvel {
namespace DataModel {

class CCaptureText : public virtual TICaptureValue<char const*>
{
public:
  explicit CCaptureText(char const* text = "");
  CCaptureText(CCaptureText const&) = delete;
  CCaptureText& operator=(CCaptureText const&) = delete;
  ~CCaptureText() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // Never null; valid until the next SetValue.
  char const* GetValue() const override { return mText.GetText(); }
  void SetValue(char const* text) override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }
  void BeginCapture() override;
  void EndCapture() override;

private:
  Core::CCharString mText;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCaptured;
};

} // namespace DataModel
} // namespace Corvel
