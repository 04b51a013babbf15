/*
 * Runs a plug-in's editor view from connection to teardown. The constructor builds what lasts for
 * the editor's life: the menu actions, their commands and the skin listeners. SetConnections swaps
 * the plug-in objects as a whole, undoing the old hookups through Disconnect before Connect makes
 * the new ones. Open then creates the container and loads a skin into it, or just moves existing
 * views to a new parent, and Close takes the views down but keeps the connections. Size changes of
 * the skin travel back through a posted command that fits the container and notifies the host.
 */
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"

#include <memory>
#include <string>

#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"
#include "Corvel/Audio/Plugin/GUI/Private/UserInputCommand.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IAudioPluginModel.h"
#include "Corvel/Audio/Plugin/IMIDIController.h"
#include "Corvel/Audio/Plugin/PluginFolders.h"
#include "Corvel/Audio/PluginHost/LoadAudioPluginActionFactory.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/System/ShellOpen.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// The menu texts, in member order (null: none).
char const* const kMenuActionTexts[CAudioPluginSkinGUI::kMenuActionsCount] = {
    nullptr,         "Presets",           "Load...",           "Next Preset",
    "Previous Preset", "About",           "Save",              "Save As...",
    "Save As User Default", "Clear User Default", "User Manual", "Check for Updates",
    nullptr,         "Legal Information", "Copy",              "Paste"};

// An asynchronous action over the undo history: executing posts the step to the invoker's thread; enabled
// while the history can take the step, refreshed by the history's state event of that step.
class CHistoryAction : public DataModel::Objects::CAction
{
public:
  // Keeps a reference to the history and the bare invoker pointer, so both must outlive the
  // action.
  CHistoryAction(Serialization::IHistoryManager& history, bool redo, System::IThreadInvoker* invoker)
      : mHistory(history), mRedo(redo), mInvoker(invoker), mPostCommand(this, &CHistoryAction::PostStep),
        mRefreshCommand(this, &CHistoryAction::Refresh)
  {
    GetActionInfo().SetName(redo ? "Redo" : "Undo");
    SetCommand(&mPostCommand, 0);
    // The event reports later changes only, so Refresh is also called once here to set the initial
    // enabled state.
    StateEvent().AddListener(&mRefreshCommand);
    Refresh();
  }
  ~CHistoryAction() override
  {
    // The history outlives this action, and its event must not keep a pointer to a member command
    // that is about to die.
    Core::ICommand* listener = &mRefreshCommand;
    StateEvent().RemoveListener(listener, false);
    Disconnect();
  }
  CHistoryAction(CHistoryAction const&) = delete;
  CHistoryAction& operator=(CHistoryAction const&) = delete;

private:
  Core::IEventProvider& StateEvent()
  {
    return mRedo ? mHistory.GetRedoStateChangedEvent() : mHistory.GetUndoStateChangedEvent();
  }
  void Refresh() { Enable(mRedo ? mHistory.CanRedo() : mHistory.CanUndo()); }
  void PostStep()
  {
    typedef Core::TCommand<Serialization::IHistoryManager> Step;
    Step::Function const step = mRedo ? &Serialization::IHistoryManager::Redo : &Serialization::IHistoryManager::Undo;
    // The posted command is bound to the history, not to this action, so a step still waiting does
    // not need the action to exist when it runs. A command made with new is passed with 1, member
    // commands with 0.
    mInvoker->Post(new Step(&mHistory, step), 1);
  }

  Serialization::IHistoryManager& mHistory;
  bool mRedo;
  System::IThreadInvoker* mInvoker;
  Core::TCommand<CHistoryAction> mPostCommand;
  Core::TCommand<CHistoryAction> mRefreshCommand;
};

} // namespace

CAudioPluginSkinGUI::CAudioPluginSkinGUI(char const* website)
    : mRefreshCommand(this, &CAudioPluginSkinGUI::RequestSkinRefresh), mUseGlobalSkin(true), mSkinFile(),
      mDataFolder(), mWebsite(website != nullptr ? website : ""),
      mSkinSizeChangedCommand(this, &CAudioPluginSkinGUI::OnSkinSizeChanged),
      mApplySkinSizeCommand(this, &CAudioPluginSkinGUI::ApplySkinSize), mSizeChangedEvent(), mEditEvent(),
      mSkinChangedCommand(this, &CAudioPluginSkinGUI::OnSkinChanged),
      mSkinModelModifiedCommand(this, &CAudioPluginSkinGUI::OnSkinModelModified),
      mNothingCommand(this, &CAudioPluginSkinGUI::DoNothing), mResizePending(false), mSkinWidget(), mContainer(),
      mConnections(), mMenuActions(), mUndoAction(nullptr), mRedoAction(nullptr), mLock(),
      mMIDIMessageProxy(nullptr), mPresetModified(false), mPresetModifiedChangedEvent(),
      mExtraDefines(), mPollSourceValues(false), mAlive(std::make_shared<CAudioPluginSkinGUI*>(this))
{
  // One action per enum value, made first because the code below and GetMenuAction index this
  // vector by EMenuAction without a range check.
  for (int i = 0; i < kMenuActionsCount; ++i)
    mMenuActions.push_back(new DataModel::Objects::CAction());
  typedef Private::TUserInputCommand<CAudioPluginSkinGUI> CUserInput;
  Core::IMessageLog* const report = mSkinWidget.GetSkinData().GetSkinModel().GetRunReportLog();
  // The command gets the address of mSkinLoads, not its value, so it can see the count move on
  // with later skin loads.
  mMenuActions[kUserManualAction]->SetCommand(
      new CUserInput(this, &CAudioPluginSkinGUI::OpenManual, CUserInput::kOpener, "OpenManual", report, &mSkinLoads),
      1);
  mMenuActions[kCheckForUpdatesAction]->SetCommand(
      new CUserInput(this, &CAudioPluginSkinGUI::OpenWebsiteCommand, CUserInput::kOpener, "OpenWebsite", report,
                     &mSkinLoads),
      1);
  mMenuActions[kLegalInformationAction]->SetCommand(
      new CUserInput(this, &CAudioPluginSkinGUI::ShowLegalInformation, CUserInput::kOpener, "Legal Information",
                     report, &mSkinLoads),
      1);
  BindAboutAction();

  std::unique_ptr<char[]> dataFolder(GetPluginDataFolders());
  if (dataFolder != nullptr)
    mDataFolder = dataFolder.get();
  // Until a data-path object is connected, sub-skins may come from the data folder's skins.
  std::string const factorySkins = std::string(mDataFolder.GetText()) + "/Skins/";
  // With an empty data folder the joined path would be "/Skins/", a folder at the file system's
  // root, so null is passed instead.
  AppEngine::CGUISubSkinLightWidget::SetProductSkinsFolders(mDataFolder.GetLength() > 0 ? factorySkins.c_str()
                                                                                         : nullptr,
                                                            nullptr);

  // These two listeners stay for the editor's whole life; the one for size changes is added by
  // Open and removed by Close.
  mSkinWidget.GetEventProvider().AddListener(&mSkinChangedCommand);
  mSkinWidget.mModelModifiedEvent.AddListener(&mSkinModelModifiedCommand);
  mSkinWidget.SetDefaultRightClickAction(mMenuActions[kMainMenuAction]);
  // The text table runs parallel to EMenuAction: index 10 is kUserManualAction and "User Manual".
  // A new action needs its entry at the same position in both, with null where the action gets no
  // name here.
  for (int i = 0; i < kMenuActionsCount; ++i)
    if (kMenuActionTexts[i] != nullptr)
      mMenuActions[i]->GetActionInfo().SetName(kMenuActionTexts[i]);
  InitPresetCommands();
  BindMenuActions();
}

// The order matters: callbacks and listeners are cut off first, then the views go, then the
// connected objects, and last the menu actions that the others could still point to.
CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
  // Expires the weak pointers held by the open service's callbacks, so one that finishes later
  // finds no editor and does nothing.
  mAlive.reset();
  Core::ICommand* listener = &mSkinChangedCommand;
  mSkinWidget.GetEventProvider().RemoveListener(listener, false);
  listener = &mSkinModelModifiedCommand;
  mSkinWidget.mModelModifiedEvent.RemoveListener(listener, false);
  // Close removes this listener too; here it covers an editor destroyed while still open.
  listener = &mSkinSizeChangedCommand;
  mSkinWidget.GetSizeChangedEvent().RemoveListener(listener, false);
  mContainer.Destroy();
  mSkinWidget.Destroy();
  // Runs Disconnect while the old connections are still known, which also deletes the undo and
  // redo actions and the MIDI proxy.
  SetConnections(nullptr);
  // The widget's right-click action is one of the menu actions deleted next, so the pointer is
  // cleared first.
  mSkinWidget.SetDefaultRightClickAction(nullptr);
  for (DataModel::Objects::CAction* action : mMenuActions)
    delete action;
  mMenuActions.clear();
}

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Keeps SetConnections, Open and Close from changing the editor while its state is being
  // written.
  Core::CAutoLock lock(mLock);
  WriteSkinState(stream);
  return true;
}

// Undoes Connect. It reads the old objects from mConnections to unhook from them, so it must run
// before Assign replaces them. Objects that may be absent are tested for null, so it can also run
// with nothing connected.
void CAudioPluginSkinGUI::Disconnect()
{
  if (IAudioPluginModel* const model = mConnections.GetPluginModel())
  {
    Core::ICommand* listener = &mSkinWidget.mDeferredRefreshCommand;
    model->GetStateChangedEvent().RemoveListener(listener, false);
    listener = &mSkinWidget.mPendingChangeCommand;
    model->GetFlaggedStateChangedEvent().RemoveListener(listener, false);
  }
  // The skin refers to the actions and the proxy deleted below, so the views go first. Changing
  // connections therefore takes down an open editor; Connect does not rebuild it, the next Open
  // does.
  mContainer.Destroy();
  mSkinWidget.Destroy();
  mSkinWidget.GetFactory().GetHandler().GetModelFactory().UnregisterCustomActionType(kLoadPluginActionType);
  delete mRedoAction;
  // Connect sets this pointer only when a history is connected, so it is nulled here to keep
  // GetRedoAction from returning a deleted action. The same holds for the two pointers below.
  mRedoAction = nullptr;
  delete mUndoAction;
  mUndoAction = nullptr;
  delete mMIDIMessageProxy;
  mMIDIMessageProxy = nullptr;
  if (Core::ICommand* const refresh = mConnections.GetRefreshCommand())
    mContainer.GetTimerProvider()->UnregisterTimer(refresh, false);
  DisconnectPublished();
}

// Expects Disconnect to have run just before: it overwrites the owned pointers without deleting
// what they held, and adds its listeners without looking for earlier ones.
void CAudioPluginSkinGUI::Connect()
{
  if (IAudioPluginModel* const model = mConnections.GetPluginModel())
  {
    model->GetStateChangedEvent().AddListener(&mSkinWidget.mDeferredRefreshCommand);
    model->GetFlaggedStateChangedEvent().AddListener(&mSkinWidget.mPendingChangeCommand);
  }
  if (Serialization::IHistoryManager* const history = mConnections.GetHistoryManager())
  {
    mUndoAction = new CHistoryAction(*history, false, mContainer.GetThreadInvoker());
    mRedoAction = new CHistoryAction(*history, true, mContainer.GetThreadInvoker());
  }
  if (IMIDIController* const midi = mConnections.GetMIDIController())
    mMIDIMessageProxy = new CConstMIDICCMessageTimerProxy(
        midi->GetLastCCMessage(), *static_cast<GUI::CCustomWidget&>(mSkinWidget).GetTimerProvider());
  const bool saving = mConnections.GetOptions().saveState;
  mMenuActions[kSavePresetAsAction]->Enable(saving);
  mMenuActions[kSaveAsUserDefaultAction]->Enable(saving);
  // No preset file to overwrite until the preset commands name one.
  mMenuActions[kSavePresetAction]->Enable(false);
  ConnectPresets();

  IAudioPluginModel* const model = mConnections.GetPluginModel();
  // The factory gets mRefreshCommand, which runs RequestSkinRefresh, so that loading a plug-in can
  // bring the skin up to date.
  AppEngine::ICustomActionFactory* const factory = PluginHost::CreateLoadAudioPluginActionFactory(
      mSkinWidget.GetSkinUI(), &mRefreshCommand, model != nullptr ? model->GetGlobalModel() : nullptr,
      mConnections.GetOfflineRender());
  // Registered as owned, so the factory is not deleted here. Disconnect unregisters the same name,
  // which frees it for the next Connect.
  if (factory != nullptr)
    RegisterCustomActionType(kLoadPluginActionType, factory, true);
  if (Core::ICommand* const refresh = mConnections.GetRefreshCommand())
    mContainer.GetTimerProvider()->RegisterTimer(kRefreshCommandPeriodMs, refresh);

  // The connected object's folders replace the data folder's skins chosen in the constructor.
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
    AppEngine::CGUISubSkinLightWidget::SetProductSkinsFolders(paths->GetFactorySkinsFolder(),
                                                              paths->GetUserSkinsFolder());
}

void CAudioPluginSkinGUI::SetConnections(IPluginGUIConnections const* connections)
{
  Core::CAutoLock lock(mLock);
  Disconnect();
  mConnections.Assign(connections);
  // Set before the null test, so the widget's history pointer is renewed on disconnecting as well.
  mSkinWidget.mHistoryManager = mConnections.GetHistoryManager();
  if (connections == nullptr)
    return;
  Connect();
  // Starts from the global skin of the new settings; without settings the previous path stays.
  GetGlobalSkinFile(mSkinFile);
}

// The result tells only whether a parent view was given: a skin that fails to load still gives
// true, as LoadSkinWithFallback's result is not passed on.
bool CAudioPluginSkinGUI::Open(void* parentView)
{
  if (parentView == nullptr)
    return false;
  Core::CAutoLock lock(mLock);
  if (mContainer.IsCreated() && mSkinWidget.IsCreated())
  {
    // Both views exist already, so they are moved to the new parent without loading the skin
    // again.
    GUI::SetParentWidget(mContainer.GetNativeHandle(), parentView);
    mContainer.SetSize(mSkinWidget.GetSize());
    mSkinWidget.ApplyWindowOpacity();
  }
  else
  {
    mContainer.SetPosition(Core::C2DPoint(0, 0));
    // The container starts hidden and the caller shows it afterwards, as CPluginEditor::Open does
    // with SetVisible(true).
    mContainer.SetVisible(false);
    mContainer.CreateNativeInView(parentView);
    mSkinWidget.GetSizeChangedEvent().AddListener(&mSkinSizeChangedCommand);
    LoadSkinWithFallback();
    // The skin's size is known only once it is loaded. Setting it directly gives the host the
    // right size on return, without waiting for the posted ApplySkinSize.
    mContainer.SetSize(mSkinWidget.GetSize());
    mContainer.BringToFront();
    if (Serialization::IHistoryManager* const history = mConnections.GetHistoryManager())
      history->UpdateCurrentState();
  }
  // The skin widget may still be missing if no skin could be loaded. The posted command has no
  // effect of its own.
  if (mSkinWidget.IsCreated())
    mSkinWidget.GetThreadInvoker()->Post(&mNothingCommand, 0);
  return true;
}

void CAudioPluginSkinGUI::Close()
{
  Core::CAutoLock lock(mLock);
  Core::ICommand* listener = &mSkinSizeChangedCommand;
  mSkinWidget.GetSizeChangedEvent().RemoveListener(listener, false);
  mContainer.Destroy();
  mSkinWidget.Destroy();
  // These actions were made for the skin just destroyed, so they are deleted only after the widget
  // that used them.
  ClearSkinActions();
  // If a posted ApplySkinSize is dropped with the container, a flag left true would block size
  // updates after the next Open.
  mResizePending = false;
}

void CAudioPluginSkinGUI::SetVisible(bool visible)
{
  // Tests the skin but switches the container: a hidden container hides the skin inside it, so
  // after a first Open the test sees false and SetVisible(true) shows the container.
  if (mSkinWidget.IsVisibleOnScreen() != visible)
    mContainer.SetVisible(visible);
}

void CAudioPluginSkinGUI::SetRect(Core::C2DRectangle const& rect)
{
  mContainer.SetPosition(Core::C2DPoint(rect.mX, rect.mY));
  Core::C2DSize const size(rect.mWidth, rect.mHeight);
  mContainer.SetSize(size);
  // Should this raise the skin's size event, ApplySkinSize later fits the container to the size
  // the skin really took.
  mSkinWidget.SetSize(size);
}

void CAudioPluginSkinGUI::Redraw()
{
  // The container is a plain native view, which redraws itself.
  mContainer.RedrawRect(Core::C2DRectangle(Core::C2DPoint(0, 0), mContainer.GetSize()));
}

Core::C2DSize CAudioPluginSkinGUI::GetSize()
{
  return mSkinWidget.GetSize();
}

void CAudioPluginSkinGUI::OnSkinSizeChanged()
{
  // Gathers bursts into one update: three size changes before the invoker runs give one post, and
  // ApplySkinSize reads the final size. The flag takes Post's result, so after a failed post the
  // next change tries again.
  if (mSkinWidget.IsCreated() && !mResizePending)
    mResizePending = mContainer.GetThreadInvoker()->Post(&mApplySkinSizeCommand, 0);
}

void CAudioPluginSkinGUI::ApplySkinSize()
{
  mContainer.SetSize(mSkinWidget.GetSize());
  // Cleared after the container is resized but before listeners are told, so a listener that
  // changes the skin's size in response gets a new update posted.
  mResizePending = false;
  mSizeChangedEvent.Notify();
}

void CAudioPluginSkinGUI::SetPresetModified()
{
  // The event marks the step from unmodified to modified, so repeated edits during a drag notify
  // once.
  if (mPresetModified)
    return;
  mPresetModified = true;
  mPresetModifiedChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OnSkinChanged()
{
  // A change counts as a preset edit only while the skin has the input capture; at other times it
  // raises just the edit event.
  if (mSkinWidget.GetSkinUI().IsCaptured())
    SetPresetModified();
  mEditEvent.Notify();
}

void CAudioPluginSkinGUI::OnSkinModelModified()
{
  SetPresetModified();
}

void CAudioPluginSkinGUI::RequestSkinRefresh()
{
  // Runs the same two commands that Connect attaches to the plug-in model's events, as if both had
  // fired.
  mSkinWidget.mDeferredRefreshCommand.Execute();
  mSkinWidget.mPendingChangeCommand.Execute();
}

bool CAudioPluginSkinGUI::RegisterCustomActionType(char const* name, AppEngine::ICustomActionFactory* factory,
                                                   bool owned)
{
  return mSkinWidget.GetFactory().GetHandler().GetModelFactory().RegisterCustomActionType(name, factory,
                                                                                          owned ? 1 : 0);
}

bool CAudioPluginSkinGUI::AddCustomWidgetFactory(char const* name, AppEngine::ICustomWidgetFactory const* factory,
                                                 bool owned)
{
  return mSkinWidget.GetFactory().AddCustomWidgetFactory(name, factory, owned);
}

void CAudioPluginSkinGUI::AddDefine(char const* name, char const* value)
{
  // Only stored here; a skin already shown is not changed by it.
  mExtraDefines.SetValue(name, value);
}

// Opens the target with its default application; the user is told when the open service could not start
// or, later, when it ends with a failure (as xdg-open does when no application opens the target).
bool CAudioPluginSkinGUI::OpenOrSay(char const* target, char const* what)
{
  // Nothing to open gives false without a message.
  if (target == nullptr || target[0] == 0)
    return false;
  std::string const text = std::string("Could not open ") + what + " " + target +
                           ": no application of this desktop opens it.";
  // The callback can run after this call has returned and even after the editor is gone, so it
  // holds the editor weakly and its own copy of the text.
  std::weak_ptr<CAudioPluginSkinGUI*> const alive = mAlive;
  auto const finished = [alive, text](int status) {
    if (std::shared_ptr<CAudioPluginSkinGUI*> const editor = alive.lock())
    {
      if (status != 0)
        (*editor)->ShowError(text.c_str());
    }
  };
  // True means that the open service started; the callback may still show the error later.
  if (System::ShellOpen(target, nullptr, finished))
    return true;
  ShowError(text.c_str());
  return false;
}

bool CAudioPluginSkinGUI::OpenSkinsPage()
{
  // A website of "W" gives "W/Skins/?plugin", so a trailing slash in it would be doubled. An empty
  // website returns false and opens nothing.
  std::string const page = std::string(mWebsite.GetText()) + "/Skins/?plugin";
  return mWebsite.GetLength() > 0 && OpenOrSay(page.c_str(), "the web page");
}

bool CAudioPluginSkinGUI::OpenWebsite()
{
  std::string const page = std::string(mWebsite.GetText()) + "/?plugin";
  return mWebsite.GetLength() > 0 && OpenOrSay(page.c_str(), "the web page");
}

// Drops OpenWebsite's result to give the menu command a method without a return value.
void CAudioPluginSkinGUI::OpenWebsiteCommand()
{
  OpenWebsite();
}

void CAudioPluginSkinGUI::OpenManual()
{
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
    System::ShellOpen(paths->GetManualFilePath(), nullptr);
}

void CAudioPluginSkinGUI::ShowLegalInformation()
{
  // Without a data-path object nothing happens; a failed open is reported by OpenOrSay, so its
  // result is not needed.
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
    OpenOrSay(paths->GetLegalFolder(), "the folder");
}

ICustomPluginGUI* CreatePluginGUI(char const* website)
{
  // The caller owns the returned editor and must delete it; CPluginEditor, which can wrap it, does
  // not.
  return new CAudioPluginSkinGUI(website);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
