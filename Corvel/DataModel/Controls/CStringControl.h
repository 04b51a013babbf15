#pragma once
// CStringControl: the writable face through which a text edit box edits a string. Writes go to the
// target, and the text shown comes back through the target's value-changed event. The control's gesture
// is bracketed once on the target however often BeginCapture is called; a gesture it began is ended when
// it is destroyed or connected to another string.
//
// The target is not owned and must outlive the control. No locks: used on the widgets' thread.

#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CBaseStringViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CStringControl : public CBaseStringViewer, public virtual Objects::ICaptureString,
                       public virtual Core::TIConnect<Objects::ICaptureString>
{
public:
  // target must not be null.
  explicit CStringControl(Objects::ICaptureString* target);
  ~CStringControl() override;

  // Writes the target; the new text comes back through the target's value-changed event.
  void SetValue(char const* text) override;
  void BeginCapture() override;
  void EndCapture() override;
  // Edits target from now on; null is ignored.
  void Connect(Objects::ICaptureString* target) override;

  Objects::ICaptureString* GetTarget() const { return mTarget; }

private:
  Objects::ICaptureString* mTarget;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
