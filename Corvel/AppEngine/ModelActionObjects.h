#pragma once
// The objects behind the ACTION_TRIGGER, TIMER and FUNCTION_INVOKE_ACTION elements of a MODEL section:
// CActionTrigger runs an action when its event fires (paused with the model, gated by a condition,
// optionally posted to the model's thread); CAppEngineTimer fires its elapsed event on every tick of the
// model's timer provider; COpenUrlFunctionWrapperCommand opens the text of a string with the desktop's open
// service, but only when the skins' open rule accepts it (SkinOpenRefusal), and says a refusal once, in the
// skin's report; CEventConnector unhooks a
// listener from an event when the model is released. All of them are used on the thread that owns the model.
// A trigger's posted run carries the user's gesture that fired it.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/TParametrizedCaptureObject.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/CSkinAccount.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/DataModel/ICapture.h"
#include "Corvel/DataModel/IDisconnectAndPause.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace AppEngine {
class ISkinModel;
} // namespace AppEngine
} // namespace Corvel

class CActionTrigger : public virtual Corvel::DataModel::IDisconnectAndPause, public virtual Corvel::Core::ICommand
{
public:
  typedef Corvel::DataModel::Objects::CFormulaParam Condition;

  // invoker and monitor may be null.
  CActionTrigger(Corvel::System::IThreadInvoker* invoker, Corvel::Core::ICapture* monitor);
  // Leaves the event and cancels the runs still posted to the invoker.
  ~CActionTrigger() override;
  CActionTrigger(CActionTrigger const&) = delete;
  CActionTrigger& operator=(CActionTrigger const&) = delete;

  void Disconnect() override;
  void Pause(bool paused) override;
  // An event fired.
  void Execute() override;

  // Leaves the previous event and listens to event (null only leaves).
  void SetEvent(Corvel::Core::IEventProvider* event);
  void SetAction(Corvel::DataModel::Objects::IConstAction* action) { mAction = action; }
  void SetAsynchronous(bool asynchronous) { mAsynchronous = asynchronous; }
  // Shared by every trigger of one element.
  void SetCondition(std::shared_ptr<Condition> condition) { mCondition = std::move(condition); }

  bool IsPaused() const { return mPaused; }
  bool IsPending() const { return mPending; }
  int GetOpenBrackets() const { return mOpenBrackets; }

private:
  class CDeferredRun;

  void ExecuteDeferred();
  // Closes one bracket opened on the monitor.
  void CloseBracket();

  Corvel::Core::IEventProvider* mEvent;
  Corvel::DataModel::Objects::IConstAction* mAction;
  bool mPaused;
  bool mPending;
  bool mAsynchronous;
  Corvel::System::IThreadInvoker* mInvoker;
  std::shared_ptr<Condition> mCondition;
  Corvel::Core::ICapture* mMonitor;
  int mOpenBrackets;
  // Shared with the posted runs: cleared when the trigger goes, so that a late run does nothing.
  std::shared_ptr<CActionTrigger*> mSelf;
};

class CAppEngineTimer : public virtual Corvel::Core::IRefreshTime,
                        public virtual Corvel::Core::IEnable,
                        public virtual Corvel::Core::ICommand
{
public:
  // account (may be null): the skin's; once it is stopped, the timer disables itself at its next tick.
  CAppEngineTimer(Corvel::System::ITimerProvider* timers, std::shared_ptr<Corvel::Core::CSkinAccount> account);
  // Stops the timer without announcing it.
  ~CAppEngineTimer() override;
  CAppEngineTimer(CAppEngineTimer const&) = delete;
  CAppEngineTimer& operator=(CAppEngineTimer const&) = delete;

  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return mPeriod; }
  Corvel::Core::IEventProvider& GetElapsedEvent() { return mElapsedEvent; }
  void Enable(bool enabled) override;
  bool IsEnabled() override { return mEnabled; }
  Corvel::Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  // One tick: fires the elapsed event.
  void Execute() override;

private:
  Corvel::Core::CEventProvider mEnableChangedEvent;
  Corvel::Core::CEventProvider mElapsedEvent;
  Corvel::System::ITimerProvider* mTimers;
  std::shared_ptr<Corvel::Core::CSkinAccount> mAccount;
  int mPeriod;
  bool mEnabled;
};

class COpenUrlFunctionWrapperCommand
    : public virtual Corvel::Core::ICommand,
      public virtual Corvel::Core::IDisconnect,
      public virtual Corvel::Core::TIConnect<Corvel::DataModel::Objects::IConstCaptureString>
{
public:
  // The service that opens an accepted target; true when it accepted.
  typedef bool (*OpenFunction)(char const* target);

  COpenUrlFunctionWrapperCommand() : mString(nullptr) {}
  ~COpenUrlFunctionWrapperCommand() override {}

  // Opens the string's text when a string is connected and the text is an openable target.
  void Execute() override;
  void Connect(Corvel::DataModel::Objects::IConstCaptureString* string) override { mString = string; }
  void ConnectString(Corvel::DataModel::Objects::IConstCaptureString& string) { mString = &string; }
  void Disconnect() override { mString = nullptr; }

  // Replaces the open service of every command (null restores the desktop's); returns the previous one.
  static OpenFunction SetOpenFunction(OpenFunction open);
  // The folders of the skin that declares the action: local files are opened only there (or in the user
  // data folders).
  void SetSkinFolders(std::vector<std::string> const& folders) { mSkinFolders = folders; }
  // The model whose skin's report says what was refused (not owned; it outlives the command).
  void SetReportModel(Corvel::AppEngine::ISkinModel* model) { mReportModel = model; }

private:
  Corvel::DataModel::Objects::IConstCaptureString const* mString;
  std::vector<std::string> mSkinFolders;
  Corvel::AppEngine::ISkinModel* mReportModel = nullptr;
  bool mRefusalReported = false;
};

class CEventConnector : public virtual Corvel::Core::IDisconnect
{
public:
  CEventConnector(Corvel::Core::IEventProvider* event, Corvel::Core::ICommand* command)
      : mEvent(event), mCommand(command)
  {
  }
  ~CEventConnector() override {}
  // Removes every registration of the command from the event; the command is not deleted.
  void Disconnect() override;

private:
  Corvel::Core::IEventProvider* mEvent;
  Corvel::Core::ICommand* mCommand;
};

