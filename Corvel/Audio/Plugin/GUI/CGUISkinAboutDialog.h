#pragma once
// CGUISkinAboutDialog: the About window of the plug-in editor, a dialog panel whose content is the about
// skin. The skin sees the product's texts as the defines SOFTWARE_NAME, SOFTWARE_VERSION,
// SOFTWARE_COPYRIGHT and SOFTWARE_COMMENT, the defines its owner adds, and an action "CloseWindow" that
// closes the window once the event that ran it has been handled. The window follows the skin's size.
// GUI thread only.

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CProductInfo.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace AppEngine {

class CGUISkinAboutDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  // The name of the action that closes the window.
  static constexpr char const* kCloseWindowAction = "CloseWindow";

  explicit CGUISkinAboutDialog(char const* aboutSkinPath);
  ~CGUISkinAboutDialog() override;
  CGUISkinAboutDialog(CGUISkinAboutDialog const&) = delete;
  CGUISkinAboutDialog& operator=(CGUISkinAboutDialog const&) = delete;

  // A titled, closable utility panel.
  bool CreateNative(void* parentWindow) override { return CreateDialogPanel(parentWindow); }
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  // Titles the window, publishes the defines and the close action, and loads the about skin.
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnNativeDestroy(GUI::INativeEvent& event) override;

  void SetProductInfo(DataModel::Objects::IConstProductInfo const& info) { mProductInfo.CopyFrom(info); }
  // A define the about skin sees when it loads.
  void AddDefine(char const* name, char const* value);
  void OnSkinSizeChanged();

  char const* GetAboutSkinFile() const { return mAboutSkinFile.GetText(); }
  DataModel::Objects::CProductInfo const& GetProductInfo() const { return mProductInfo; }
  CGUISkinWidget& GetSkinWidget() { return mSkinWidget; }

private:
  void PostClose();
  void CloseNow();

  Core::CCharString mAboutSkinFile;
  DataModel::Objects::CProductInfo mProductInfo;
  Core::TCommand<CGUISkinAboutDialog> mSkinSizeChangedCommand;
  Core::TCommand<CGUISkinAboutDialog> mCloseCommand;
  CGUISkinWidget mSkinWidget;
};

} // namespace AppEngine
} // namespace Corvel
