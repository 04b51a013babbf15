/*
 * Ties a native check box to a parameter both ways: position changes and native redraws run
 * Update, which sets the box, while a click reaches the events handler, which writes the position.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamCheckBox::CGUISysParamCheckBox(Objects::ICaptureParam* param)
    : mControl(param), mUpdateCommand(this, &CGUISysParamCheckBox::Update), mEventsHandler(*this)
{
  mControl.GetPositionChangedEvent().AddListener(&mUpdateCommand);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
  mControl.GetPositionChangedEvent().RemoveAllListenersOf(&mUpdateCommand);
}

bool CGUISysParamCheckBox::CreateNative(GUI::IWidget* parent)
{
  if (!CCheckBoxBase::CreateNative(parent))
    return false;
  Update();
  return true;
}

void CGUISysParamCheckBox::Update()
{
  // The comparison is strict: 0.5 shows unchecked, 0.51 checked.
  const bool checked = mControl.GetPosition() > 0.5;
  if (checked != IsChecked())
    SetChecked(checked);
  // The base class is named because this class's own Redraw calls Update and would recurse without
  // end.
  CCheckBoxBase::Redraw();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnButtonClicked()
{
  Controls::CParamControl& control = mOwner.mControl;
  control.BeginCapture();
  control.SetPosition(control.GetPosition());
  control.SetPosition(mOwner.IsChecked() ? 1.0 : 0.0);
  control.EndCapture();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
