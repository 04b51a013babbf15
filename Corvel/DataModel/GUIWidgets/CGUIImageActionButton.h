#pragma once
// CGUIImageActionButton: a button drawn with one image per widget state (disabled, normal, focus, hover,
// pushed) that runs an action when it is clicked or activated with Return. It is enabled exactly while
// its action is. The action is not owned and must outlive the button. GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CActionControl.h"
#include "Corvel/DataModel/GUIWidgets/CActionButtonUserControl.h"
#include "Corvel/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageActionButton : public GUI::CLightWidget
{
public:
  explicit CGUIImageActionButton(Objects::IConstAction* action);
  ~CGUIImageActionButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  Controls::CActionControl& GetControl() { return mControl; }
  // Published by the element as "<id>.pushed".
  CPushableWidgetState& GetPushableState() { return mState; }
  CPushableImageWidgetGraphics& GetImageGraphics() { return mGraphics; }
  CActionButtonUserControl& GetUserControl() { return mUserControl; }

private:
  void OnEnableChanged();

  Controls::CActionControl mControl;
  CPushableWidgetState mState;
  CPushableImageWidgetGraphics mGraphics;
  CActionButtonUserControl mUserControl;
  Core::TCommand<CGUIImageActionButton> mEnableCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
