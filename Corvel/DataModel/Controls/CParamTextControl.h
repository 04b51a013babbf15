#pragma once
// CParamTextControl: the text edit box of a parameter. A typed text is read by the formatter (through
// the description's own converter first, then as a value of the parameter type), limited to the
// parameter's range and written to the parameter; afterwards the text always shows the formatted value
// of the parameter, so a text that does not read as a value is replaced by the text of the unchanged
// value. Gestures go straight to the parameter; a gesture the control began is ended when the control is
// destroyed or connected to another parameter, so the parameter is never left in a gesture.
//
// The parameter is not owned and must outlive the control. No locks.

#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CParamTextControl : public CBaseParamTextViewer, public virtual IParamTextControl,
                          public virtual Core::TIConnect<Objects::ICaptureParam>
{
public:
  // param must not be null.
  explicit CParamTextControl(Objects::ICaptureParam* param);
  ~CParamTextControl() override;

  // Controls param from now on; null is ignored.
  void Connect(Objects::ICaptureParam* param) override;
  void BeginCapture() override;
  // Sets the parameter from text (null reads as an empty text); see above.
  void SetValue(char const* text) override;
  void EndCapture() override;
  Objects::ICaptureParam* GetParam() override { return mControlledParam; }

private:
  // Ends the gesture this control began on its parameter, if one is open.
  void EndOwnGesture();

  Objects::ICaptureParam* mControlledParam;
  bool mGestureBegun;  // BeginCapture was called and EndCapture not yet
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
