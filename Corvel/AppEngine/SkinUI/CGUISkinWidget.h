#pragma once
// CGUISkinWidget: the native widget that loads one CVML skin file when its view is created and shows it.
// It owns the skin data, the parser and factory that build it, the message log they report into, the
// timers and the posting queue of the skin model, and the last captured values of the skin's persistent
// objects, which outlive loads and views. It shows the load report after each load, saves and restores
// the persistent values ("version" 2, "state"), and fires the model-modified event (and pushes an undo
// state) when an edit gesture changed persistent values.
//
// GUI thread only. Model objects may post commands from other threads: they queue in the invoker
// serializer and run on the GUI thread at its refresh period while a skin is loaded.
//
// The skin's report: the problems of its parts (sub-skins, collection items) and the runs stopped after the
// load are one line each. During the load they join the load's report; afterwards they are shown in a box at
// most once for the load (when the load showed none) and once per edit gesture of the user; the rest are kept
// as the report's unshown lines (TakeUnshownReports).

#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/AppEngine/SkinUI/CSkinInfo.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/Serialization/ModelState/CModelState.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CThreadInvokerSerializer.h"
#include "Corvel/System/CThreadedTimer.h"
#include "Corvel/System/CTimerSerializer.h"

namespace Corvel {
namespace Serialization {
class IHistoryManager;
} // namespace Serialization

namespace AppEngine {

class ISkinModelExposure;

// The mouse target of a skin widget: a Control-click is a right click, which runs the skin's right-click
// action, else the owner's default one. Other events go to the wrapped target.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget
{
public:
  explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* delegate) : GUI::CMouseTarget(delegate) {}

  // A click with Control down is handled as a right click; any other left click is dropped.
  void OnLeftClick(GUI::IMouseEvent const& event) override;
  void OnRightClick(GUI::IMouseEvent const& event) override;

  // Set by the skin; not owned.
  DataModel::Objects::IConstAction* mRightClickAction = nullptr;
  // Set by the owner; not owned.
  DataModel::Objects::IConstAction* mDefaultRightClickAction = nullptr;
};

class CGUISkinWidget : public GUI::CCustomWidget,
                       public virtual ISkinWidget,
                       public virtual Serialization::ISerializable,
                       public GUI::CWidgetEventsTarget,
                       public GUI::CMouseTarget
{
public:
  // The state format written by Serialize.
  static constexpr int kStateVersion = 2;
  // The period of the posted-command queue, in ms.
  static constexpr int kDefaultRefreshMs = 50;

  // elements (not owned, may be null) registers the CVML elements besides SKIN.
  explicit CGUISkinWidget(ISkinElementTable* elements = nullptr);
  ~CGUISkinWidget() override;
  CGUISkinWidget(CGUISkinWidget const&) = delete;
  CGUISkinWidget& operator=(CGUISkinWidget const&) = delete;

  // CCustomWidget getters.
  Graphics::I2DGraphics* GetGraphics() override { return mBackground; }
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return static_cast<GUI::CWidgetEventsTarget*>(this); }
  GUI::IMouseTarget* GetMouseTarget() override { return &mRightClickTarget; }
  Graphics::I2DGraphics* GetBackground() { return mBackground; }

  // ISerializable: "version" 2 and "state".
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // ISkinWidget.
  GUI::ICreatableWidget* GetWidget() override { return this; }
  GUI::ILightWidget* GetLightWidget() override { return nullptr; }
  void SetSkinAuthor(char const* author) override { mSkinInfo.mAuthor = author; }
  void SetSkinComment(char const* comment) override { mSkinInfo.mComment = comment; }
  void SetSkinName(char const* name) override { mSkinInfo.mName = name; }
  void SetSkinLanguageVersion(char const* version) override { mSkinInfo.mSkinLanguageVersion = version; }
  void SetEngineLanguageVersion(char const* version) override { mSkinInfo.mEngineLanguageVersion = version; }
  char const* GetSkinAuthor() const { return mSkinInfo.mAuthor; }
  char const* GetSkinComment() const { return mSkinInfo.mComment; }
  char const* GetSkinName() const { return mSkinInfo.mName; }
  char const* GetSkinLanguageVersion() const { return mSkinInfo.mSkinLanguageVersion; }
  char const* GetEngineLanguageVersion() const { return mSkinInfo.mEngineLanguageVersion; }
  void SetRefreshPriority(int priority) override;
  ISkinUI& GetSkinUI() override { return mSkinData; }
  ISkinUI const& GetSkinUI() const override { return mSkinData; }
  void SetShowInfo(bool show) override { mSkinInfo.mShowInfo = show; }
  void SetShowWarnings(bool show) override { mSkinInfo.mShowWarnings = show; }
  void SetShowLoadReport(bool show) { mSkinInfo.mShowLoadReport = show; }
  void SetBackground(Graphics::I2DGraphics* drawer) override;
  void SetWindowOpacity(double opacity) override;
  double GetWindowOpacity() override;
  Core::IEventProvider& GetWindowOpacityChangedEvent() { return mWindowOpacityChangedEvent; }
  void SetRightClickAction(DataModel::Objects::IConstAction* action) override
  {
    mRightClickTarget.mRightClickAction = action;
  }
  DataModel::Objects::IConstAction* GetRightClickAction() override;
  bool IsLoaded() override { return mLoaded; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChangedEvent; }

  // Widget notifications.
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnDestroy(GUI::IEvent const& event) override;
  void OnMovedToWindow(GUI::IEvent const& event) override;

  // Stores the path, shows or hides the widget and creates its view in nativeParent (an NSView), which
  // loads the skin. The result is the creation's.
  bool LoadSkinFile(void* nativeParent, char const* path, bool visible);
  // The pre-parse pass alone, so that the owner can publish objects before LoadSkinFile; the skin model's
  // exposure, or null when the pass failed or logged errors.
  ISkinModelExposure* PreParseSkinFile(char const* path);
  Core::IEventProvider& GetEventProvider() { return mChangeEvent; }
  // Reads the "state" item of a serialized skin widget into state without applying it; true.
  bool LoadState(Serialization::IReadDataStream const& stream, CModelState& state);
  // Applies state to the skin model without counting it as an edit.
  void RestoreModelState(CModelState const& state, bool incremental);
  void ApplyWindowOpacity() { SetWindowOpacity(mWindowOpacity); }
  // Stops the timers and the queue, detaches from the model and unloads the skin data.
  void Unload();

  void SetDefaultRightClickAction(DataModel::Objects::IConstAction* action)
  {
    mRightClickTarget.mDefaultRightClickAction = action;
  }
  char const* GetSkinFile() const { return mSkinFile; }
  CModelState const& GetModelState() const { return mModelState; }
  CGUISkinData& GetSkinData() { return mSkinData; }
  CSkinUIFactory& GetFactory() { return mFactory; }
  System::CThreadInvokerSerializer& GetInvokerSerializer() { return mInvokerSerializer; }
  System::CTimerSerializer& GetTimerSerializer() { return mTimerSerializer; }
  System::CThreadedTimer& GetThreadedTimer() { return mThreadedTimer; }
  // The lines of the skin's report that no box showed since the last call.
  static constexpr std::size_t kMaxUnshownReports = 1000;
  std::vector<std::string> TakeUnshownReports();

private:
  // The change event, fired from a posted command.
  class CNotifyModelChanged;

  // Reports of script runs stopped over their budget. During a load they join the load's log; afterwards
  // (from any thread) they are queued and shown on the GUI thread as a load report, and logged there.
  class CRunReportLog : public Core::IMessageLog
  {
  public:
    explicit CRunReportLog(CGUISkinWidget& widget) : mWidget(widget) {}
    void AddMessage(int type, char const* text, unsigned level) override;
    void Clear() override;
    void RemoveMessages(int type) override;
    int GetMessagesCount() const override;
    int GetMessagesCount(int type) const override;
    // The queued reports, emptied, and the newest user action they were made in (0: none).
    std::vector<std::pair<int, std::string>> Take(unsigned& action);

  private:
    CGUISkinWidget& mWidget;
    mutable System::CCriticalSection mLock;
    std::vector<std::pair<int, std::string>> mQueued;  // guarded by mLock
    unsigned mAction = 0;                              // guarded by mLock
  };
  // Reports of the skin's parts: during the load they are kept for the load's report, without failing the
  // load; afterwards they are run reports.
  class CPartReportLog : public Core::IMessageLog
  {
  public:
    explicit CPartReportLog(CGUISkinWidget& widget) : mWidget(widget) {}
    void AddMessage(int type, char const* text, unsigned level) override;
    void Clear() override {}
    void RemoveMessages(int) override {}
    int GetMessagesCount() const override { return 0; }
    int GetMessagesCount(int) const override { return 0; }

  private:
    CGUISkinWidget& mWidget;
  };
  void ShowRunReports();

  void OnModelValueChanged();
  void OnPersistentValueChanged();
  void OnEditBegin();
  void OnEditEnd();
  bool LogHasNoErrors() const { return mLog.GetMessagesCount(0) == 0; }
  // Whether a box was shown.
  bool ShowReport(char const* file);
  void CaptureState();
  void ApplyState(CModelState const& state, bool incremental);
  // False, leaving state as it was, when the stored state is there but refused.
  bool ReadState(Serialization::IReadDataStream const& stream, CModelState& state);
  void PublishWidgetObjects();

  CoreUtilities::CMemMessageLog mLog;
  CRunReportLog mRunReportLog;
  CPartReportLog mPartReportLog;
  // The parts' reports of the load in progress, and the report's lines no box showed (at most
  // kMaxUnshownReports).
  std::vector<std::pair<int, std::string>> mLoadPartReports;
  std::vector<std::string> mUnshownReports;
  // Set while a load writes into mLog.
  bool mLoading;
  Graphics::I2DGraphics* mBackground;  // owned

public:
  // Listener of value changes: posts one change notification while the view exists.
  Core::TCommand<CGUISkinWidget> mDeferredRefreshCommand;
  // Listener of persistent value changes: marks the gesture as modifying.
  Core::TCommand<CGUISkinWidget> mPendingChangeCommand;

private:
  Core::TCommand<CGUISkinWidget> mEditBeginCommand;
  Core::TCommand<CGUISkinWidget> mEditEndCommand;
  // Listener of the view's moved-to-window event, which the native layer fires in every case.
  Core::TCommand<CGUISkinWidget> mMovedToWindowCommand;
  // Posted to the invoker serializer when a stopped run is reported after the load.
  Core::TCommand<CGUISkinWidget> mShowRunReportsCommand;
  bool mModified;
  Core::CCharString mSkinFile;
  CSkinInfo mSkinInfo;
  bool mLoaded;
  Core::CEventProvider mLoadedChangedEvent;
  Core::CEventProvider mChangeEvent;
  Core::CEventProvider mWindowOpacityChangedEvent;
  System::CThreadedTimer mThreadedTimer;
  System::CTimerSerializer mTimerSerializer;
  System::CThreadInvokerSerializer mInvokerSerializer;
  CSkinWidgetMouseTarget mRightClickTarget;
  CGUISkinData mSkinData;
  CSkinParser mParser;
  CSkinUIFactory mFactory;
  double mWindowOpacity;

public:
  // Not owned; set by the owner to record undo states.
  Serialization::IHistoryManager* mHistoryManager;
  // Fired at the end of an edit gesture that changed persistent values.
  Core::CEventProvider mModelModifiedEvent;

private:
  CModelState mModelState;
};

} // namespace AppEngine
} // namespace Corvel
