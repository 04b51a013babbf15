#pragma once
// CTextEditBox: the native text edit box over a text value of its own (initially empty). The native box
// goes before its text value.

#include "Corvel/Core/THolder.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

class CTextEditBox : public Core::THolder<DataModel::CCaptureText, 0>, public CTextEditBoxBase
{
public:
  CTextEditBox() : Core::THolder<DataModel::CCaptureText, 0>(""), CTextEditBoxBase(&GetHeld()) {}
  ~CTextEditBox() override = default;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
