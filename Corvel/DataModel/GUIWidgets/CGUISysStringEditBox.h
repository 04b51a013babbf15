#pragma once
// CGUISysStringEditBox: a native edit box editing a string object. It shows the string's text and, with
// change-on-type on (the default), writes the string at every keystroke. The string is not owned and must
// outlive the box. GUI thread only.

#include "Corvel/Core/THolder.h"
#include "Corvel/DataModel/Controls/CStringControl.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysStringEditBox : public Core::THolder<Controls::CStringControl, 0>, public GUI::Widgets::CTextEditBoxBase
{
public:
  explicit CGUISysStringEditBox(Objects::ICaptureString* string)
      : Core::THolder<Controls::CStringControl, 0>(string), CTextEditBoxBase(&GetHeld())
  {
    SetChangeOnType(true);
  }
  ~CGUISysStringEditBox() override = default;

  // The box's text value; connect it to edit another string.
  Controls::CStringControl& GetControl() { return GetHeld(); }
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
