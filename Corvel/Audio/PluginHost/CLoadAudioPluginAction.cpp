/*
 * Ties one plug-in slot of the application model to its editor window, its undo tracking and its
 * mapping onto control parameters. Connect resolves the model objects named by the attributes,
 * adds listeners and applies the current state once; Disconnect takes this apart again and also
 * runs at the start of Connect and in the destructor. A change of the slot leads to OnSlotChanged,
 * which swaps the counted plug-in holder, moves the listeners over and opens or closes the editor.
 * Hosted parameter events may come from other threads, so they are handed to the invoker with a
 * shared token that is cleared when their target goes. A lock guards the capture depth, the
 * pending mark and the undo flag.
 */
#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

#include <cstdlib>
#include <cstring>

#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/CPluginEditor.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/PluginHost/CPluginEditorWindow.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

// The member under which the skin publishes its widget as "corvelUI.widget".
char const* const kSkinWidgetMemberId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
// Followed by a decimal number in the plug-in property id: "dsp.input_property3" is slot 3.
char const* const kSlotPropertyPrefix = "dsp.input_property";

// An empty attribute counts as a missing one, so an empty "sample_rate_param_id" still gives
// "dsp.sample_rate".
std::string Attribute(Containers::IConstNamedAttributes const& attributes, char const* name,
                      char const* fallback = "")
{
  char const* const value = attributes.GetValue(name);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

// Empty items are kept, because the mapping lists are matched by position: "a;;b" gives "a", ""
// and "b", and "a;" gives "a" and "". An empty text gives no items at all.
std::vector<std::string> SplitList(std::string const& text)
{
  std::vector<std::string> items;
  if (text.empty())
    return items;
  std::string::size_type start = 0;
  for (;;)
  {
    std::string::size_type const end = text.find(';', start);
    items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return items;
}

// The decimal number after the slot property prefix, or -1.
int ParseSlotIndex(std::string const& id)
{
  std::size_t const prefixLength = std::strlen(kSlotPropertyPrefix);
  // The prefix alone has to be refused here, as the loop below would not run and the result would
  // be slot 0.
  if (id.compare(0, prefixLength, kSlotPropertyPrefix) != 0 || id.size() == prefixLength)
    return -1;
  long value = 0;
  for (std::size_t i = prefixLength; i < id.size(); ++i)
  {
    if (id[i] < '0' || id[i] > '9')
      return -1;
    value = value * 10 + (id[i] - '0');
    // Tested after every digit, so with a 64-bit long the next multiplication cannot overflow.
    // 2147483647 is still accepted, 2147483648 gives -1.
    if (value > 0x7FFFFFFF)
      return -1;
  }
  return static_cast<int>(value);
}

// Deletes a disconnected listener once the commands queued before it have run (or when dropped).
class CDeleteListenerCommand : public Core::ICommand
{
public:
  explicit CDeleteListenerCommand(CLoadAudioPluginAction::CParameterListener* listener) : mListener(listener) {}
  // The destructor does the work because it runs once whether or not Execute did; a delete in
  // Execute as well would free the listener twice.
  ~CDeleteListenerCommand() override { delete mListener; }
  void Execute() override {}

private:
  CLoadAudioPluginAction::CParameterListener* mListener;
};

// value of from's description at the same normalised position in to's description.
double MapPosition(DataModel::Objects::IConstParamInfo const& from, double value,
                   DataModel::Objects::IConstParamInfo const& to)
{
  // With linear mappers, 5 in a range of 0 to 10 is position 0.5, which becomes -30 in a range of
  // -60 to 0.
  return to.GetPositionMapper().PositionToValue(from.GetPositionMapper().ValueToPosition(value));
}

} // namespace

// ---- Hosted parameter listeners ----

class CLoadAudioPluginAction::CParameterListener::CPostedCommand : public Core::ICommand
{
public:
  // Holds the shared token and not the listener, so a command still queued when the listener is
  // deleted has something valid to read.
  CPostedCommand(std::shared_ptr<SToken> token, EEvent event) : mToken(std::move(token)), mEvent(event) {}
  void Execute() override
  {
    // Null once Disconnect has run. The token has no lock, so Execute and Disconnect belong on the
    // same thread.
    CParameterListener* const listener = mToken->mListener;
    if (listener == nullptr || listener->mParam == nullptr)
      return;
    switch (mEvent)
    {
    case kBeginCapture:
      listener->OnBeginCapture();
      break;
    case kValueChanged:
      listener->OnValueChanged();
      break;
    case kEndCapture:
      listener->OnEndCapture();
      break;
    }
  }

private:
  std::shared_ptr<SToken> mToken;
  EEvent mEvent;
};

void CLoadAudioPluginAction::CParameterListener::CEventCommand::Execute() { mOwner.Dispatch(mEvent); }

// Registers its three member commands with the parameter, so the parameter must outlive the
// connection and Disconnect must come before the members go.
CLoadAudioPluginAction::CParameterListener::CParameterListener(CHostedParam& param, System::IThreadInvoker* invoker)
    : mParam(&param), mInvoker(invoker), mToken(std::make_shared<SToken>(SToken{this})),
      mBeginCommand(*this, kBeginCapture), mValueCommand(*this, kValueChanged), mEndCommand(*this, kEndCapture)
{
  param.GetBeginCaptureEvent().AddListener(&mBeginCommand);
  param.GetValueChangedEvent().AddListener(&mValueCommand);
  param.GetEndCaptureEvent().AddListener(&mEndCommand);
}

// Inside a destructor the overrides of derived classes are no longer reached. An owner therefore
// calls Disconnect before the delete, or a mapped control would not get its gesture closed.
CLoadAudioPluginAction::CParameterListener::~CParameterListener() { CParameterListener::Disconnect(); }

void CLoadAudioPluginAction::CParameterListener::Disconnect()
{
  // Cleared before the listeners are removed, so events already posted find no target when they
  // run.
  mToken->mListener = nullptr;
  if (mParam == nullptr)
    return;
  mParam->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginCommand);
  mParam->GetValueChangedEvent().RemoveAllListenersOf(&mValueCommand);
  mParam->GetEndCaptureEvent().RemoveAllListenersOf(&mEndCommand);
  // Makes a second call return early; the destructor calls again after an explicit Disconnect.
  mParam = nullptr;
}

// Passes an event on to the invoker's thread. Even on that thread it is posted, which keeps begin,
// change and end in one queue; without an invoker it is handled at once on the calling thread.
void CLoadAudioPluginAction::CParameterListener::Dispatch(EEvent event)
{
  CPostedCommand* const command = new CPostedCommand(mToken, event);
  // The invoker takes over the command, while the direct path deletes it itself.
  if (mInvoker != nullptr)
    mInvoker->Post(command, 1);
  else
  {
    command->Execute();
    delete command;
  }
}

// armed is false for a parameter that already has a control, see StartLearning.
CLoadAudioPluginAction::CParamLearner::CParamLearner(CLoadAudioPluginAction& owner, int paramIndex,
                                                     CHostedParam& param, bool armed)
    : CParameterListener(param, owner.mInvoker), mOwner(owner), mParamIndex(paramIndex), mArmed(armed)
{
}

// Maps the touched parameter once. SetParamMapping works as a toggle, so without the armed test a
// second movement of the same knob would remove the mapping just made.
void CLoadAudioPluginAction::CParamLearner::Touch()
{
  if (!mArmed)
    return;
  mOwner.mServices.BeginChange();
  // A failure leaves the learner armed, so the next touch tries again.
  mArmed = !mOwner.SetParamMapping(mParamIndex);
  if (mArmed)
    SetGesture(mOwner.mMessage, "Mapping failed: no control available.");
  mOwner.mServices.EndChange();
}

// mUpdating is true while a gesture of the hosted parameter is being passed on to the control.
CLoadAudioPluginAction::CMappedParameter::CMappedParameter(CHostedParam& param, ICaptureParam& control,
                                                           System::IThreadInvoker* invoker)
    : CParameterListener(param, invoker), mControl(&control), mUpdating(false)
{
}

// The base goes first so that no further event arrives; then a gesture still open on the control
// is closed, since its end event can no longer get through.
void CLoadAudioPluginAction::CMappedParameter::Disconnect()
{
  CParameterListener::Disconnect();
  if (mControl != nullptr && mControl->IsCaptured())
    OnEndCapture();
  // Cleared last, because OnEndCapture above still needs the control.
  mControl = nullptr;
}

void CLoadAudioPluginAction::CMappedParameter::OnBeginCapture()
{
  mUpdating = true;
  if (mControl != nullptr)
    mControl->BeginCapture();
}

void CLoadAudioPluginAction::CMappedParameter::OnValueChanged()
{
  // The value passes when both flags agree: either this object holds the control's gesture, or
  // nobody does, as with a change made without a gesture. If the control is captured while
  // mUpdating is false, someone else is moving it, and writing the plug-in's value back would work
  // against that hand.
  if (mControl == nullptr || mParam == nullptr || mUpdating != mControl->IsCaptured())
    return;
  mControl->SetValue(MapPosition(mParam->GetInfo(), mParam->GetValue(), mControl->GetInfo()));
}

void CLoadAudioPluginAction::CMappedParameter::OnEndCapture()
{
  if (mControl != nullptr)
    mControl->EndCapture();
  mUpdating = false;
}

// ---- Edit tracking calls handed to the user-interface thread ----

class CLoadAudioPluginAction::CTrackCommand : public Core::ICommand
{
public:
  // Uses the same scheme as the parameter listeners, with a token that points to the action.
  CTrackCommand(std::shared_ptr<SActionToken> token, ETrackCall call) : mToken(std::move(token)), mCall(call) {}
  void Execute() override
  {
    // The destructor of the action clears this pointer, so a late command does nothing.
    if (mToken->mAction != nullptr)
      mToken->mAction->RunTrackCall(mCall);
  }

private:
  std::shared_ptr<SActionToken> mToken;
  ETrackCall mCall;
};

// ---- The action ----

CLoadAudioPluginAction::CLoadAudioPluginAction(IServices& services, Containers::IConstNamedAttributes const& attributes)
    : mServices(services), mPluginPropertyId(Attribute(attributes, "plugin_property_id")),
      mSampleRateId(Attribute(attributes, "sample_rate_param_id", "dsp.sample_rate")),
      mMaxBlockSizeId(Attribute(attributes, "max_block_size_param_id", "dsp.max_block_size")),
      mNameId(Attribute(attributes, "plugin_name_string_id")),
      mCustomNameId(Attribute(attributes, "plugin_custom_name_string_id")),
      mErrorId(Attribute(attributes, "plugin_error_param_id")), mBypassId(Attribute(attributes, "plugin_bypass_param_id")),
      mShowEditorId(Attribute(attributes, "plugin_show_editor_param_id")),
      mHPositionId(Attribute(attributes, "plugin_editor_h_position_param_id")),
      mVPositionId(Attribute(attributes, "plugin_editor_v_position_param_id")),
      mLoadedId(Attribute(attributes, "plugin_loaded_param_id")),
      mTrackUndoId(Attribute(attributes, "track_plugin_undo_param_id")),
      mVSTPathId(Attribute(attributes, "vst_path_string_id")), mMessageId(Attribute(attributes, "message_string_id")),
      mMappingPropertyId(Attribute(attributes, "param_mapping_property_id")),
      mRoutingPropertyId(Attribute(attributes, "midi_routing_property_id")),
      mDisplayPrefix(Attribute(attributes, "display_prefix")),
      mGenericEditorSkinPath(Attribute(attributes, "generic_editor_skin_path")),
      mMappingParamIds(SplitList(Attribute(attributes, "mapping_parameters_ids"))),
      mMappingNameIds(SplitList(Attribute(attributes, "mapping_parameters_names_strings_ids"))),
      mMappingEnabledIds(SplitList(Attribute(attributes, "mapping_enabled_param_ids"))),
      mMIDIInputPorts(SplitList(Attribute(attributes, "midi_input_ports"))),
      mMIDIOutputPorts(SplitList(Attribute(attributes, "midi_output_ports"))), mInvoker(nullptr),
      mPluginProperty(nullptr), mSampleRate(nullptr), mMaxBlockSize(nullptr), mName(nullptr), mCustomName(nullptr),
      mError(nullptr), mBypass(nullptr), mShowEditorParam(nullptr), mHPosition(nullptr), mVPosition(nullptr),
      mLoaded(nullptr), mTrackUndo(nullptr), mVSTPath(nullptr), mMessage(nullptr), mMappingProperty(nullptr),
      mRoutingProperty(nullptr), mConnectedInputs(nullptr), mConnectedOutputs(nullptr), mInputBusses(nullptr),
      mOutputBusses(nullptr), mAlive(nullptr), mWidget(nullptr), mSlotIndex(-1), mPlugin(nullptr),
      mEditorWindow(nullptr), mGenericConnections(nullptr), mGenericGUI(nullptr), mGenericEditor(nullptr),
      mLearnMode(false), mTrackUndoFlag(true), mCaptureDepth(0), mChangePending(false),
      mShowEditorGuard(true), mToken(std::make_shared<SActionToken>(SActionToken{this})),
      mSlotChangedCommand(this, &CLoadAudioPluginAction::OnSlotChanged),
      mMappingTableChangedCommand(this, &CLoadAudioPluginAction::OnMappingTableChanged),
      mCustomNameChangedCommand(this, &CLoadAudioPluginAction::OnCustomNameChanged),
      mAliveChangedCommand(this, &CLoadAudioPluginAction::OnAliveChanged),
      mTrackUndoChangedCommand(this, &CLoadAudioPluginAction::OnTrackUndoChanged),
      mBypassChangedCommand(this, &CLoadAudioPluginAction::OnBypassChanged),
      mShowEditorChangedCommand(this, &CLoadAudioPluginAction::OnShowEditorChanged),
      mPositionChangedCommand(this, &CLoadAudioPluginAction::OnPositionChanged),
      mWindowClosedCommand(this, &CLoadAudioPluginAction::OnWindowClosed),
      mWindowMovedCommand(this, &CLoadAudioPluginAction::OnWindowMoved),
      mWidgetWindowCommand(this, &CLoadAudioPluginAction::OnWidgetMovedToWindow),
      mHostedBeginCommand(this, &CLoadAudioPluginAction::OnHostedBeginCapture),
      mHostedValueCommand(this, &CLoadAudioPluginAction::OnHostedValueChanged),
      mHostedEndCommand(this, &CLoadAudioPluginAction::OnHostedEndCapture)
{
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
  // Removes the hosted listeners first, so no new tracking command is made; the token then disarms
  // those still queued.
  Disconnect();
  mToken->mAction = nullptr;
}

namespace {

// The slot's editor window on the platform's plug-in editor window; its frame event serves as moved event.
class CPlatformEditorWindow : public CLoadAudioPluginAction::IEditorWindow
{
public:
  bool SetEditor(Plugin::IPluginEditor* editor, DSP::IConstFilterProductInfo const* product, void* parent) override
  {
    return mWindow.SetEditor(editor, product, parent);
  }
  void SetTitlePrefix(char const* prefix) override { mWindow.SetTitlePrefix(prefix); }
  void SetVisible(bool visible) override { mWindow.SetVisible(visible); }
  bool IsVisible() override { return mWindow.IsVisible(); }
  void BringToFront() override { mWindow.BringToFront(); }
  void SetParent(void* parent) override { mWindow.SetOwnerWindow(parent); }
  void GetPosition(int& x, int& y) override
  {
    Core::C2DPoint const position = mWindow.GetPosition();
    x = position.GetX();
    y = position.GetY();
  }
  void SetPosition(int x, int y) override { mWindow.SetPosition(Core::C2DPoint(x, y)); }
  void Center() override { mWindow.Center(); }
  void Destroy() override { mWindow.Destroy(); }
  Core::IEventProvider& GetClosedEvent() override { return mWindow.GetClosedEvent(); }
  Core::IEventProvider& GetMovedEvent() override { return mWindow.GetFrameChangedEvent(); }

private:
  CPluginEditorWindow mWindow;
};

} // namespace

// The window returned belongs to the action, which frees it in DeleteEditorWindow. A null result
// is accepted: OpenEditorWindow then shows nothing.
CLoadAudioPluginAction::IEditorWindow* CLoadAudioPluginAction::CreateEditorWindow()
{
  return new CPlatformEditorWindow();
}

// The name is resolved with its log and kind, and callers have to expect null.
template <class T>
T* CLoadAudioPluginAction::Lookup(AppEngine::IAppModelConnect& model, std::string const& name, char const* kind)
{
  return AppEngine::ResolveModelObject<T>(model, name.c_str(), GetLog(), kind);
}

bool CLoadAudioPluginAction::Connect(AppEngine::IAppModelConnect& model)
{
  // Without this, a second Connect would add the listeners twice and append to the mapping lists
  // of the first.
  Disconnect();
  // Needed before OnSlotChanged below, since the parameter listeners created there copy this
  // pointer.
  mInvoker = model.GetThreadInvoker();

  // Every wrong kind is reported as "<name>: Unknown object identifier (wrong object type).".
  char const* const kKind = "object";
  // An empty id means the object is not configured, so it gives null without a lookup and without
  // a report.
  auto optionalParam = [&](std::string const& id) {
    return id.empty() ? nullptr : Lookup<ICaptureParam>(model, id, kKind);
  };
  auto optionalString = [&](std::string const& id) {
    return id.empty() ? nullptr : Lookup<ICaptureString>(model, id, kKind);
  };
  auto optionalProperty = [&](std::string const& id) {
    return id.empty() ? nullptr : Lookup<ICaptureCustomProperty>(model, id, kKind);
  };

  // Looked up even when the id is empty: the slot property is required, and its absence makes
  // Connect return false.
  mPluginProperty = Lookup<ICaptureCustomProperty>(model, mPluginPropertyId, kKind);
  mSampleRate = Lookup<IConstCaptureParam>(model, mSampleRateId, kKind);
  mMaxBlockSize = Lookup<IConstCaptureParam>(model, mMaxBlockSizeId, kKind);
  mName = optionalString(mNameId);
  mCustomName = optionalString(mCustomNameId);
  mError = optionalParam(mErrorId);
  mBypass = optionalParam(mBypassId);
  mShowEditorParam = optionalParam(mShowEditorId);
  mHPosition = optionalParam(mHPositionId);
  mVPosition = optionalParam(mVPositionId);
  mLoaded = optionalParam(mLoadedId);
  mTrackUndo = optionalParam(mTrackUndoId);
  mVSTPath = optionalString(mVSTPathId);
  mMessage = optionalString(mMessageId);
  mMappingProperty = optionalProperty(mMappingPropertyId);
  mRoutingProperty = optionalProperty(mRoutingPropertyId);
  mConnectedInputs = Lookup<IConstCaptureParam>(model, "dsp.connected_inputs_count", kKind);
  mConnectedOutputs = Lookup<IConstCaptureParam>(model, "dsp.connected_outputs_count", kKind);
  mInputBusses = Lookup<IConstCaptureParam>(model, "dsp.input_busses_count", kKind);
  mOutputBusses = Lookup<IConstCaptureParam>(model, "dsp.output_busses_count", kKind);
  mAlive = Lookup<IConstCaptureParam>(model, "alive", kKind);
  mWidget = nullptr;
  if (Runtime::IDynamicObject* const widgetObject = model.FindObject("corvelUI.widget"))
  {
    // The member can be the widget itself or a holder around it, so both casts are tried. A
    // missing member fails both, as a cast of null gives null.
    Runtime::IDynamicObject* const member = widgetObject->GetMember(kSkinWidgetMemberId);
    mWidget = dynamic_cast<GUI::IWidget*>(member);
    if (mWidget == nullptr)
      if (auto* const holder = dynamic_cast<AppEngine::TInterfaceMember<GUI::IWidget>*>(member))
        mWidget = holder->Get();
    // An object without a usable widget is reported with a kind, an object that was not found with
    // none.
    if (mWidget == nullptr)
      AppEngine::ReportUnresolvedObject(GetLog(), "corvelUI.widget", kKind);
  }
  else
    AppEngine::ReportUnresolvedObject(GetLog(), "corvelUI.widget", nullptr);

  // Failed lookups are stored as null too, because entry j of the mapping table refers to control
  // j and a gap would shift the later ones.
  for (std::string const& id : mMappingParamIds)
    mMappingParams.push_back(Lookup<ICaptureParam>(model, id, kKind));
  for (std::string const& id : mMappingNameIds)
  {
    ICaptureString* const text = Lookup<ICaptureString>(model, id, kKind);
    mMappingNames.push_back(text);
    // Kept beside the name object so that SetDefaultMappingName can restore the text when the
    // control becomes free.
    char const* const defaultText = text != nullptr ? text->GetInfo().GetDefaultValue() : nullptr;
    mMappingDefaultNames.push_back(defaultText != nullptr ? defaultText : "");
  }
  for (std::string const& id : mMappingEnabledIds)
    mMappingEnabled.push_back(id.empty() ? nullptr : Lookup<ICaptureParam>(model, id, kKind));

  // Must be known before the slot is examined, since -1 switches learning and mapping off for this
  // slot.
  mSlotIndex = ParseSlotIndex(mPluginPropertyId);

  if (mPluginProperty != nullptr)
  {
    mPluginProperty->GetValueChangedEvent().AddListener(&mSlotChangedCommand);
    // The event reports later changes; the value already there is applied by this call. It stands
    // after the lookups because it writes the name, error, bypass and loaded objects.
    OnSlotChanged();
  }
  if (mMappingProperty != nullptr)
  {
    mMappingProperty->GetValueChangedEvent().AddListener(&mMappingTableChangedCommand);
    // Not redundant after OnSlotChanged: with an empty slot that method does not rebuild, and this
    // call then gives the free controls their default names.
    RebuildMappedParameters();
  }
  if (mCustomName != nullptr)
  {
    mCustomName->GetValueChangedEvent().AddListener(&mCustomNameChangedCommand);
    OnCustomNameChanged();
  }
  if (mAlive != nullptr)
    mAlive->GetValueChangedEvent().AddListener(&mAliveChangedCommand);
  if (mTrackUndo != nullptr)
    mTrackUndo->GetValueChangedEvent().AddListener(&mTrackUndoChangedCommand);
  if (mBypass != nullptr)
    mBypass->GetValueChangedEvent().AddListener(&mBypassChangedCommand);
  if (mShowEditorParam != nullptr)
    mShowEditorParam->GetValueChangedEvent().AddListener(&mShowEditorChangedCommand);
  if (mHPosition != nullptr)
    mHPosition->GetValueChangedEvent().AddListener(&mPositionChangedCommand);
  if (mVPosition != nullptr)
    mVPosition->GetValueChangedEvent().AddListener(&mPositionChangedCommand);
  if (mWidget != nullptr)
    mWidget->GetMovedToWindowEvent().AddListener(&mWidgetWindowCommand);

  // Three objects are essential; the lack of another one disables just its feature. A false result
  // undoes nothing, so Disconnect still has to follow, as it does in the destructor.
  return mPluginProperty != nullptr && mSampleRate != nullptr && mAlive != nullptr;
}

// Works in three stages: first the model listeners go, so that the writes made during the teardown
// do not come back as events; then the window and plug-in are released; last the pointers are
// cleared, since the middle stage still uses them.
void CLoadAudioPluginAction::Disconnect()
{
  if (mPluginProperty != nullptr)
    mPluginProperty->GetValueChangedEvent().RemoveAllListenersOf(&mSlotChangedCommand);
  if (mMappingProperty != nullptr)
    mMappingProperty->GetValueChangedEvent().RemoveAllListenersOf(&mMappingTableChangedCommand);
  if (mCustomName != nullptr)
    mCustomName->GetValueChangedEvent().RemoveAllListenersOf(&mCustomNameChangedCommand);
  if (mAlive != nullptr)
    mAlive->GetValueChangedEvent().RemoveAllListenersOf(&mAliveChangedCommand);
  if (mTrackUndo != nullptr)
    mTrackUndo->GetValueChangedEvent().RemoveAllListenersOf(&mTrackUndoChangedCommand);
  if (mBypass != nullptr)
    mBypass->GetValueChangedEvent().RemoveAllListenersOf(&mBypassChangedCommand);
  if (mShowEditorParam != nullptr)
    mShowEditorParam->GetValueChangedEvent().RemoveAllListenersOf(&mShowEditorChangedCommand);
  if (mHPosition != nullptr)
    mHPosition->GetValueChangedEvent().RemoveAllListenersOf(&mPositionChangedCommand);
  if (mVPosition != nullptr)
    mVPosition->GetValueChangedEvent().RemoveAllListenersOf(&mPositionChangedCommand);
  if (mWidget != nullptr)
    mWidget->GetMovedToWindowEvent().RemoveAllListenersOf(&mWidgetWindowCommand);

  DeleteRenameWindow();
  if (mEditorWindow != nullptr)
  {
    // Detached before the close, so a closed event cannot reach OnWindowClosed and store the
    // editor as hidden. The stored state stays for the next Connect.
    DetachWindowListeners();
    mEditorWindow->Destroy();
    DeleteEditorWindow();
  }
  // Still needs the mapping lists and the invoker, so both are cleared after it.
  DetachFromPlugin();
  mInvoker = nullptr;

  mPluginProperty = nullptr;
  mSampleRate = mMaxBlockSize = nullptr;
  mName = mCustomName = mVSTPath = mMessage = nullptr;
  mError = mBypass = mShowEditorParam = mHPosition = mVPosition = mLoaded = mTrackUndo = nullptr;
  mMappingProperty = mRoutingProperty = nullptr;
  mConnectedInputs = mConnectedOutputs = mInputBusses = mOutputBusses = mAlive = nullptr;
  mWidget = nullptr;
  mMappingParams.clear();
  mMappingNames.clear();
  mMappingEnabled.clear();
  mMappingDefaultNames.clear();
}

// ---- Helpers ----

IAudioPluginPropertyValue const* CLoadAudioPluginAction::GetSlotValue() const
{
  // Null stands for two cases here: no property is connected, or it holds a value that is not a
  // plug-in value.
  if (mPluginProperty == nullptr)
    return nullptr;
  return dynamic_cast<IAudioPluginPropertyValue const*>(&mPluginProperty->GetValue());
}

CParamsMappingTable const* CLoadAudioPluginAction::GetMappingTable() const
{
  if (mMappingProperty == nullptr)
    return nullptr;
  return dynamic_cast<CParamsMappingTable const*>(&mMappingProperty->GetValue());
}

// Writes a value as one complete gesture. A null object is ignored, so optional objects can be
// passed without a test.
void CLoadAudioPluginAction::SetGesture(ICaptureParam* param, double value)
{
  if (param == nullptr)
    return;
  param->BeginCapture();
  param->SetValue(value);
  param->EndCapture();
}

void CLoadAudioPluginAction::SetGesture(ICaptureString* text, char const* value)
{
  if (text == nullptr)
    return;
  text->BeginCapture();
  text->SetValue(value);
  text->EndCapture();
}

void* CLoadAudioPluginAction::GetParentWindow() const
{
  return mWidget != nullptr ? mWidget->GetNativeWindow() : nullptr;
}

// A missing parameter counts as not alive here, whereas ApplyStoredPosition goes ahead without
// one.
bool CLoadAudioPluginAction::IsAlive() const { return mAlive != nullptr && mAlive->GetValue() != 0.0; }

// Expects a window, like its counterpart below; the callers have tested for it or just created it.
void CLoadAudioPluginAction::AttachWindowListeners()
{
  mEditorWindow->GetClosedEvent().AddListener(&mWindowClosedCommand);
  mEditorWindow->GetMovedEvent().AddListener(&mWindowMovedCommand);
}

void CLoadAudioPluginAction::DetachWindowListeners()
{
  mEditorWindow->GetClosedEvent().RemoveAllListenersOf(&mWindowClosedCommand);
  mEditorWindow->GetMovedEvent().RemoveAllListenersOf(&mWindowMovedCommand);
}

// Closes the window but keeps the object and its listeners, so that OpenEditorWindow can use it
// again. DeleteEditorWindow gives up the object too and is called after the listeners have been
// detached.
void CLoadAudioPluginAction::DestroyEditorWindow()
{
  if (mEditorWindow != nullptr)
    mEditorWindow->Destroy();
}

void CLoadAudioPluginAction::DeleteEditorWindow()
{
  delete mEditorWindow;
  mEditorWindow = nullptr;
}

// ---- Slot state and editor window ----

void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParam)
{
  if (mPlugin != nullptr)
  {
    // Without a widget there is no parent to open over, so even a request to show ends in closing.
    if (show && mWidget != nullptr)
      OpenEditorWindow(GetParentWindow());
    else
      DestroyEditorWindow();
  }
  if (updateParam && mShowEditorParam != nullptr)
  {
    // While the guard is down OnShowEditorChanged ignores the write, which would otherwise open or
    // close the window a second time.
    mShowEditorGuard = false;
    // The parameter becomes 1 just when a plug-in is loaded, whatever was asked for.
    SetGesture(mShowEditorParam, show && mPlugin != nullptr ? 1.0 : 0.0);
    mShowEditorGuard = true;
  }
}

// Puts the loaded plug-in's editor into the slot's window, creating the window on first use. The
// window is hidden during the exchange and shown at the end, once content, position and title are
// right.
void CLoadAudioPluginAction::OpenEditorWindow(void* parent)
{
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  if (plugin == nullptr)
    return;
  if (mEditorWindow == nullptr)
  {
    mEditorWindow = CreateEditorWindow();
    if (mEditorWindow == nullptr)
      return;
    AttachWindowListeners();
    mEditorWindow->SetTitlePrefix(mDisplayPrefix.c_str());
  }
  mEditorWindow->SetVisible(false);
  // Placing a new editor can move or resize the window. With the listener off, such a move is not
  // stored as the user's position.
  mEditorWindow->GetMovedEvent().RemoveAllListenersOf(&mWindowMovedCommand);
  mEditorWindow->SetEditor(GetEditorFor(*plugin), &plugin->GetProductInfo(), parent);
  mEditorWindow->GetMovedEvent().AddListener(&mWindowMovedCommand);
  ApplyStoredPosition();
  // With display prefix "Ch 1: " and custom name "Lead" the title starts with "Ch 1: Lead / ".
  if (mCustomName != nullptr && mCustomName->GetValue() != nullptr && *mCustomName->GetValue() != '\0')
    mEditorWindow->SetTitlePrefix((mDisplayPrefix + mCustomName->GetValue() + " / ").c_str());
  // If the model is not alive yet the window stays hidden, and OnAliveChanged shows it later.
  mEditorWindow->SetVisible(IsAlive());
}

Plugin::IPluginEditor* CLoadAudioPluginAction::GetGenericEditor() const { return mGenericEditor; }

// The plug-in's own editor comes first. Otherwise one generic editor is built and kept until the
// plug-in is detached; without a skin path the result is null.
Plugin::IPluginEditor* CLoadAudioPluginAction::GetEditorFor(Plugin::IAudioPlugin& plugin)
{
  if (Plugin::IPluginEditor* const own = plugin.GetEditor())
    return own;
  if (mGenericEditor == nullptr && !mGenericEditorSkinPath.empty())
  {
    // A skin editor whose model describes the hosted plug-in.
    mGenericConnections = new Plugin::CGUIConnections();
    // These are plain pointers into the plug-in, so the generic editor has to be deleted before
    // the plug-in is released; DetachFromPlugin keeps that order.
    mGenericConnections->productInfo = &plugin.GetProductInfo();
    mGenericConnections->processInfo = &plugin.GetProcessor().GetIOInfo();
    mGenericConnections->inputParams = &plugin.GetProcessor().GetParams();
    mGenericGUI = new Plugin::CAudioPluginSkinGUI();
    mGenericGUI->SetPollSourceValues(true);
    mGenericGUI->SetConnections(mGenericConnections);
    mGenericGUI->SetSkinFile(mGenericEditorSkinPath.c_str());
    mGenericEditor = new Plugin::CPluginEditor(mGenericGUI);
  }
  return mGenericEditor;
}

// Frees in the reverse order of creation, as the editor refers to the GUI and the GUI to the
// connections. Does no harm when no generic editor was built.
void CLoadAudioPluginAction::DeleteGenericEditor()
{
  delete mGenericEditor;
  mGenericEditor = nullptr;
  if (mGenericGUI != nullptr)
    mGenericGUI->SetConnections(nullptr);
  delete mGenericGUI;
  mGenericGUI = nullptr;
  delete mGenericConnections;
  mGenericConnections = nullptr;
}

// Publishes the name and the title prefix. A custom name replaces the product name: product
// "Delay" with custom name "Echo" is published as "Echo". Without a loaded plug-in, a plug-in
// value in the slot reads as missing and any other value as no plug-in.
void CLoadAudioPluginAction::UpdatePluginName()
{
  if (mName == nullptr)
    return;
  if (Plugin::IAudioPlugin* const plugin = GetLoadedPlugin())
  {
    std::string name = plugin->GetProductInfo().GetName() != nullptr ? plugin->GetProductInfo().GetName() : "";
    std::string prefix = mDisplayPrefix;
    if (mCustomName != nullptr && mCustomName->GetValue() != nullptr && *mCustomName->GetValue() != '\0')
    {
      name = mCustomName->GetValue();
      prefix += name + " / ";
    }
    if (mEditorWindow != nullptr)
      mEditorWindow->SetTitlePrefix(prefix.c_str());
    mName->SetValue(name.c_str());
  }
  else if (mPluginProperty != nullptr)
    mName->SetValue(GetSlotValue() != nullptr ? "Plug-In Missing!" : "No Plug-in");
}

// Brings everything in line with the slot's value: lets go of the old plug-in, takes the new one,
// updates the status objects and finally the window. Connect also calls it for the initial state.
void CLoadAudioPluginAction::OnSlotChanged()
{
  // Read before anything else, because clearing the slot below sets the parameter to 0. Without
  // the parameter, the window itself tells.
  bool const wasShown = mShowEditorParam != nullptr ? mShowEditorParam->GetValue() != 0.0
                                                    : mEditorWindow != nullptr && mEditorWindow->IsVisible();
  IAudioPluginPropertyValue const* const value = GetSlotValue();
  CPluginHolder* const holder = value != nullptr ? value->GetPlugin() : nullptr;
  // A new value can share the plug-in of the old one, for example a copy with another channel map.
  // Listeners, mappings and window then remain valid.
  if (holder != nullptr && holder == mPlugin)
    return;
  // A holder without a plug-in is treated like no holder.
  bool const newLoaded = holder != nullptr && holder->GetValue() != nullptr;

  if (mPlugin != nullptr)
  {
    if (mEditorWindow != nullptr && !newLoaded)
    {
      DetachWindowListeners();
      mEditorWindow->Destroy();
      DeleteEditorWindow();
      // The cleared slot forgets its window in one undo step.
      mServices.BeginChange();
      // With this marker in place, the next editor opened in the slot is centred.
      SetGesture(mHPosition, kNoPosition);
      SetGesture(mVPosition, kNoPosition);
      mShowEditorGuard = false;
      SetGesture(mShowEditorParam, 0.0);
      mShowEditorGuard = true;
      mServices.EndChange();
    }
    else if (mEditorWindow != nullptr)
      mEditorWindow->SetEditor(nullptr, nullptr, nullptr);
    // Comes after the window has let go of the old editor, because giving up the reference here
    // may delete the plug-in along with it.
    DetachFromPlugin();
  }

  if (newLoaded)
  {
    // This reference keeps the plug-in alive even after the slot has moved on to another value,
    // until DetachFromPlugin.
    holder->AddRef();
    mPlugin = holder;
  }

  if (mPlugin != nullptr)
  {
    AttachTracking();
    if (mError != nullptr)
      mError->SetValue(0.0);
    if (mBypass != nullptr)
      mBypass->SetValue(GetLoadedPlugin()->GetProcessor().GetBypass() ? 1.0 : 0.0);
    // DetachFromPlugin switches the mode off, so this applies when learning was requested while
    // the slot was empty.
    if (mLearnMode)
      StartLearning();
    // Follows StartLearning because it also decides which learners stay armed.
    RebuildMappedParameters();
  }
  else
  {
    // A plug-in value without a plug-in is an error, such as a plug-in that could not be loaded;
    // an empty slot is not.
    if (mError != nullptr)
      mError->SetValue(value != nullptr ? 1.0 : 0.0);
    if (mBypass != nullptr)
      mBypass->SetValue(0.0);
  }
  UpdatePluginName();
  if (mLoaded != nullptr)
    mLoaded->SetValue(mPlugin != nullptr ? 1.0 : 0.0);

  if (mPlugin != nullptr)
  {
    // Left for the end, so the editor opens on a plug-in whose tracking, name and mappings are in
    // place.
    if (wasShown && mWidget != nullptr)
      OpenEditorWindow(GetParentWindow());
    else
      DestroyEditorWindow();
  }
}

void CLoadAudioPluginAction::OnAliveChanged()
{
  // Catches up on what OpenEditorWindow and ApplyStoredPosition put off while the model was not
  // alive. A change to not alive does nothing here.
  if (mEditorWindow != nullptr && IsAlive())
  {
    ApplyStoredPosition();
    mEditorWindow->SetVisible(true);
  }
}

void CLoadAudioPluginAction::OnTrackUndoChanged()
{
  // The flag is a copy under the lock, so OnHostedEndCapture can read it from another thread
  // without touching the model parameter.
  Core::CAutoLock lock(mTrackLock);
  mTrackUndoFlag = mTrackUndo->GetValue() != 0.0;
}

void CLoadAudioPluginAction::OnBypassChanged()
{
  if (Plugin::IAudioPlugin* const plugin = GetLoadedPlugin())
    plugin->GetProcessor().SetBypass(mBypass->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnShowEditorChanged()
{
  // The guard is down while this class writes the parameter itself.
  if (!mShowEditorGuard || mPlugin == nullptr)
    return;
  if (mShowEditorParam->GetValue() != 0.0 && mWidget != nullptr)
    OpenEditorWindow(GetParentWindow());
  else
    DestroyEditorWindow();
}

// The window has already closed, so this just records the fact; the guard keeps the write from
// closing it again.
void CLoadAudioPluginAction::OnWindowClosed()
{
  if (mShowEditorParam == nullptr)
    return;
  mServices.BeginChange();
  mShowEditorGuard = false;
  SetGesture(mShowEditorParam, 0.0);
  mShowEditorGuard = true;
  mServices.EndChange();
}

void CLoadAudioPluginAction::OnWindowMoved()
{
  if (mEditorWindow == nullptr)
    return;
  int x = 0;
  int y = 0;
  mEditorWindow->GetPosition(x, y);
  ICaptureParam* const horizontal = mHPosition;
  ICaptureParam* const vertical = mVPosition;
  // While both are null, ApplyStoredPosition takes the window's own position as its target and
  // returns. Otherwise, after a move from (100, 50) to (300, 80), storing 300 first could pull the
  // window back to the old height of 50.
  mHPosition = mVPosition = nullptr;
  SetGesture(horizontal, x);
  SetGesture(vertical, y);
  mHPosition = horizontal;
  mVPosition = vertical;
}

void CLoadAudioPluginAction::OnWidgetMovedToWindow()
{
  void* const parent = GetParentWindow();
  // A widget that has just left its window gives no parent; the editor then keeps its present
  // owner until the widget arrives somewhere.
  if (mEditorWindow == nullptr || !mEditorWindow->IsVisible() || parent == nullptr)
    return;
  mEditorWindow->SetParent(parent);
  mEditorWindow->BringToFront();
}

// Moves the window to the stored place. A coordinate without a parameter keeps its current value,
// and fractions are cut off.
void CLoadAudioPluginAction::ApplyStoredPosition()
{
  if (mEditorWindow == nullptr || (mAlive != nullptr && mAlive->GetValue() == 0.0))
    return;
  int x = 0;
  int y = 0;
  mEditorWindow->GetPosition(x, y);
  int targetX = x;
  int targetY = y;
  if (mHPosition != nullptr)
    targetX = static_cast<int>(mHPosition->GetValue());
  if (mVPosition != nullptr)
    targetY = static_cast<int>(mVPosition->GetValue());
  // The window layer's position hook returns the position unchanged on this platform.
  if (targetX == x && targetY == y)
    return;
  // Off during the move, so a move made here is not stored. A centred window therefore leaves the
  // marker in the parameters.
  mEditorWindow->GetMovedEvent().RemoveAllListenersOf(&mWindowMovedCommand);
  // One coordinate with the marker is enough to centre the window in both directions.
  if (targetX == kNoPosition || targetY == kNoPosition)
    mEditorWindow->Center();
  else
    mEditorWindow->SetPosition(targetX, targetY);
  mEditorWindow->GetMovedEvent().AddListener(&mWindowMovedCommand);
}

// ---- Edit tracking ----

void CLoadAudioPluginAction::AttachTracking()
{
  // Needs a loaded plug-in. The same three commands serve every parameter, so the handlers learn
  // that something changed but not which parameter it was.
  Containers::IVector<CHostedParam>& params = GetLoadedPlugin()->GetProcessor().GetParams();
  for (int i = 0; i < params.GetCount(); ++i)
  {
    CHostedParam& param = params.GetItem(i);
    param.GetBeginCaptureEvent().AddListener(&mHostedBeginCommand);
    param.GetValueChangedEvent().AddListener(&mHostedValueCommand);
    param.GetEndCaptureEvent().AddListener(&mHostedEndCommand);
  }
}

void CLoadAudioPluginAction::DetachTracking()
{
  // Disconnect also comes here with an empty slot.
  if (GetLoadedPlugin() == nullptr)
    return;
  Containers::IVector<CHostedParam>& params = GetLoadedPlugin()->GetProcessor().GetParams();
  for (int i = 0; i < params.GetCount(); ++i)
  {
    CHostedParam& param = params.GetItem(i);
    param.GetBeginCaptureEvent().RemoveAllListenersOf(&mHostedBeginCommand);
    param.GetValueChangedEvent().RemoveAllListenersOf(&mHostedValueCommand);
    param.GetEndCaptureEvent().RemoveAllListenersOf(&mHostedEndCommand);
  }
}

void CLoadAudioPluginAction::OnHostedBeginCapture()
{
  Core::CAutoLock lock(mTrackLock);
  // A count and not a flag, since gestures can overlap: two knobs held at once give 2.
  ++mCaptureDepth;
}

void CLoadAudioPluginAction::OnHostedValueChanged()
{
  {
    Core::CAutoLock lock(mTrackLock);
    // The first change sets the mark and is announced; further ones return here until RecordChange
    // clears it. A long knob movement thus sends one notification instead of hundreds.
    if (mChangePending)
      return;
    mChangePending = true;
  }
  RunOnUserInterface(kNotifyCall);
}

void CLoadAudioPluginAction::OnHostedEndCapture()
{
  bool record = false;
  {
    Core::CAutoLock lock(mTrackLock);
    // An end can arrive without its begin when the gesture started before the listeners were
    // attached; the count must not drop below zero.
    if (mCaptureDepth > 0)
      --mCaptureDepth;
    // Records when the last of several overlapping gestures ends: 2 to 1 does nothing, 1 to 0
    // records.
    record = mCaptureDepth == 0 && mTrackUndoFlag;
  }
  // Outside the lock, because RecordChange takes it itself.
  if (record)
    RunOnUserInterface(kRecordCall);
}

// Runs the call at once on the invoker's thread and posts it from another one. Without an invoker
// it runs on the calling thread.
void CLoadAudioPluginAction::RunOnUserInterface(ETrackCall call)
{
  System::IThreadInvoker* const invoker = mInvoker;
  if (invoker == nullptr || invoker->IsInvokerThread())
    RunTrackCall(call);
  else
    invoker->Post(new CTrackCommand(mToken, call), 1);
}

void CLoadAudioPluginAction::RunTrackCall(ETrackCall call)
{
  if (call == kNotifyCall)
    mServices.NotifyStateChanged();
  else
    RecordChange();
}

void CLoadAudioPluginAction::RecordChange()
{
  bool pending = false;
  {
    Core::CAutoLock lock(mTrackLock);
    // Tested again, as the flag may have changed between posting and running.
    if (!mTrackUndoFlag)
      return;
    // A gesture that began before this recording ran keeps the mark for its own end.
    if (mCaptureDepth > 0)
      return;
    // Read and cleared under one lock, so a change that comes in afterwards sets the mark anew and
    // is not lost.
    pending = mChangePending;
    mChangePending = false;
  }
  // A gesture that changed no value makes no undo step.
  if (!pending)
    return;
  mServices.BeginChange();
  mServices.NotifyStateChanged();
  mServices.EndChange();
}

// ---- Mapping ----

bool CLoadAudioPluginAction::SetParamMapping(int paramIndex)
{
  // Works on a copy of the table, so a failed assignment leaves the property as it was. The
  // capture is closed on both outcomes.
  if (mMappingProperty == nullptr)
    return false;
  CParamsMappingTable const* const current = GetMappingTable();
  CParamsMappingTable copy = current != nullptr ? *current : CParamsMappingTable();
  mMappingProperty->BeginCapture();
  bool const ok = AssignParam(copy, paramIndex);
  if (ok)
    mMappingProperty->SetValue(copy);
  mMappingProperty->EndCapture();
  return ok;
}

// Toggles one parameter of this slot in the table. For slot 2 and the entries {2,5}, {1,3}, free:
// parameter 5 resets the first entry, parameter 7 goes into the third, and -1 frees the entries of
// slot 2. False means no slot number or no free control.
bool CLoadAudioPluginAction::AssignParam(CParamsMappingTable& table, int paramIndex)
{
  // A slot without a number takes no part in mapping.
  if (mSlotIndex < 0)
    return false;
  // Entries are reset and not removed, because their position is the number of the control and the
  // later ones must not move.
  if (paramIndex == -1)
  {
    for (int j = 0; j < table.GetSize(); ++j)
      if (table[j].pluginPropIndex == mSlotIndex)
        table[j].Reset();
    return true;
  }
  bool removed = false;
  int candidate = -1;
  // The scan goes on after a free entry is found, since the parameter may be mapped further down,
  // and then it has to be released instead.
  for (int j = 0; j < table.GetSize(); ++j)
  {
    CParamsMappingTable::PluginParamIndex& entry = table[j];
    if (entry.pluginPropIndex == mSlotIndex)
    {
      if (entry.paramIndex == paramIndex)
      {
        entry.Reset();
        removed = true;
      }
    }
    else if (candidate < 0 && !entry.IsAssigned())
      candidate = j;
  }
  if (removed)
    return true;
  int const controls = static_cast<int>(mMappingParamIds.size());
  if (candidate < 0)
  {
    // The table may grow up to the number of controls. With 8 controls and 3 used entries the new
    // one gets index 3; with 8 used entries the call fails.
    if (table.GetSize() >= controls)
      return false;
    candidate = table.GetSize();
    table.SetSize(candidate + 1);
  }
  table[candidate] = CParamsMappingTable::PluginParamIndex(mSlotIndex, paramIndex);

  // The control can be null, when its lookup failed or the table is longer than the control list.
  ICaptureParam* const control =
      candidate < static_cast<int>(mMappingParams.size()) ? mMappingParams[static_cast<std::size_t>(candidate)] : nullptr;
  Plugin::IAudioPlugin* plugin = nullptr;
  if (IAudioPluginPropertyValue const* const value = GetSlotValue())
    if (CPluginHolder* const holder = value->GetPlugin())
      plugin = holder->GetValue();
  // Without a loaded plug-in or with an index it lacks, the entry is still stored and the call
  // succeeds; just the value and message are skipped.
  if (control != nullptr && plugin != nullptr && paramIndex >= 0 &&
      paramIndex < plugin->GetProcessor().GetParams().GetCount())
  {
    CHostedParam& param = plugin->GetProcessor().GetParams().GetItem(paramIndex);
    // The control takes over the parameter's present position, so mapping does not make the
    // plug-in's value jump.
    SetGesture(control, MapPosition(param.GetInfo(), param.GetValue(), control->GetInfo()));
    if (mMessage != nullptr)
    {
      char const* const paramName = param.GetInfo().GetName();
      char const* const controlName = control->GetInfo().GetName();
      std::string const text = std::string(paramName != nullptr ? paramName : "") + " mapped to " +
                               (controlName != nullptr ? controlName : "");
      SetGesture(mMessage, text.c_str());
    }
  }
  return true;
}

// ---- Learning and mapped parameters ----

void CLoadAudioPluginAction::SetLearnMode(bool learn)
{
  // Remembered even if learning cannot begin yet; OnSlotChanged starts it when a plug-in arrives.
  mLearnMode = learn;
  if (learn)
    StartLearning();
  else
    StopLearning();
}

void CLoadAudioPluginAction::StartLearning()
{
  // Learners already present mean that learning is running, and a second set would handle each
  // touch twice.
  if (!mLearners.empty() || mPluginProperty == nullptr || mMappingProperty == nullptr || mSlotIndex < 0)
    return;
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  if (plugin == nullptr)
    return;
  CParamsMappingTable const* const table = GetMappingTable();
  Containers::IVector<CHostedParam>& params = plugin->GetProcessor().GetParams();
  for (int i = 0; i < params.GetCount(); ++i)
  {
    bool mapped = false;
    // A parameter that this slot has already mapped starts disarmed, as touching it would release
    // the mapping.
    for (int j = 0; table != nullptr && j < table->GetSize() && !mapped; ++j)
      mapped = (*table)[j].pluginPropIndex == mSlotIndex && (*table)[j].paramIndex == i;
    // One learner for each parameter in order, so mLearners[i] belongs to parameter i;
    // RebuildMappedParameters relies on that.
    mLearners.push_back(new CParamLearner(*this, i, params.GetItem(i), !mapped));
  }
}

void CLoadAudioPluginAction::StopLearning()
{
  for (CParamLearner* learner : mLearners)
  {
    // Cut off at once but deleted through DeleteListener, so queued events are harmless in
    // between.
    learner->Disconnect();
    DeleteListener(learner);
  }
  mLearners.clear();
}

void CLoadAudioPluginAction::DeleteListener(CParameterListener* listener)
{
  // Posting puts the delete behind the events already queued and lets a handler of this listener
  // that led here finish first.
  if (mInvoker != nullptr)
    mInvoker->Post(new CDeleteListenerCommand(listener), 1);  // a refused command is deleted at once
  else
    delete listener;
}

// Marks a control as free: default name and enabled 0. The two lists may be shorter than the
// control list, so each is tested on its own.
void CLoadAudioPluginAction::SetDefaultMappingName(int index)
{
  std::size_t const j = static_cast<std::size_t>(index);
  if (j < mMappingNames.size())
    SetGesture(mMappingNames[j], mMappingDefaultNames[j].c_str());
  if (j < mMappingEnabled.size())
    SetGesture(mMappingEnabled[j], 0.0);
}

void CLoadAudioPluginAction::ClearMappedParameters()
{
  // Armed without exception; RebuildMappedParameters then disarms those that have a control.
  for (CParamLearner* learner : mLearners)
    learner->SetArmed(true);
  for (CMappedParameter* mapped : mMappedParameters)
  {
    // Ends a gesture still open on the control, which the destructor alone would not do.
    mapped->Disconnect();
    DeleteListener(mapped);
  }
  mMappedParameters.clear();
  CParamsMappingTable const* const table = GetMappingTable();
  for (std::size_t j = 0; j < mMappingParams.size(); ++j)
  {
    int const index = static_cast<int>(j);
    // Resets just the controls without any assignment. An entry of another slot keeps its name.
    // With 3 assigned entries and 8 controls, controls 3 to 7 are reset.
    if (table == nullptr || index >= table->GetSize() || !(*table)[index].IsAssigned())
      SetDefaultMappingName(index);
  }
}

// Starts from nothing each time instead of comparing tables: the listeners are dropped and one is
// made for each usable entry of this slot.
void CLoadAudioPluginAction::RebuildMappedParameters()
{
  ClearMappedParameters();
  Plugin::IAudioPlugin* const plugin = GetLoadedPlugin();
  CParamsMappingTable const* const table = GetMappingTable();
  if (mPluginProperty == nullptr || mMappingProperty == nullptr || mSlotIndex < 0 || plugin == nullptr ||
      table == nullptr)
    return;
  Containers::IVector<CHostedParam>& params = plugin->GetProcessor().GetParams();
  for (int j = 0; j < table->GetSize(); ++j)
  {
    CParamsMappingTable::PluginParamIndex const entry = (*table)[j];
    std::size_t const control = static_cast<std::size_t>(j);
    // A stored table can name a parameter that the present plug-in does not have, or a control
    // that was not found; such entries are skipped but stay in the table.
    if (entry.pluginPropIndex != mSlotIndex || entry.paramIndex < 0 || entry.paramIndex >= params.GetCount() ||
        control >= mMappingParams.size() || mMappingParams[control] == nullptr)
      continue;
    CHostedParam& param = params.GetItem(entry.paramIndex);
    CMappedParameter* const mapped = new CMappedParameter(param, *mMappingParams[control], mInvoker);
    mMappedParameters.push_back(mapped);
    // The parameter's begin event came before this listener existed, so it is made up for here;
    // otherwise the rest of the gesture would reach the control without a capture.
    if (param.IsCaptured())
      mapped->OnBeginCapture();
    // Touching a mapped parameter would release it again.
    if (static_cast<std::size_t>(entry.paramIndex) < mLearners.size())
      mLearners[static_cast<std::size_t>(entry.paramIndex)]->SetArmed(false);
    if (control < mMappingNames.size())
      SetGesture(mMappingNames[control], param.GetInfo().GetName());
    if (control < mMappingEnabled.size())
      SetGesture(mMappingEnabled[control], 1.0);
  }
}

// Drops whatever points into the plug-in before the reference that keeps it alive. Also works with
// an empty slot.
void CLoadAudioPluginAction::DetachFromPlugin()
{
  mLearnMode = false;
  StopLearning();
  ClearMappedParameters();
  DeleteGenericEditor();
  DetachTracking();
  if (mPlugin != nullptr)
  {
    CPluginHolder* const holder = mPlugin;
    // Cleared before the release, so code reached from a deletion sees no plug-in.
    mPlugin = nullptr;
    holder->Release();
  }
  // Reset once the listeners are gone, so a gesture cut off by the change cannot keep the next
  // plug-in's edits from being recorded.
  Core::CAutoLock lock(mTrackLock);
  mCaptureDepth = 0;
  mChangePending = false;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
