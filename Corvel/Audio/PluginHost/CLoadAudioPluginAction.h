#pragma once
// CLoadAudioPluginAction: the "load_plugin_action" custom action of a skin's plug-in slot button. One
// action serves one slot: it binds the slot's custom property and the skin objects named by its element's
// attributes, keeps those objects in step with the slot value (name, error, loaded, bypass, editor window
// and its stored position), records edits made inside the hosted plug-in as undo steps of the effect, maps
// hosted parameters to the effect's mapping controls and learns them.
//
// Everything runs on the user-interface thread except the edit-tracking listeners of the hosted
// parameters, which only touch the capture depth and the pending mark under mTrackLock and hand the editor
// calls to the user-interface thread. Hosted parameter listeners (learners, mapped parameters) run their
// handlers through commands posted to the main-thread invoker; a posted command reaches its listener only
// while the listener is connected, so a command queued before the plug-in went away does nothing.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Audio/PluginHost/CParamsMappingTable.h"
#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IConstBuffer.h"
#include "Corvel/Core/RefCountItem.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Serialization/IObjectClipboard.h"
#include "Corvel/System/CCriticalSection.h"

namespace Corvel {
namespace Audio {
namespace Plugin {
class CAudioPluginSkinGUI;
class CGUIConnections;
class CPluginEditor;
class IPluginEditor;
} // namespace Plugin
namespace DSP {
class IConstFilterProductInfo;
class CProcessorIOMap;
struct AudioInitSettings;
} // namespace DSP
} // namespace Audio
namespace GUI {
class IWidget;
class IWindow;
} // namespace GUI
namespace Runtime {
class INamedObjectsFactory;
} // namespace Runtime

namespace Audio {
namespace PluginHost {

class IAudioPluginPropertyValue;

class CLoadAudioPluginAction : public AppEngine::CBaseCustomAction
{
public:
  typedef DataModel::Objects::ICaptureParam ICaptureParam;
  typedef DataModel::Objects::IConstCaptureParam IConstCaptureParam;
  typedef DataModel::Objects::ICaptureString ICaptureString;
  typedef DataModel::Objects::ICaptureCustomProperty ICaptureCustomProperty;
  typedef Plugin::IAudioProcessor::CParam CHostedParam;
  typedef Core::IRefCountItem<Plugin::IAudioPlugin*> CPluginHolder;

  // A stored window position meaning "none".
  static constexpr int kNoPosition = 9999999;

  // The editor services the factory hands to every action.
  class IServices
  {
  public:
    // Changes made between BeginChange and EndChange form one step of the editor's undo history.
    virtual void BeginChange() = 0;
    virtual void EndChange() = 0;
    // Tells the editor that the effect's state changed.
    virtual void NotifyStateChanged() = 0;
    // Whether the host renders offline now: new slot values are set up so.
    virtual bool IsOfflineRender() = 0;
    // The global preferences handed to new slot values, or null.
    virtual Runtime::INamedObjectsFactory* GetPreferences() = 0;
    virtual ~IServices() {}
  };

  // The slot's plug-in editor window as the action drives it.
  class IEditorWindow
  {
  public:
    // Closes the current view and native window, then opens editor (null: none) in a new one over parent.
    virtual bool SetEditor(Plugin::IPluginEditor* editor, DSP::IConstFilterProductInfo const* product,
                           void* parent) = 0;
    virtual void SetTitlePrefix(char const* prefix) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual void BringToFront() = 0;
    virtual void SetParent(void* parent) = 0;
    virtual void GetPosition(int& x, int& y) = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void Center() = 0;
    // Closes the plug-in's view and the native window; fires the closed event.
    virtual void Destroy() = 0;
    virtual Core::IEventProvider& GetClosedEvent() = 0;
    virtual Core::IEventProvider& GetMovedEvent() = 0;
    virtual ~IEditorWindow() {}
  };

  // Listener of one hosted parameter whose handlers run later on the user-interface thread.
  class CParameterListener
  {
  public:
    CParameterListener(CHostedParam& param, System::IThreadInvoker* invoker);
    CParameterListener(CParameterListener const&) = delete;
    CParameterListener& operator=(CParameterListener const&) = delete;
    // Detaches the three commands and forgets the parameter; queued handlers then do nothing.
    virtual void Disconnect();
    virtual ~CParameterListener();
    virtual void OnBeginCapture() = 0;
    virtual void OnValueChanged() = 0;
    virtual void OnEndCapture() = 0;

    CHostedParam* GetParam() const { return mParam; }

  protected:
    enum EEvent
    {
      kBeginCapture,
      kValueChanged,
      kEndCapture
    };
    // Shared with the posted commands; mListener is cleared on disconnection (user-interface thread).
    struct SToken
    {
      CParameterListener* mListener;
    };
    class CEventCommand : public Core::ICommand
    {
    public:
      CEventCommand(CParameterListener& owner, EEvent event) : mOwner(owner), mEvent(event) {}
      void Execute() override;

    private:
      CParameterListener& mOwner;
      EEvent mEvent;
    };
    class CPostedCommand;

    void Dispatch(EEvent event);

    CHostedParam* mParam;
    System::IThreadInvoker* mInvoker;
    std::shared_ptr<SToken> mToken;
    CEventCommand mBeginCommand;
    CEventCommand mValueCommand;
    CEventCommand mEndCommand;
  };

  // In learn mode, one per hosted parameter: the first touch maps the parameter to a free control.
  class CParamLearner : public CParameterListener
  {
  public:
    CParamLearner(CLoadAudioPluginAction& owner, int paramIndex, CHostedParam& param, bool armed);
    void OnBeginCapture() override { Touch(); }
    void OnValueChanged() override { Touch(); }
    void OnEndCapture() override { Touch(); }
    bool IsArmed() const { return mArmed; }
    void SetArmed(bool armed) { mArmed = armed; }

  private:
    void Touch();

    CLoadAudioPluginAction& mOwner;
    int mParamIndex;
    bool mArmed;
  };

  // Mirrors one hosted parameter onto the mapping control it is assigned to.
  class CMappedParameter : public CParameterListener
  {
  public:
    CMappedParameter(CHostedParam& param, ICaptureParam& control, System::IThreadInvoker* invoker);
    void Disconnect() override;
    void OnBeginCapture() override;
    void OnValueChanged() override;
    void OnEndCapture() override;
    ICaptureParam* GetControl() const { return mControl; }

  private:
    ICaptureParam* mControl;
    bool mUpdating;
  };

  // attributes: the action element's attributes (read once, here).
  CLoadAudioPluginAction(IServices& services, Containers::IConstNamedAttributes const& attributes);
  ~CLoadAudioPluginAction() override;
  CLoadAudioPluginAction(CLoadAudioPluginAction const&) = delete;
  CLoadAudioPluginAction& operator=(CLoadAudioPluginAction const&) = delete;

  // ICustomAction.
  bool Connect(AppEngine::IAppModelConnect& model) override;
  void Disconnect() override;
  // The slot menu at the mouse position; returns after the chosen command has run.
  void Execute() override;

  // Slot state and editor window.
  void ShowEditor(bool show, bool updateParam);
  void OpenEditorWindow(void* parent);
  void UpdatePluginName();

  // Mapping: one undoable edit of the mapping property; -1 removes every assignment of the slot.
  bool SetParamMapping(int paramIndex);
  // The table operation under SetParamMapping, on the caller's copy.
  bool AssignParam(CParamsMappingTable& table, int paramIndex);

  // Learning and mapped parameters.
  void SetLearnMode(bool learn);
  bool GetLearnMode() const { return mLearnMode; }
  void StartLearning();
  void StopLearning();
  void RebuildMappedParameters();
  void ClearMappedParameters();
  void DetachFromPlugin();

  // What tests and commands read.
  int GetSlotIndex() const { return mSlotIndex; }
  Plugin::IAudioPlugin* GetLoadedPlugin() const { return mPlugin != nullptr ? mPlugin->GetValue() : nullptr; }
  IEditorWindow* GetEditorWindow() const { return mEditorWindow; }
  // The generic editor built for the loaded plug-in, or null.
  Plugin::IPluginEditor* GetGenericEditor() const;
  std::vector<CParamLearner*> const& GetLearners() const { return mLearners; }
  std::vector<CMappedParameter*> const& GetMappedParameters() const { return mMappedParameters; }
  std::vector<ICaptureParam*> const& GetMappingControls() const { return mMappingParams; }
  IServices& GetServices() { return mServices; }

protected:
  // A new editor window for the slot (owned by the action): the platform's plug-in editor window.
  virtual IEditorWindow* CreateEditorWindow();

private:
  enum ETrackCall
  {
    kNotifyCall,
    kRecordCall
  };
  struct SActionToken
  {
    CLoadAudioPluginAction* mAction;
  };
  class CTrackCommand;

  template <class T>
  T* Lookup(AppEngine::IAppModelConnect& model, std::string const& name, char const* kind);
  IAudioPluginPropertyValue const* GetSlotValue() const;
  CParamsMappingTable const* GetMappingTable() const;
  static void SetGesture(ICaptureParam* param, double value);
  static void SetGesture(ICaptureString* text, char const* value);
  void SetDefaultMappingName(int index);
  // Deletes a disconnected listener after the commands already queued for it (posted when there is an invoker).
  void DeleteListener(CParameterListener* listener);
  void* GetParentWindow() const;
  bool IsAlive() const;
  // The plug-in's own editor, else the generic editor (built on first use when a skin is named), else null.
  Plugin::IPluginEditor* GetEditorFor(Plugin::IAudioPlugin& plugin);
  void DeleteGenericEditor();
  void DestroyEditorWindow();
  void DeleteEditorWindow();
  void ApplyStoredPosition();
  void AttachWindowListeners();
  void DetachWindowListeners();
  void AttachTracking();
  void DetachTracking();
  void RunOnUserInterface(ETrackCall call);
  void RunTrackCall(ETrackCall call);
  void RecordChange();

  // Listeners.
  void OnSlotChanged();
  void OnMappingTableChanged() { RebuildMappedParameters(); }
  void OnCustomNameChanged() { UpdatePluginName(); }
  void OnAliveChanged();
  void OnTrackUndoChanged();
  void OnBypassChanged();
  void OnShowEditorChanged();
  void OnPositionChanged() { ApplyStoredPosition(); }
  void OnWindowClosed();
  void OnWindowMoved();
  void OnWidgetMovedToWindow();
  void OnHostedBeginCapture();
  void OnHostedValueChanged();
  void OnHostedEndCapture();

  IServices& mServices;
  std::string mPluginPropertyId;
  std::string mSampleRateId;
  std::string mMaxBlockSizeId;
  std::string mNameId;
  std::string mCustomNameId;
  std::string mErrorId;
  std::string mBypassId;
  std::string mShowEditorId;
  std::string mHPositionId;
  std::string mVPositionId;
  std::string mLoadedId;
  std::string mTrackUndoId;
  std::string mVSTPathId;
  std::string mMessageId;
  std::string mMappingPropertyId;
  std::string mRoutingPropertyId;
  std::string mDisplayPrefix;
  std::string mGenericEditorSkinPath;
  std::vector<std::string> mMappingParamIds;
  std::vector<std::string> mMappingNameIds;
  std::vector<std::string> mMappingEnabledIds;
  std::vector<std::string> mMIDIInputPorts;
  std::vector<std::string> mMIDIOutputPorts;

  System::IThreadInvoker* mInvoker;
  ICaptureCustomProperty* mPluginProperty;
  IConstCaptureParam* mSampleRate;
  IConstCaptureParam* mMaxBlockSize;
  ICaptureString* mName;
  ICaptureString* mCustomName;
  ICaptureParam* mError;
  ICaptureParam* mBypass;
  ICaptureParam* mShowEditorParam;
  ICaptureParam* mHPosition;
  ICaptureParam* mVPosition;
  ICaptureParam* mLoaded;
  ICaptureParam* mTrackUndo;
  ICaptureString* mVSTPath;
  ICaptureString* mMessage;
  ICaptureCustomProperty* mMappingProperty;
  ICaptureCustomProperty* mRoutingProperty;
  IConstCaptureParam* mConnectedInputs;
  IConstCaptureParam* mConnectedOutputs;
  IConstCaptureParam* mInputBusses;
  IConstCaptureParam* mOutputBusses;
  IConstCaptureParam* mAlive;
  GUI::IWidget* mWidget;
  std::vector<ICaptureParam*> mMappingParams;
  std::vector<ICaptureString*> mMappingNames;
  std::vector<ICaptureParam*> mMappingEnabled;
  // The default texts of the mapping name strings.
  std::vector<std::string> mMappingDefaultNames;

  int mSlotIndex;
  CPluginHolder* mPlugin;
  IEditorWindow* mEditorWindow;
  Plugin::CGUIConnections* mGenericConnections;
  Plugin::CAudioPluginSkinGUI* mGenericGUI;
  Plugin::CPluginEditor* mGenericEditor;
  std::vector<CParamLearner*> mLearners;
  std::vector<CMappedParameter*> mMappedParameters;
  bool mLearnMode;

  System::CCriticalSection mTrackLock;
  bool mTrackUndoFlag;
  int mCaptureDepth;
  bool mChangePending;
  bool mShowEditorGuard;
  std::shared_ptr<SActionToken> mToken;

  Core::TCommand<CLoadAudioPluginAction> mSlotChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mMappingTableChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mCustomNameChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mAliveChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mTrackUndoChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mBypassChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mShowEditorChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mPositionChangedCommand;
  Core::TCommand<CLoadAudioPluginAction> mWindowClosedCommand;
  Core::TCommand<CLoadAudioPluginAction> mWindowMovedCommand;
  Core::TCommand<CLoadAudioPluginAction> mWidgetWindowCommand;
  Core::TCommand<CLoadAudioPluginAction> mHostedBeginCommand;
  Core::TCommand<CLoadAudioPluginAction> mHostedValueCommand;
  Core::TCommand<CLoadAudioPluginAction> mHostedEndCommand;

  // ---- Slot menu, clipboard and mapping commands ----
public:
  // A MIDI input route of the menu: port -1 is every input port, channel 0 all channels.
  struct MIDIInSpec
  {
    std::int32_t port = -1;
    std::int32_t channel = 0;
  };
  // The custom name's clipboard type.
  static constexpr char const* kCustomNameTypeID = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
  static constexpr char const* kCustomNameDataType = "PluginName";
  static constexpr char const* kParamsMapDataType = "PluginParamsMap";

  // Menu commands.
  void ToggleEditor();
  void CenterEditor();
  void ToggleBypass();
  void CutPlugin();
  void ClearPlugin();
  void ToggleTrackUndo();
  void ToggleLearnMode();
  void DisconnectMIDIInput(MIDIInSpec spec);
  void ConnectMIDIInput(MIDIInSpec spec);
  void DisconnectMIDIOutput(int port);
  void ConnectMIDIOutput(int port);
  // Clipboard and mapping commands; paramIndex -1 removes every assignment of the slot.
  void CopyPlugin();
  void PastePlugin();
  void PastePluginWithMap();
  void MapAllParams();
  void ToggleParamMapping(int paramIndex);

  bool GetTrackUndoFlag();
  Core::C2DPoint GetMenuPosition() const { return mMenuPosition; }
  // The "Params Map" entries of the loaded plug-in's parameters: text and whether the parameter is mapped.
  std::vector<std::pair<std::string, bool>> GetParamsMapEntries() const;

  // Clipboard readers. The custom name: at most the data's bytes, up to the first zero byte.
  static std::string ReadCustomNameData(Core::IConstBuffer const* data);
  // The "PluginParamsMap" list; false when absent, damaged or longer than maxCount.
  static bool ReadParamsMap(Serialization::IObjectClipboard const& clipboard, int maxCount,
                            std::list<std::int32_t>& list);

private:
  bool IsEditorShown();
  template <class TChange>
  void ChangeRouting(TChange change);

  Core::C2DPoint mMenuPosition{};
  // ---- end of slot menu, clipboard and mapping commands ----

  // ---- Loading, relocating and reconfiguring ----
public:
  // Asks for a plug-in file of the format, loads it into a new slot value and makes that the slot's value.
  void LoadVST();
  void LoadVST3();
  void LoadAU();
  // Points a missing plug-in to another file; asks again until it loads or the user cancels.
  void RelocateVST();
  void RelocateVST3();
  // Edits the channel routing; a changed routing re-creates the slot value with the new map.
  void ShowIOWindow();
  // Opens or closes the editor; explains a slot whose plug-in did not load.
  void ShowEditorOrReport(bool show, bool updateParameter);
  DSP::AudioInitSettings GetAudioInitSettings() const;

protected:
  // Runs the choice among a bundle's plug-ins; true with index set when accepted.
  virtual bool RunChoiceDialog(char const* title, char const* message, std::vector<std::string> const& names,
                               int& index);
  // Runs the I/O window on map (edited in place); true when accepted.
  virtual bool RunIOWindow(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor& processor, int channels,
                           char const* title);

private:
  enum EPluginFormat
  {
    kFormatVST,
    kFormatVST3,
    kFormatAU
  };
  void LoadPlugin(EPluginFormat format);
  void Relocate(EPluginFormat format);
  // Runs an open dialog for the format; empty when cancelled.
  std::string AskForPluginFile(EPluginFormat format, char const* title);
  // Gives a new slot value its metadata, preferences and audio set-up.
  void SetNewValueContext(DataModel::Objects::IDynamicPropertyValue& value, DSP::AudioInitSettings const& settings);
  // Sets value as the slot's value as one edit gesture.
  void SetSlotValue(DataModel::Objects::IDynamicPropertyValue const& value);
  // ---- end of loading, relocating and reconfiguring ----

  // ---- Rename ----
public:
  // Edits the custom name in a small window at the menu position, run modally; needs the custom name
  // string and the skin widget. The window is kept until the next rename or Disconnect.
  void RenamePlugin();
  // The window of the last rename (null before the first), as a top-level window.
  GUI::IWindow* GetRenameWindow() const;

private:
  struct SRenameWindow;
  // Deletes the rename window; one whose modal run is still going is closed and freed when the run ends.
  void DeleteRenameWindow();

  SRenameWindow* mRenameWindow = nullptr;
  // ---- end of rename ----
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
