#pragma once
// CAudioPluginSkinGUI: the plug-in's editor. It shows one skin in an embedded skin widget, which lives
// inside a plain container widget: the container is the only view the host sees (re-parented, placed,
// sized, shown and hidden), while the skin widget is rebuilt inside it at every skin load. The skin file is
// the current preset's own skin or the global skin of the global settings, with a fallback chain (a skin
// the user picks, the global skin, the factory default skin) announced by message boxes.
//
// GUI thread only, except BeginModelUpdate and EndModelUpdate. The editor lock (recursive) is held by
// Serialize, SetConnections, Open, Close and the state operations for their whole duration.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/Audio/Plugin/CConstMIDICCMessageTimerProxy.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IPresetsManager.h"
#include "Corvel/Containers/Folder.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/GUI/IMenu.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CTimerCommandAdapter.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginSkinGUI : public ICustomPluginGUI
{
public:
  // The menu actions, in member order.
  enum EMenuAction {
    kMainMenuAction,
    kPresetsAction,
    kLoadPresetAction,
    kNextPresetAction,
    kPreviousPresetAction,
    kAboutAction,
    kSavePresetAction,
    kSavePresetAsAction,
    kSaveAsUserDefaultAction,
    kClearUserDefaultAction,
    kUserManualAction,
    kCheckForUpdatesAction,
    kResetPresetMIDISettingsAction,
    kLegalInformationAction,
    kCopyPresetAction,
    kPastePresetAction,
    kMenuActionsCount
  };

  // The type name under which "load_plugin_action" skins load the plug-in of a slot.
  static constexpr char const* kLoadPluginActionType = "load_plugin_action";
  // The period of the connected refresh command, in ms.
  static constexpr int kRefreshCommandPeriodMs = 100;

  // website: the maker's web address without a trailing slash (null: none).
  explicit CAudioPluginSkinGUI(char const* website = nullptr);
  ~CAudioPluginSkinGUI() override;
  CAudioPluginSkinGUI(CAudioPluginSkinGUI const&) = delete;
  CAudioPluginSkinGUI& operator=(CAudioPluginSkinGUI const&) = delete;

  // IPluginGUI, in table order.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  void SetConnections(IPluginGUIConnections const* connections) override;
  bool Open(void* parentView) override;
  void Close() override;
  void SetVisible(bool visible) override;
  void SetRect(Core::C2DRectangle const& rect) override;
  void Redraw() override;
  Core::C2DSize GetSize() override;
  char const* GetText() override { return ""; }
  void* GetNativeView() override { return mContainer.GetNativeHandle(); }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  Core::IEventProvider& GetEditEvent() override { return mEditEvent; }
  double GetWindowOpacity() override { return mSkinWidget.GetWindowOpacity(); }
  Core::IEventProvider& GetWindowOpacityChangedEvent() override
  {
    return mSkinWidget.GetWindowOpacityChangedEvent();
  }
  void BeginModelUpdate() override;
  void EndModelUpdate() override;
  // ICustomPluginGUI.
  bool RegisterCustomActionType(char const* name, AppEngine::ICustomActionFactory* factory, bool owned) override;
  bool AddCustomWidgetFactory(char const* name, AppEngine::ICustomWidgetFactory const* factory, bool owned) override;
  void AddDefine(char const* name, char const* value) override;
  // The editor state reader; always true.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // The maker's web pages, the manual and the legal information, through the platform's open service.
  virtual bool OpenSkinsPage();
  virtual bool OpenWebsite();
  virtual void OpenManual();
  virtual void ShowLegalInformation();
  virtual void WriteSkinState(Serialization::IWriteDataStream& stream) const;
  virtual void DisableModel();
  virtual void EnableModel();

  // Set by the plug-in hosting code for the editor of a hosted plug-in: the published plug-in objects
  // read their sources when asked.
  void SetPollSourceValues(bool poll) { mPollSourceValues = poll; }
  bool GetPollSourceValues() const { return mPollSourceValues; }
  // Sets the skin file (a full path of a CVML file) without loading it.
  // The preset's own skin file, not loaded here: a path other than the current one (both normalised) clears
  // the use-global-skin flag, sets the preset-modified flag and records an undo state.
  void SetSkinFile(char const* path);
  char const* GetSkinFile() const { return mSkinFile.GetText(); }
  void SetUseGlobalSkin(bool useGlobal) { mUseGlobalSkin = useGlobal; }
  bool GetUseGlobalSkin() const { return mUseGlobalSkin; }
  bool IsPresetModified() const { return mPresetModified; }
  Core::IEventProvider& GetPresetModifiedChangedEvent() { return mPresetModifiedChangedEvent; }

  // Skin loading (the fallback chain, one attempt, the skin file dialog and the defines of every load).
  bool LoadSkinWithFallback();
  bool LoadSkin();
  bool ChooseSkinFile();
  void PublishDefines();

  DataModel::Objects::CAction& GetMenuAction(EMenuAction action) { return *mMenuActions[action]; }
  AppEngine::CGUISkinWidget& GetSkinWidget() { return mSkinWidget; }
  GUI::CIsolationWidget& GetContainer() { return mContainer; }
  CGUIConnections const& GetConnections() const { return mConnections; }
  // Null while no undo history is connected.
  DataModel::Objects::CAction* GetUndoAction() const { return mUndoAction; }
  DataModel::Objects::CAction* GetRedoAction() const { return mRedoAction; }
  // Null while no MIDI controller is connected.
  CConstMIDICCMessageTimerProxy* GetMIDIMessageProxy() const { return mMIDIMessageProxy; }

private:
  typedef Core::TCommand<CAudioPluginSkinGUI> CEditorCommand;

  void RequestSkinRefresh();
  void OnSkinSizeChanged();
  void ApplySkinSize();
  void OnSkinChanged();
  void OnSkinModelModified();
  void DoNothing() {}
  void OpenWebsiteCommand();
  void SetPresetModified();
  // The global skin file of the connected settings; false (path unchanged) without settings.
  bool GetGlobalSkinFile(Core::CCharString& path) const;
  void ShowError(char const* text);
  bool OpenOrSay(char const* target, char const* what);
  void ShowInfo(char const* text);
  // The connected refresh command's registration on the container's timers, and the skin model listeners
  // of the plug-in model.
  void Disconnect();
  void Connect();

  Core::TCommand<CAudioPluginSkinGUI> mRefreshCommand;
  bool mUseGlobalSkin;
  Core::CCharString mSkinFile;
  Core::CCharString mDataFolder;
  Core::CCharString mWebsite;
  Core::TCommand<CAudioPluginSkinGUI> mSkinSizeChangedCommand;
  Core::TCommand<CAudioPluginSkinGUI> mApplySkinSizeCommand;
  Core::CEventProvider mSizeChangedEvent;
  Core::CEventProvider mEditEvent;
  Core::TCommand<CAudioPluginSkinGUI> mSkinChangedCommand;
  Core::TCommand<CAudioPluginSkinGUI> mSkinModelModifiedCommand;
  Core::TCommand<CAudioPluginSkinGUI> mNothingCommand;
  bool mResizePending;
  AppEngine::CGUISkinWidget mSkinWidget;
  GUI::CIsolationWidget mContainer;
  CGUIConnections mConnections;
  std::vector<DataModel::Objects::CAction*> mMenuActions;  // owned
  DataModel::Objects::CAction* mUndoAction;                // owned
  DataModel::Objects::CAction* mRedoAction;                // owned
  mutable System::CCriticalSection mLock;
  CConstMIDICCMessageTimerProxy* mMIDIMessageProxy;  // owned
  bool mPresetModified;
  Core::CEventProvider mPresetModifiedChangedEvent;
  Containers::CNamedAttributes mExtraDefines;
  bool mPollSourceValues;
  std::shared_ptr<CAudioPluginSkinGUI*> mAlive;  // the open service's callbacks hold it weakly
  // The skin loads made (LoadSkin); the commands only the user may run report their refusals once in each.
  unsigned long long mSkinLoads = 0;

  // ---- Published actions and objects, preset commands ----
public:
  // The preset commands.
  void LoadPresetFromFile();
  void SavePreset();
  void SavePresetAs();
  void SaveAsUserDefault();
  void ClearUserDefault();
  void NextPreset();
  void PreviousPreset();
  void CopyPreset();
  void PastePreset();
  bool CanPastePreset() const;
  void ResetPresetMIDISettings();
  // Follows the presets manager's current preset (GUI thread).
  void OnPresetChanged();
  // The current preset's settings dialog on its control-input, respectively control-output, tab.
  void ShowInputMIDISettings();
  void ShowOutputMIDISettings();
  // The preset's use-global-MIDI-settings values become false.
  void UsePresetMIDIInputSettings();
  void UsePresetMIDIOutputSettings();

  char const* GetPresetNameText() const { return mPresetName.GetText(); }
  Core::IEventProvider& GetPresetNameChangedEvent() { return mPresetNameChangedEvent; }
  // Empty unless the current preset is a file the user may overwrite.
  char const* GetCurrentPresetFile() const { return mPresetFile.GetText(); }
  // The actions made for the current skin (the per-control setup actions).
  std::size_t GetSkinActionsCount() const { return mSkinActions.size(); }

private:
  void InitPresetCommands();
  void ConnectPresets();
  void DisconnectPublished();
  void ClearSkinActions();
  // Registers the editor's actions and preset objects that the skin refers to.
  void PublishEditorObjects(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure const* exposure);
  void AddControlSetupActions(AppEngine::ISkinModelExposure const* exposure, bool output,
                              std::vector<std::pair<std::string, DataModel::Objects::CAction*>>& actions);
  void ClearPresetModified();
  void ShowPresetError(char const* text, char const* title);

  Core::TCommand<CAudioPluginSkinGUI> mShowInputMIDISettingsCommand{this, &CAudioPluginSkinGUI::ShowInputMIDISettings};
  Core::TCommand<CAudioPluginSkinGUI> mShowOutputMIDISettingsCommand{this,
                                                                     &CAudioPluginSkinGUI::ShowOutputMIDISettings};
  Core::TCommand<CAudioPluginSkinGUI> mUsePresetMIDIInputCommand{this, &CAudioPluginSkinGUI::UsePresetMIDIInputSettings};
  Core::TCommand<CAudioPluginSkinGUI> mUsePresetMIDIOutputCommand{this,
                                                                   &CAudioPluginSkinGUI::UsePresetMIDIOutputSettings};
  std::vector<DataModel::Objects::CAction*> mSkinActions;  // owned
  std::unique_ptr<System::CTimerCommandAdapter> mPresetChangedAdapter;
  Core::CEventProvider mPresetNameChangedEvent;
  Core::CCharString mPresetName;
  Core::CCharString mPresetFile;
  // ---- end of published actions and objects, preset commands ----

  // ---- Editor state, About box ----
public:
  // A state read on another thread, finished later on the GUI thread.
  struct CTempState
  {
    bool reloadSkin = false;
    bool incremental = false;
    AppEngine::CModelState modelState;
  };

  // Reads the skin choice and the preset-modified flag, reloads the skin when they changed it, then
  // applies the skin's own values.
  virtual void ReadSkinState(Serialization::IReadDataStream const& stream);
  // The skin choice and the preset-modified flag; true when a shown skin must be reloaded.
  bool ReadEditorState(Serialization::IReadDataStream const& stream);
  // Takes ownership of state (null: nothing).
  void ApplyTempState(CTempState* state);
  // The About window with the about skin, or a message box.
  virtual void ShowAbout();
  // The base of relative skin paths while no data-path object is connected.
  char const* GetDataFolder() const { return mDataFolder.GetText(); }

private:
  // The skin file path as the state stores it, and back.
  Core::CCharString ToPortableSkinPath(char const* path) const;
  Core::CCharString FromPortableSkinPath(char const* text) const;
  // Binds the "About" menu action: on the user's input it posts ShowAbout to the container's thread invoker.
  void BindAboutAction();
  // The text version of the About box: title and text.
  void GetAboutText(std::string& title, std::string& text) const;
  // ---- end of editor state, About box ----

  // ---- Menus, skin choice, control menu, settings dialogs ----
public:
  // One skin file found on disk: its display name and full path.
  struct SkinFile
  {
    Core::CCharString mName;
    Core::CCharString mPath;
  };
  typedef Containers::Folder<SkinFile, SkinFile> SkinFolder;
  // MIDI CC settings, one per input (or output) parameter, in the parameters' order.
  typedef CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> CMIDICCSettingCollection;
  // The MIDI and automation menu of one control (CAudioPluginSkinGUIControlMenu.cpp).
  class CMIDIAutomSetupCommand;

  // The main menu and the presets menu: built anew at each opening, shown at the mouse position over the
  // skin widget; the chosen item's action runs before they return.
  virtual void ShowMainMenu();
  virtual void ShowPresetsMenu();
  // Adds the main menu's items to menu (the menu owns the local actions it holds).
  void BuildMainMenu(GUI::IMenu& menu);
  // Adds the presets part (nothing without a presets manager).
  void FillPresetsMenu(GUI::IMenu& menu);
  // The preset list builders: bank -1 numbers nothing; the result is the number of presets listed.
  int AddPresetFolderMenu(GUI::IMenu& menu, Containers::IFolder<int> const& folder,
                          Containers::IConstVector<IPreset> const& presets, int bank, int counter);
  int AddPresetFolderItems(GUI::IMenu& menu, Containers::IFolder<int> const& folder,
                           Containers::IConstVector<IPreset> const& presets, int bank, int counter, bool topLevel);
  void LoadPreset(IPreset* preset);
  void SetProgramChangeChannel(int channel);
  // Scans a skins folder (one level of sub-folders when descend); the number of skins found.
  static int ScanSkinFolder(char const* path, SkinFolder& folder, bool descend);
  int AddSkinItems(GUI::IMenu& menu, Containers::IFolder<SkinFile> const& folder);
  void LoadSkinFile(char const* path);
  void LoadSkinFromDialog();
  void UseGlobalSkin();
  void SaveAsGlobalSkin();
  // The undo step after a change made from a menu: posted to the GUI thread, recorded there.
  void RequestUndoState();
  void PushUndoState();

  // The settings dialogs: the current preset's (tab -1 keeps the tab shown last; 0 "General", 1 "Control
  // Input", 2 "Control Output") and the global one. Modal; they edit copies written back on Ok.
  void OpenPresetSettings();
  virtual void ShowPresetSettings(int tab);
  virtual void ShowGlobalSettings();
  // Copies item by item up to the smaller count, each field through its setter.
  static void CopyMIDICCSettings(Containers::IConstVector<IMIDICCSetting> const& source,
                                 Containers::IVector<IMIDICCSetting>& destination);
  // Makes collection a copy of source.
  static void SetFromMIDICCSettings(CMIDICCSettingCollection& collection,
                                    Containers::IConstVector<IMIDICCSetting> const& source);

private:
  // Binds the main-menu and presets actions (on the user's input, posted to the container's thread invoker).
  void BindMenuActions();
  void SetPresetModifiedFlag(bool modified);
  void RecordUndoState();

  Serialization::CMemDataObject mPresetDialogState;
  Serialization::CMemDataObject mGlobalDialogState;
  // ---- end of menus, skin choice, control menu, settings dialogs ----
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
