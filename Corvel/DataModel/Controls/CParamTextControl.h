#pragma once
// CParamTextControl: the text edit box of a parameter. A typed text is read by the formatter (through
// the description's own converter first, then as a value of the parameter type), limited to the
// parameter's range and written to the parameter; afterwards the text always shows the formatted value
// of the parameter, so a text that does not read as a value is replaced by the text of the unchanged
// value. Gestures go straight to the parameter.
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
  Objects::ICaptureParam* mControlledParam;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
