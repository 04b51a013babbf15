#pragma once
// CCapture: a stand-alone capture state. Controls and viewers hold one to mirror another object's gesture:
// commands bound to its BeginCapture and EndCapture are registered on the other object's capture events,
// so the mirror's own events fire exactly when the mirrored gesture starts and ends.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/ICapture.h"

namespace Corvel {
namespace Core {

class CCapture : public virtual ICapture
{
public:
  CCapture();
  CCapture(CCapture const&) = delete;
  CCapture& operator=(CCapture const&) = delete;
  ~CCapture() override;

  IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }
  void BeginCapture() override;
  void EndCapture() override;

private:
  CEventProvider mBeginCaptureEvent;
  CEventProvider mEndCaptureEvent;
  bool mCaptured;
};

} // namespace Core
} // namespace Corvel
