#pragma once
// CGUISysParamTextEditBox: a native edit box showing a parameter's text. A typed text is parsed into a
// value and written when the edit ends (change-on-type off), in one gesture. The parameter is not owned
// and must outlive the box. GUI thread only.

#include "Corvel/Core/THolder.h"
#include "Corvel/DataModel/Controls/CParamTextControl.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamTextEditBox : public Core::THolder<Controls::CParamTextControl, 0>,
                                public GUI::Widgets::CTextEditBoxBase
{
public:
  explicit CGUISysParamTextEditBox(Objects::ICaptureParam* param);
  ~CGUISysParamTextEditBox() override;

  // The box's text value; connect it to edit another parameter.
  Controls::CParamTextControl& GetControl() { return GetHeld(); }
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
