#pragma once
// CGUIStringEditableViewer: a light widget drawing the current text of a string object. A click opens the
// string fine-edit dialog at the mouse (replacing a dialog an earlier click opened); a right press resets
// the string to its default in one gesture. The string is not owned and must outlive the widget. GUI
// thread only.

#include <memory>

#include "Corvel/DataModel/Controls/CStringControl.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysStringFineEditDialog;

class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
  class CMouseEvents : public GUI::CMouseTarget
  {
  public:
    CMouseEvents(GUI::IMouseTarget* delegate, CGUIStringEditableViewer& owner);
    ~CMouseEvents() override;

    void OnLeftClick(GUI::IMouseEvent const& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
    void OnRightButtonDown(GUI::IMouseEvent const& event) override;

    // The dialog the last click opened (it may have closed its window since), or null.
    CGUISysStringFineEditDialog* GetDialog() const { return mDialog.get(); }

  private:
    void OpenEditDialog(GUI::IMouseEvent const& event);

    CGUIStringEditableViewer& mOwner;
    std::unique_ptr<CGUISysStringFineEditDialog> mDialog;
    bool mOpenOnClick;  // always true: a single click opens the dialog
  };

  CGUIStringEditableViewer(Objects::ICaptureString* string, bool transparent);
  ~CGUIStringEditableViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  Graphics::CTextDrawer& GetTextDrawer() { return mDrawer; }
  Controls::CStringControl& GetControl() { return mControl; }
  CMouseEvents& GetMouseEvents() { return mMouseEvents; }

private:
  Controls::CStringControl mControl;
  Graphics::CTextDrawer mDrawer;
  CMouseEvents mMouseEvents;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
