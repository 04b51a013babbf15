#pragma once
// CGUISysActionButton: a push button bound to an action. Its caption is the name of the action's info,
// it is enabled exactly while the action is, and a click executes the action. The action is not owned
// and must outlive the button.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CActionControl.h"
#include "Corvel/GUI/OSX/CButton.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysActionButton : public GUI::Widgets::CButton
{
public:
  explicit CGUISysActionButton(Objects::IConstAction* action);
  ~CGUISysActionButton() override;

  Controls::CActionControl& GetControl() { return mControl; }

protected:
  // Executes the action when it is enabled.
  void OnClicked() override;

private:
  void OnEnableChanged();
  void OnInfoChanged();

  Controls::CActionControl mControl;
  Core::TCommand<CGUISysActionButton> mEnableListener;
  Core::TCommand<CGUISysActionButton> mInfoListener;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
