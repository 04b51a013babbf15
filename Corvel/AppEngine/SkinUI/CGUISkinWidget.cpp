/*
 * Hosts a skin in a native widget. LoadSkinFile creates the native view, whose OnCreate publishes
 * the widget's own objects, builds the skin, shows the load's problems and only then attaches the
 * model listeners and starts the timers. Unload reverses this, and OnDestroy first saves the
 * model's state so that a later creation can start from it. Changes made during a user gesture are
 * gathered into one modified event and one history step. Problems reported after the load may come
 * from other threads, so they are queued under a lock and shown later on the GUI thread.
 */
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"

#include <algorithm>
#include <cstring>

#include "Corvel/AppEngine/LoadReport.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/GUI/CResourcesManager.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Corvel/Runtime/TTypeIdentity.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {

namespace GUISkinWidgetPrivate {

// The member identifiers of the two objects the widget publishes to its skin.
char const* const kRefreshTimeMemberId = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
char const* const kWidgetMemberId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

// The object owns the small TInterfaceMember made here, but the member it points at stays with the
// caller and must outlive the object.
template <class T>
void AddBorrowedMember(Runtime::CDynamicObject& object, T* member, char const* id)
{
  object.AddMember(new Core::TOwnership<Runtime::IDynamicObject>(new TInterfaceMember<T>(member),
                                                                 Core::TOwnership<Runtime::IDynamicObject>::kOwned),
                   id);
}

// Reads the "state" item into a copy of the current state and records whether the item was there.
class CStateReader : public Serialization::IDeSerialize
{
public:
  explicit CStateReader(CModelState const& current) : mRead(current) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    mFound = true;
    return mRead.DeSerialize(stream);
  }

  CModelState mRead;
  // Set as soon as the stream calls the reader. When ReadObject returns false, true here means
  // that the item was there but refused, and false means that it was missing.
  bool mFound = false;
};

} // namespace GUISkinWidgetPrivate
using namespace GUISkinWidgetPrivate;

void CSkinWidgetMouseTarget::OnLeftClick(GUI::IMouseEvent const& event)
{
  // Control with a left click is the Mac's form of a right click; a plain left click does nothing
  // here.
  if (event.IsModifierKeyDown(GUI::IMouseEvent::kControlKey))
    OnRightClick(event);
}

void CSkinWidgetMouseTarget::OnRightClick(GUI::IMouseEvent const&)
{
  // An action set for this widget wins over the default one; with neither, the click has no
  // effect.
  DataModel::Objects::IConstAction* const action =
      mRightClickAction != nullptr ? mRightClickAction : mDefaultRightClickAction;
  if (action != nullptr)
    action->Execute();
}

// Wraps an event's Notify as a command, so that a model change can be announced from the invoker
// and not from inside the model's own call.
class CGUISkinWidget::CNotifyModelChanged : public Core::ICommand
{
public:
  explicit CNotifyModelChanged(Core::CEventProvider& event) : mEvent(&event) {}
  void Execute() override { mEvent->Notify(); }

private:
  Core::CEventProvider* mEvent;
};

CGUISkinWidget::CGUISkinWidget(ISkinElementTable* elements)
    : GUI::CWidgetEventsTarget(*GUI::CCustomWidget::GetEventsTarget()),
      GUI::CMouseTarget(GUI::CCustomWidget::GetMouseTarget()),
      mRunReportLog(*this),
      mPartReportLog(*this),
      mLoading(false),
      mBackground(nullptr),
      mDeferredRefreshCommand(this, &CGUISkinWidget::OnModelValueChanged),
      mPendingChangeCommand(this, &CGUISkinWidget::OnPersistentValueChanged),
      mEditBeginCommand(this, &CGUISkinWidget::OnEditBegin),
      mEditEndCommand(this, &CGUISkinWidget::OnEditEnd),
      mMovedToWindowCommand(this, &CGUISkinWidget::ApplyWindowOpacity),
      mShowRunReportsCommand(this, &CGUISkinWidget::ShowRunReports),
      mModified(false),
      mLoaded(false),
      mThreadedTimer(GUI::CCustomWidget::GetThreadInvoker(), false),
      mTimerSerializer(GUI::CCustomWidget::GetTimerProvider()),
      mInvokerSerializer(GUI::CCustomWidget::GetThreadInvoker(), &mTimerSerializer, kDefaultRefreshMs),
      mRightClickTarget(GUI::CCustomWidget::GetMouseTarget()),
      mSkinData(&mTimerSerializer, &mInvokerSerializer, &mLog),
      mParser(&mLog),
      mFactory(&mLog, &mParser, this, &GUI::CResourcesManager::GetInstance(), elements),
      mWindowOpacity(1.0),
      mHistoryManager(nullptr)
{
  mFactory.GetHandler().GetModelFactory().SetBoxOwner(this);
  // The gesture listeners stay for the widget's whole life, across loads; those on the model's
  // state come and go with each load.
  mSkinData.GetBeginCaptureEvent().AddListenerForward(&mEditBeginCommand);
  mSkinData.GetEndCaptureEvent().AddListenerForward(&mEditEndCommand);
  GetMovedToWindowEvent().AddListener(&mMovedToWindowCommand);
  mSkinData.GetSkinModel().SetRunReportLog(&mRunReportLog);
  mSkinData.GetSkinModel().GetAccount()->SetPartReportLog(&mPartReportLog);
}

CGUISkinWidget::~CGUISkinWidget()
{
  // The account is handed round by shared pointer and may outlive this widget, so it must let go
  // of a log that is a member here.
  mSkinData.GetSkinModel().GetAccount()->SetPartReportLog(nullptr);
  mSkinData.GetBeginCaptureEvent().RemoveAllListenersOf(&mEditBeginCommand);
  mSkinData.GetEndCaptureEvent().RemoveAllListenersOf(&mEditEndCommand);
  GetMovedToWindowEvent().RemoveAllListenersOf(&mMovedToWindowCommand);
  Unload();
  delete mBackground;
  mBackground = nullptr;
  GUI::CResourcesManager::GetInstance().Purge(false);
  // The serializer does not leave its base provider by itself.
  mTimerSerializer.Enable(false);
  // The view must not reach this object's handlers while the bases go.
  if (IsCreated())
    Destroy();
}

bool CGUISkinWidget::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Saving refreshes mModelState, hence the cast. Without a native view the last captured state is
  // written, for instance the one OnDestroy kept.
  CGUISkinWidget& self = const_cast<CGUISkinWidget&>(*this);
  if (self.IsCreated())
    self.CaptureState();
  stream.WriteInt("version", kStateVersion);
  stream.WriteObject("state", mModelState);
  return true;
}

bool CGUISkinWidget::ReadState(Serialization::IReadDataStream const& stream, CModelState& state)
{
  bool const incremental = stream.IsIncremental();
  // An incremental stream carries only part of the state, so it is read on top of the live model's
  // values and not of an older capture.
  if (incremental && IsCreated())
    mSkinData.GetSkinModel().SaveState(state);
  // Read into a copy: a stored state that is refused leaves the current one as it was; only a missing
  // item empties the state of a complete stream.
  CStateReader reader(state);
  if (stream.ReadObject("state", reader))
    state = reader.mRead;
  else if (reader.mFound)
    return false;
  else if (!incremental)
    state.Clear();
  return true;
}

bool CGUISkinWidget::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // A refused state is not applied, yet the stream's reading goes on as a success.
  if (ReadState(stream, mModelState))
    ApplyState(mModelState, stream.IsIncremental());
  return true;
}

bool CGUISkinWidget::LoadState(Serialization::IReadDataStream const& stream, CModelState& state)
{
  // Fills only the caller's state and leaves the model alone; RestoreModelState is the call that
  // applies one.
  ReadState(stream, state);
  return true;
}

void CGUISkinWidget::RestoreModelState(CModelState const& state, bool incremental)
{
  ApplyState(state, incremental);
}

void CGUISkinWidget::ApplyState(CModelState const& state, bool incremental)
{
  Core::IEventProvider& persistent = mSkinData.GetModel().GetMarkedStateChangedEvent();
  // The listener is off while the state loads, so that restored values do not count as the user's
  // edits. It goes back only if the skin is loaded, as OnCreate attaches it otherwise.
  bool const attached = mLoaded;
  persistent.RemoveAllListenersOf(&mPendingChangeCommand);
  mSkinData.GetModel().LoadState(state, incremental);
  if (attached)
    persistent.AddListener(&mPendingChangeCommand);
}

void CGUISkinWidget::CaptureState()
{
  // OnCreate passes mModelState to the factory, so a view that is destroyed and created again
  // resumes from this capture.
  mSkinData.GetModel().SaveState(mModelState);
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
  if (priority == mSkinData.GetInheritedSetting())
    return;
  mSkinData.SetInheritedSetting(priority);
  // Priorities 1 and 2 take their ticks from the threaded timer, and other values from the GUI's
  // provider. OnCreate starts the threaded timer when the setting is not 0.
  if (priority == 1 || priority == 2)
    mTimerSerializer.SetTimerProvider(&mThreadedTimer);
  else
    mTimerSerializer.SetTimerProvider(GUI::CCustomWidget::GetTimerProvider());
}

void CGUISkinWidget::SetBackground(Graphics::I2DGraphics* drawer)
{
  // The widget owns its background: the old drawer is deleted here and the last one in the
  // destructor. Null leaves the widget without one.
  delete mBackground;
  mBackground = drawer;
  if (mBackground != nullptr)
    mBackground->SetSize(GetSize());
}

void CGUISkinWidget::SetWindowOpacity(double opacity)
{
  double const previous = mWindowOpacity;
  // Stored before the window check, so a value set while there is no window is kept for later.
  mWindowOpacity = opacity;
  void* const window = GetNativeWindow();
  if (window == nullptr)
    return;
  // Maps the opacity onto a range that never reaches zero: 0 gives 35.5 / 255, about 0.14, and 0.5
  // gives 145.5 / 255, about 0.57. A window at opacity 0 thus stays faintly visible.
  float const alpha = static_cast<float>(opacity * 220.0 + 35.5) * 0.003921569f;
  GUI::SetWindowAlpha(window, alpha);
  // Applying the same value again sets the alpha but stays silent.
  if (previous < opacity || previous > opacity)
    mWindowOpacityChangedEvent.Notify();
}

double CGUISkinWidget::GetWindowOpacity()
{
  void* const window = GetNativeWindow();
  // An opaque window cannot show the stored value, so 1.0 is reported whatever was set.
  if (window != nullptr && GUI::IsWindowOpaque(window))
    return 1.0;
  return mWindowOpacity;
}

DataModel::Objects::IConstAction* CGUISkinWidget::GetRightClickAction()
{
  return mRightClickTarget.mRightClickAction != nullptr ? mRightClickTarget.mRightClickAction
                                                        : mRightClickTarget.mDefaultRightClickAction;
}

void CGUISkinWidget::PublishWidgetObjects()
{
  ISkinDynamicObjectsDictionary& objects = mSkinData.GetModel().GetObjects();
  Runtime::CDynamicObject* const refresh = new Runtime::CDynamicObject(2);
  AddBorrowedMember<Core::IRefreshTime>(*refresh, &mInvokerSerializer, kRefreshTimeMemberId);
  // Also under the framework's own identity of the interface, so that model lookups (a MODEL's
  // "<name>_refresh_time") find it.
  char const* const frameworkId = Runtime::TInterfaceIdentity<Core::IRefreshTime>::GetInterfaceID();
  // When both identifiers are the same text, the first entry already serves both lookups and a
  // second would be a duplicate.
  if (std::strcmp(frameworkId, kRefreshTimeMemberId) != 0)
    AddBorrowedMember<Core::IRefreshTime>(*refresh, &mInvokerSerializer, frameworkId);
  objects.AddObject("corvelUI.model_thread", refresh, 1);

  Runtime::CDynamicObject* const widget = new Runtime::CDynamicObject(1);
  AddBorrowedMember<GUI::IWidget>(*widget, this, kWidgetMemberId);
  objects.AddObject("corvelUI.widget", widget, 1);
}

void CGUISkinWidget::CRunReportLog::AddMessage(int type, char const* text, unsigned level)
{
  // During the load, on the GUI thread, messages go straight to the log that OnCreate shows at its
  // end. Others are queued, since mLog is left to the GUI thread.
  if (mWidget.mLoading && mWidget.mInvokerSerializer.IsInvokerThread())
  {
    mWidget.mLog.AddMessage(type, text, level);
    return;
  }
  {
    Core::CAutoLock lock(mLock);
    mQueued.emplace_back(type, text != nullptr ? text : "");
    // The batch keeps the highest action number among its reports: with 0, 4 and 0 it counts as
    // action 4, so a report from a timer does not hide that a user action was involved.
    mAction = std::max(mAction, mWidget.mSkinData.GetSkinModel().GetAccount()->GetUserAction(
                                    System::CurrentUserGestureNumber()));
  }
  // Posted after the lock's block has ended, so the queue is not held while the invoker works.
  mWidget.mInvokerSerializer.Post(&mWidget.mShowRunReportsCommand, 0);
}

void CGUISkinWidget::CPartReportLog::AddMessage(int type, char const* text, unsigned level)
{
  // Load problems of parts wait in a list of their own until OnCreate has judged the log for
  // errors; at other times they are treated like run reports.
  if (mWidget.mLoading && mWidget.mInvokerSerializer.IsInvokerThread())
  {
    mWidget.mLoadPartReports.emplace_back(type, text != nullptr ? text : "");
    return;
  }
  mWidget.mRunReportLog.AddMessage(type, text, level);
}

void CGUISkinWidget::CRunReportLog::Clear()
{
  Core::CAutoLock lock(mLock);
  mQueued.clear();
}

void CGUISkinWidget::CRunReportLog::RemoveMessages(int type)
{
  Core::CAutoLock lock(mLock);
  std::vector<std::pair<int, std::string>> kept;
  // Messages of the other types keep their order.
  for (auto& message : mQueued)
    if (message.first != type)
      kept.push_back(std::move(message));
  mQueued.swap(kept);
}

int CGUISkinWidget::CRunReportLog::GetMessagesCount() const
{
  Core::CAutoLock lock(mLock);
  return static_cast<int>(mQueued.size());
}

int CGUISkinWidget::CRunReportLog::GetMessagesCount(int type) const
{
  Core::CAutoLock lock(mLock);
  int count = 0;
  for (auto const& message : mQueued)
    count += message.first == type ? 1 : 0;
  return count;
}

std::vector<std::pair<int, std::string>> CGUISkinWidget::CRunReportLog::Take(unsigned& action)
{
  Core::CAutoLock lock(mLock);
  std::vector<std::pair<int, std::string>> taken;
  // Swapping empties the queue in one step under the lock. Reports that arrive afterwards form a
  // new batch, whose action number starts again from 0.
  taken.swap(mQueued);
  action = mAction;
  mAction = 0;
  return taken;
}

// On the GUI thread, from the invoker serializer: the queued reports go to the message log and are shown as
// the load's problems are, in one report.
void CGUISkinWidget::ShowRunReports()
{
  unsigned action = 0;
  std::vector<std::pair<int, std::string>> const reports = mRunReportLog.Take(action);
  // Each report posts this command, but the first run takes them all: after three quick reports
  // the second and third runs find an empty queue.
  if (reports.empty() || mLoading)
    return;
  // One box for the load and one per user action; never one per timer tick.
  if (mSkinData.GetSkinModel().GetAccount()->TakeBox(action))
  {
    // The log is filled just for this box and cleared after it, so the next report does not repeat
    // these lines.
    for (auto const& report : reports)
      mLog.AddMessage(report.first, report.second.c_str(), 0);
    ShowReport(mSkinFile);
    mLog.Clear();
    return;
  }
  // Without a box to spend, only the texts are kept, up to the limit; later ones are dropped until
  // TakeUnshownReports empties the list.
  for (auto const& report : reports)
    if (mUnshownReports.size() < kMaxUnshownReports)
      mUnshownReports.push_back(report.second);
}

std::vector<std::string> CGUISkinWidget::TakeUnshownReports()
{
  std::vector<std::string> taken;
  taken.swap(mUnshownReports);
  return taken;
}

bool CGUISkinWidget::ShowReport(char const* file)
{
  // With load reports switched off no box opens and the result is false, so OnCreate does not use
  // up the load's box.
  return mSkinInfo.mShowLoadReport &&
         ShowLoadReport(mLog, GetNativeWindow(), mSkinInfo.mShowWarnings, mSkinInfo.mShowInfo, file);
}

bool CGUISkinWidget::OnCreate(GUI::IWindowCreateEvent const& event)
{
  mWindowOpacity = 1.0;
  bool result = GUI::CWidgetEventsTarget::OnCreate(event);
  SetAutoFocus(false);
  if (result)
  {
    // Published before the skin file is read, so that its elements can already look these objects
    // up.
    PublishWidgetObjects();
    Core::CSkinAccount& account = *mSkinData.GetSkinModel().GetAccount();
    account.BeginLoad();
    mLoadPartReports.clear();
    mLoading = true;
    bool const ok = mFactory.LoadSkinFile(mSkinFile, &mModelState);
    mLoading = false;
    bool const noErrors = LogHasNoErrors();
    // The parts' problems are lines of the load's report, not failures of the skin.
    for (auto const& report : mLoadPartReports)
      mLog.AddMessage(report.first, report.second.c_str(), 0);
    mLoadPartReports.clear();
    if (ShowReport(mSkinFile))
      account.UseLoadBox();
    result = ok && noErrors;
    Core::C2DSize const size = GetSize();
    // One zero extent is enough to replace both: 0 by 50 becomes 20 by 20. This happens after a
    // failed load too.
    if (size.GetWidth() == 0 || size.GetHeight() == 0)
      SetSize(Core::C2DSize(20, 20));
    if (result)
    {
      GUI::CResourcesManager::GetInstance().Purge(false);
      // Attached only once the skin is built, so that values set while loading neither announce a
      // change nor mark the model as modified.
      mSkinData.GetModel().GetStateChangedEvent().AddListener(&mDeferredRefreshCommand);
      mSkinData.GetModel().GetMarkedStateChangedEvent().AddListener(&mPendingChangeCommand);
    }
    mLog.Clear();
  }
  if (result)
  {
    mInvokerSerializer.EnableTimer();
    if (mSkinData.GetInheritedSetting() != 0)
      mThreadedTimer.Enable(true);
    // Set before the event, so that its listeners already find the skin loaded.
    mLoaded = true;
    mLoadedChangedEvent.Notify();
  }
  // The element handlers and the factory's state serve a single load, so they are dropped after a
  // failed one as well.
  mParser.ResetElementHandlers();
  mFactory.ResetState();
  return result;
}

void CGUISkinWidget::OnDestroy(GUI::IEvent const& event)
{
  // The capture must come first, because Unload clears the model that holds the values.
  if (IsCreated())
    CaptureState();
  GUI::CWidgetEventsTarget::OnDestroy(event);
  Unload();
}

void CGUISkinWidget::OnMovedToWindow(GUI::IEvent const& event)
{
  GUI::CWidgetEventsTarget::OnMovedToWindow(event);
  ApplyWindowOpacity();
}

void CGUISkinWidget::Unload()
{
  // Timers, queued calls and listeners go before the skin data, so that nothing calls into a skin
  // half taken apart.
  mThreadedTimer.Enable(false);
  mInvokerSerializer.DisableTimer();
  mInvokerSerializer.ClearQueue();
  mSkinData.GetModel().GetStateChangedEvent().RemoveAllListenersOf(&mDeferredRefreshCommand);
  mSkinData.GetModel().GetMarkedStateChangedEvent().RemoveAllListenersOf(&mPendingChangeCommand);
  mSkinData.Unload();
  // Taking the skin apart can post further calls, so the queue is emptied a second time.
  mInvokerSerializer.ClearQueue();
  mRunReportLog.Clear();
  // OnDestroy and the destructor both unload; the flag lets only the first of them announce the
  // change.
  if (mLoaded)
  {
    mLoaded = false;
    mLoadedChangedEvent.Notify();
  }
}

bool CGUISkinWidget::LoadSkinFile(void* nativeParent, char const* path, bool visible)
{
  // Set before the view is created, because OnCreate reads the skin from this path.
  mSkinFile = path;
  SetVisible(visible);
  return CreateNativeInView(nativeParent);
}

ISkinModelExposure* CGUISkinWidget::PreParseSkinFile(char const* path)
{
  bool const ok = mFactory.PreParseSkinFile(path);
  bool const noErrors = LogHasNoErrors();
  ShowReport(path);
  mLog.Clear();
  // The names belong to this widget's model, so the caller gets a borrowed pointer, or null if
  // parsing failed or logged an error.
  return ok && noErrors ? &mSkinData.GetModel().GetReferencedNames() : nullptr;
}

// The model's state-changed event is its value-changed event, its marked-state event the
// persistent-value-changed one.
void CGUISkinWidget::OnModelValueChanged()
{
  if (IsCreated())
    GUI::CCustomWidget::GetThreadInvoker()->Post(new CNotifyModelChanged(mChangeEvent), 1);
}

void CGUISkinWidget::OnPersistentValueChanged()
{
  // Only a mark: OnEditEnd turns it into an event, so changes outside a gesture make no history
  // step.
  mModified = true;
}

void CGUISkinWidget::OnEditBegin()
{
  // Clears marks left by changes made before the gesture, such as those of a running skin, so that
  // only the gesture's own count.
  mModified = false;
  // Ties the gesture's number to the action, so that CRunReportLog can find which user action a
  // report belongs to.
  mSkinData.GetSkinModel().GetAccount()->BeginUserAction(System::CurrentUserGestureNumber());
}

void CGUISkinWidget::OnEditEnd()
{
  mSkinData.GetSkinModel().GetAccount()->EndUserAction();
  // A gesture that changed no persistent value ends quietly, while a drag that changes one thirty
  // times gives one event and one history step.
  if (!mModified)
    return;
  mModified = false;
  mModelModifiedEvent.Notify();
  // A state being restored by the history must not be pushed back onto it as a new step.
  if (mHistoryManager != nullptr && !mHistoryManager->IsRestoring())
    mHistoryManager->PushState();
}

} // namespace AppEngine
} // namespace Corvel
