/*
 * Shows a string and lets the mouse edit it: a left click opens an edit dialog, a right press
 * restores the default. Both act on the widget's string control, which also feeds the text drawer.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIStringEditableViewer.h"

#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"
#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(GUI::IMouseTarget* delegate, CGUIStringEditableViewer& owner)
    : CMouseTarget(delegate), mOwner(owner), mOpenOnClick(true)
{
}

// Defined here because deleting the owned dialog needs its full type, which the header only
// declares.
CGUIStringEditableViewer::CMouseEvents::~CMouseEvents() = default;

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(GUI::IMouseEvent const& event)
{
  if (mOpenOnClick)
    OpenEditDialog(event);
  CMouseTarget::OnLeftClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  // The first click of the double click has opened the dialog already.
  CMouseTarget::OnLeftDoubleClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(GUI::IMouseEvent const&)
{
  Controls::CStringControl& control = mOwner.mControl;
  // The capture pair brackets the change as one gesture. The press is not passed on to
  // CMouseTarget.
  control.BeginCapture();
  control.SetValue(control.GetInfo().GetDefaultValue());
  control.EndCapture();
}

void CGUIStringEditableViewer::CMouseEvents::OpenEditDialog(GUI::IMouseEvent const& event)
{
  // Destroys the old dialog before the new one is built; the next line alone would let both exist
  // for a moment.
  mDialog.reset();
  mDialog.reset(new CGUISysStringFineEditDialog(&mOwner.mControl));
  FineEditDialog::Show(*mDialog, mOwner, event.GetPosition());
}

CGUIStringEditableViewer::CGUIStringEditableViewer(Objects::ICaptureString* string, bool transparent)
    : mControl(string), mDrawer(mControl), mMouseEvents(nullptr, *this)
{
  mDrawer.SetTransparent(transparent);
  SetMouseSensitive(true);
  ConnectGraphics();
  GetMouseHandler().SetDelegate(&mMouseEvents);
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
  // The handler must release mMouseEvents before that member is destroyed.
  GetMouseHandler().SetDelegate(nullptr);
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
