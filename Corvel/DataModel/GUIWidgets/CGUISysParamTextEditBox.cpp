/*
 * The text control sits in the first base, so it is constructed before the edit box base receives
 * its address.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamTextEditBox::CGUISysParamTextEditBox(Objects::ICaptureParam* param)
    : Core::THolder<Controls::CParamTextControl, 0>(param), CTextEditBoxBase(&GetHeld())
{
  SetChangeOnType(false);
}

CGUISysParamTextEditBox::~CGUISysParamTextEditBox() = default;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
