#pragma once
// The string objects: CConstCaptureString holds a text with its description; CCaptureString adds SetValue,
// which stores a copy and notifies only when the text changes (null counting as empty), and the capture
// operations. Derived classes act on every stored text by overriding StoreValue. Used on one thread.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CConstCaptureString : public virtual IConstCaptureString
{
public:
  // A copy of text; null gives the empty text.
  explicit CConstCaptureString(char const* text = "");
  CConstCaptureString(CConstCaptureString const&) = delete;
  CConstCaptureString& operator=(CConstCaptureString const&) = delete;
  ~CConstCaptureString() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // Never null; valid until the next change.
  char const* GetValue() const override { return mText.GetText(); }
  IConstStringInfo const& GetInfo() const override { return mInfo; }
  IConstStringInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // The modifiable description.
  CStringInfo& GetStringInfo() { return mInfo; }

protected:
  CStringInfo mInfo;
  Core::CCharString mText;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCaptured;
};

class CCaptureString : public CConstCaptureString, public virtual ICaptureString
{
public:
  CCaptureString();
  ~CCaptureString() override;

  // When text differs from the current one: StoreValue (text), then the value-changed event.
  void SetValue(char const* text) override;
  void BeginCapture() override;
  void EndCapture() override;

protected:
  // Stores a copy of text (never null here).
  virtual void StoreValue(char const* text);
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
