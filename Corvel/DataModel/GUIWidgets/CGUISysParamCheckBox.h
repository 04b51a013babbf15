#pragma once
// CGUISysParamCheckBox: a native check box bound to a parameter. It is checked while the parameter's
// position is above one half; a click by the user is one gesture that writes the current position and then
// 1 or 0. The parameter is not owned and must outlive the box. GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/GUI/OSX/CButton.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
  explicit CGUISysParamCheckBox(Objects::ICaptureParam* param);
  ~CGUISysParamCheckBox() override;

  // Shows checked = (position > 0.5) when the box differs, then the native widget's own update.
  virtual void Update();
  GUI::IButtonEventsHandler* GetEventsHandler() override { return &mEventsHandler; }

  // Creates the native box and shows the current state.
  bool CreateNative(GUI::IWidget* parent) override;
  // The native update path runs Update.
  void Redraw() override { Update(); }

  Controls::CParamControl& GetControl() { return mControl; }

private:
  class CGUISysParamCheckBoxEventsHandler : public GUI::IButtonEventsHandler
  {
  public:
    explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox& owner) : mOwner(owner) {}
    void OnButtonClicked() override;

  private:
    CGUISysParamCheckBox& mOwner;
  };

  Controls::CParamControl mControl;
  Core::TCommand<CGUISysParamCheckBox> mUpdateCommand;  // on the position-changed event
  CGUISysParamCheckBoxEventsHandler mEventsHandler;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
