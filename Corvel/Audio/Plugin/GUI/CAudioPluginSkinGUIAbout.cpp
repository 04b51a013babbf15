// The About box of the plug-in editor: the about skin in a window of its own when the data folder has one,
// otherwise an information box with the same texts.

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/CGUISkinAboutDialog.h"
#include "Corvel/Audio/Plugin/GUI/Private/UserInputCommand.h"

#include <string>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace AppEngine {

// Shows the product and skin texts either in a modal window laid out by a skin file or in a plain
// information box. ShowAbout builds the dialog on the stack, gives it the product info and the
// skin's own defines, then calls Create; OnCreate adds the product defines and the close action
// and loads the skin last. A size change in the skin is passed on to the content widget. Closing
// from the skin takes two steps: the action posts a command, and that command destroys the window.
CGUISkinAboutDialog::CGUISkinAboutDialog(char const* aboutSkinPath)
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()), mAboutSkinFile(aboutSkinPath != nullptr ? aboutSkinPath : ""),
      mProductInfo("", "", "", "", ""), mSkinSizeChangedCommand(this, &CGUISkinAboutDialog::OnSkinSizeChanged),
      mCloseCommand(this, &CGUISkinAboutDialog::CloseNow), mSkinWidget()
{
  mSkinWidget.GetSizeChangedEvent().AddListener(&mSkinSizeChangedCommand);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
  // Detach first, so that taking down the skin widget below cannot call OnSkinSizeChanged on a
  // dialog that is already being destroyed.
  Core::ICommand* listener = &mSkinSizeChangedCommand;
  mSkinWidget.GetSizeChangedEvent().RemoveListener(listener, false);
  mSkinWidget.Destroy();
  Destroy();
}

// The defines live in the skin widget's model factory, so they must be set before LoadSkinFile
// runs in OnCreate; callers outside do so before Create. A null value is stored as an empty text.
void CGUISkinAboutDialog::AddDefine(char const* name, char const* value)
{
  mSkinWidget.GetFactory().GetHandler().GetModelFactory().GetDefines().SetValue(name, value != nullptr ? value : "");
}

bool CGUISkinAboutDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  SetCloseOnEscape(true);
  CWidgetEventsTarget::OnCreate(event);
  std::string const title = std::string("About ") + (mProductInfo.GetName() != nullptr ? mProductInfo.GetName() : "");
  SetTitle(title.c_str());
  GUI::IWidget* const content = GetContentWidget();
  // The skin is loaded into the content widget's native handle, so without that widget creation is
  // reported as failed.
  if (content == nullptr)
    return false;
  auto text = [](char const* value) { return value != nullptr ? value : ""; };
  // The product texts are read here, at creation, so SetProductInfo has to be called before
  // Create.
  AddDefine("SOFTWARE_NAME", text(mProductInfo.GetName()));
  AddDefine("SOFTWARE_VERSION", text(mProductInfo.GetVersion()));
  AddDefine("SOFTWARE_COPYRIGHT", text(mProductInfo.GetCopyright()));
  AddDefine("SOFTWARE_COMMENT", text(mProductInfo.GetComment()));
  // The click that runs the action is handled before the window goes.
  mSkinWidget.GetSkinUI().GetModel().AddAction(
      kCloseWindowAction,
      new DataModel::Objects::CAction(new Core::TCommand<CGUISkinAboutDialog>(this, &CGUISkinAboutDialog::PostClose),
                                      1),
      nullptr, 1);
  return mSkinWidget.LoadSkinFile(content->GetNativeHandle(), mAboutSkinFile.GetText(), true);
}

void CGUISkinAboutDialog::OnNativeDestroy(GUI::INativeEvent& event)
{
  // The skin sits inside the content widget's native handle, so it is destroyed before the base
  // class handles the end of the window.
  mSkinWidget.Destroy();
  CWindow::OnNativeDestroy(event);
}

void CGUISkinAboutDialog::OnSkinSizeChanged()
{
  if (GUI::IWidget* const content = GetContentWidget())
    content->SetSize(mSkinWidget.GetSize());
}

void CGUISkinAboutDialog::PostClose()
{
  // mCloseCommand is a member, hence the 0; commands made with new for a single post are passed
  // with 1 instead.
  GetThreadInvoker()->Post(&mCloseCommand, 0);
}

void CGUISkinAboutDialog::CloseNow()
{
  // The cast goes through CWindow to pick the Destroy of the ISystemObject interface.
  GUI::ISystemObject& window = static_cast<GUI::CWindow&>(*this);
  window.Destroy();
}

} // namespace AppEngine

namespace Audio {
namespace Plugin {

// Wraps ShowAbout twice: the inner command lets only user input through, the outer one posts the
// call to the container's thread invoker. The inner command gets the address of mSkinLoads, which
// LoadSkin raises at each attempt.
void CAudioPluginSkinGUI::BindAboutAction()
{
  // The About window opens only on the user's click, key or menu choice, never from a skin's timer.
  typedef Private::TUserInputCommand<CAudioPluginSkinGUI> CUserInput;
  Core::IMessageLog* const report = mSkinWidget.GetSkinData().GetSkinModel().GetRunReportLog();
  mMenuActions[kAboutAction]->SetCommand(
      new Private::CPostEditorCommand(new CUserInput(this, &CAudioPluginSkinGUI::ShowAbout, CUserInput::kUserOnly,
                                                     "DisplayAbout", report, &mSkinLoads),
                                      mContainer.GetThreadInvoker()),
      1);
}

void CAudioPluginSkinGUI::GetAboutText(std::string& title, std::string& text) const
{
  DSP::IConstFilterProductInfo const* const product = mConnections.GetProductInfo();
  // Building a std::string from a null pointer is undefined, so null texts become empty here.
  auto value = [](char const* t) { return std::string(t != nullptr ? t : ""); };
  title = "About ";
  text.clear();
  if (product != nullptr)
  {
    title += value(product->GetName());
    text += value(product->GetName());
    std::string const version = value(product->GetVersion());
    // A product "Synth" with version "1.2" gives "Synth (v1.2)"; without a version the brackets
    // are left out too.
    if (!version.empty())
      text += " (v" + version + ")";
  }
  else
  {
    title += "This Plug-in";
    text += "This Plug-in";
  }
  std::string maker = "\nPowered by Quorvane Audio";
  if (mWebsite.GetLength() > 0)
    maker += std::string("\n") + mWebsite.GetText();
  // maker already starts with a line break, so this one leaves a blank line below the product
  // name.
  text += "\n" + maker + "\n";
  std::string const name = value(mSkinWidget.GetSkinName());
  std::string const author = value(mSkinWidget.GetSkinAuthor());
  std::string const comment = value(mSkinWidget.GetSkinComment());
  if (!name.empty())
    text += "\nSkin: " + name;
  if (!author.empty())
    text += "\nSkin design: " + author;
  if (!comment.empty())
    text += "\nSkin comment: " + comment;
  text += "\nCVML engine version: " + value(mSkinWidget.GetEngineLanguageVersion());
  if (product != nullptr)
    text += "\n\nCopyright " + value(product->GetCopyright());
}

void CAudioPluginSkinGUI::ShowAbout()
{
  IAudioPluginDataPath const* const paths = mConnections.GetDataPath();
  char const* const aboutSkin = paths != nullptr ? paths->GetAboutSkinFilePath() : nullptr;
  if (aboutSkin != nullptr && aboutSkin[0] != '\0' && System::FileExists(aboutSkin))
  {
    AppEngine::CGUISkinAboutDialog dialog(aboutSkin);
    // Kept hidden until the skin has been loaded and Center has run, so the window does not appear
    // in one place and then jump.
    dialog.SetVisible(false);
    if (DSP::IConstFilterProductInfo const* const product = mConnections.GetProductInfo())
    {
      dialog.SetProductInfo(*product);
      // Replaces empty texts as well as null ones, whereas AddDefine only replaces null.
      auto orDefault = [](char const* t, char const* fallback) {
        return t != nullptr && t[0] != '\0' ? t : fallback;
      };
      dialog.AddDefine("SKIN_NAME", orDefault(mSkinWidget.GetSkinName(), "No Name"));
      dialog.AddDefine("SKIN_AUTHOR", orDefault(mSkinWidget.GetSkinAuthor(), "Unknown"));
      dialog.AddDefine("SKIN_ENGINE_VERSION", orDefault(mSkinWidget.GetEngineLanguageVersion(), ""));
    }
    if (dialog.Create(static_cast<GUI::IWidget*>(&mSkinWidget)))
    {
      dialog.Center();
      dialog.SetVisible(true);
      // The dialog is a local object, so the call has to last as long as the window is open; the
      // return then skips the information box.
      dialog.RunModal();
      return;
    }
  }
  // Reached when there is no skin path, the file does not exist or Create failed.
  std::string title;
  std::string text;
  GetAboutText(title, text);
  GUI::ShowInfoMessageBox(mSkinWidget.GetNativeHandle(), text.c_str(), title.c_str());
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
