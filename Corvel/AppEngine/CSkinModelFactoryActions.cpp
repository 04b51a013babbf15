// The behaviour elements of a MODEL section: ACTION (script or registered custom type),
// FUNCTION_INVOKE_ACTION ("OpenUrl"), ACTION_TRIGGER and TIMER.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/Private/IdLists.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ModelActionObjects.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// A missing attribute (null) and one given as "" count as the same here. The null test comes first
// so that text[0] is not read through a null pointer.
bool IsEmptyText(char const* text)
{
  return text == nullptr || text[0] == '\0';
}

} // namespace

// Splits on the type attribute: "Script" is built here through the script engine, while other
// values go to a registered custom type that creates the action itself. A true result does not
// prove that an action exists, since a script action whose id nothing refers to is skipped with
// success.
bool CSkinModelFactory::OnActionStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const type = attributes.GetValue("type");
  // The null test must stay in front, because building a std::string from a null pointer is
  // undefined.
  if (type != nullptr && std::string(type) == "Script")
  {
    IAppScriptEngine* const engine = GetScriptEngine();
    if (engine == nullptr)
    {
      AddMessage(0, "no script engine available, cannot use script actions.");
      return false;
    }
    char const* const id = attributes.GetValue("id");
    if (IsEmptyText(id))
    {
      AddMessage(0, "cannot create script action, id field is empty");
      return false;
    }
    // The names in requires are handed on before the reference test below, so this happens even
    // when the action itself turns out to be unused.
    AddIdList(*this, attributes.GetValue("requires"), mExposedNames);
    if (mReferencedNames == nullptr || !mReferencedNames->HasName(id) || mDefaultModel == nullptr)
      return true;
    Core::ICommand* command = nullptr;
    // In prototype mode the engine is not asked for a command. The action is then made around a
    // null command, so its id, enabled state and description are still registered.
    if (!mPrototypeMode)
    {
      // The engine gets one less than the parser's current line, so 12 goes in as 11. Without a
      // parser the line is -1 and the file name null.
      const int line = mParser != nullptr ? mParser->GetCurrentLine() - 1 : -1;
      command = engine->CreateCommand(attributes.GetValue("script"), id,
                                      mParser != nullptr ? mParser->GetCurrentFile() : nullptr, line);
    }
    DataModel::Objects::CAction* const action = new DataModel::Objects::CAction(command, 1);
    ParseEnabled(*this, action, attributes, nullptr);
    ParseNameAndComment(action->GetActionInfo(), attributes, nullptr);
    mDefaultModel->AddActionWrapper(id, action, mReferencedNames, 1);
    MarkPersistentAndExposed(attributes, id);
    return true;
  }

  CCustomActionType* const custom = FindCustomActionType(type);
  // The custom type receives the whole element and does its own creation. Its result is kept until
  // the id has been marked, so the marking does not depend on whether CreateAction succeeded.
  const bool result = custom != nullptr ? custom->CreateAction(attributes) : false;
  char const* const id = attributes.GetValue("id");
  if (!IsEmptyText(id))
    MarkPersistentAndExposed(attributes, id);
  if (custom == nullptr)
  {
    AddMessage(0, (std::string(type != nullptr ? type : "") + ": unkown action type").c_str());
    return false;
  }
  return result;
}

// Builds an action around a command whose URL is either a quoted literal or the name of a string
// object. The order of the checks matters: an id that nothing refers to ends the work with
// success, so a bad function or arg_url is reported only for an action that is in use.
bool CSkinModelFactory::OnFunctionInvokeActionStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  if (IsEmptyText(id))
  {
    AddMessage(0, "Cannot create action, id field is empty.");
    return false;
  }
  if (mReferencedNames == nullptr || !mReferencedNames->HasName(id) || mDefaultModel == nullptr)
    return true;
  char const* const function = attributes.GetValue("function");
  if (IsEmptyText(function))
  {
    AddMessage(0, "Cannot create action, 'function' field is empty.");
    return false;
  }
  if (std::string(function) != "OpenUrl")
  {
    AddMessage(0, (std::string(function) + ": unkown function").c_str());
    return false;
  }
  char const* const url = attributes.GetValue("arg_url");
  if (url == nullptr)
  {
    AddMessage(0, "Cannot create action, 'arg_url' field is empty.");
    return false;
  }
  COpenUrlFunctionWrapperCommand* const command = new COpenUrlFunctionWrapperCommand;
  char const* const skinFolder = mParser != nullptr ? mParser->GetCurrentFolder() : nullptr;
  if (skinFolder != nullptr && skinFolder[0] != '\0')
    command->SetSkinFolders({skinFolder});
  command->SetReportModel(mDefaultModel);
  mDefaultModel->AddDisconnectable(command, 0);
  std::string const text(url);
  // Single quotes decide how arg_url is read: quoted text is a literal, anything else names a
  // string object. The length test keeps a lone quote from counting as both the opening and the
  // closing one, which would make size() - 2 wrap around.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
  {
    // Drops the two quotes: the five characters 'abc' give substr(1, 3), which is abc.
    DataModel::Objects::CConstCaptureString* const literal =
        new DataModel::Objects::CConstCaptureString(text.substr(1, text.size() - 2).c_str());
    // The literal is not registered under an identifier, so the model holds it through a destroy
    // adapter. Since the object already exists, the command is connected at once and needs no link
    // command.
    mDefaultModel->AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CConstCaptureString>(literal));
    command->Connect(literal);
  }
  else
  {
    // Looking up the name in mObjects is left to a queued link command, so the string object need
    // not exist yet when this element is read.
    AddLinkCommand(
        new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, DataModel::Objects::IConstCaptureString>(
            mObjects, command, &COpenUrlFunctionWrapperCommand::ConnectString, url));
  }
  mDefaultModel->AddActionWrapper(id, new DataModel::Objects::CAction(command, 1), mReferencedNames, 1);
  return true;
}

// Makes one trigger for each event id, all of them sharing one condition and, if a script is given
// inline, one script action. Actions and events named by id are connected through queued link
// commands.
bool CSkinModelFactory::OnActionTriggerStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const actionId = attributes.GetValue("action_id");
  char const* const script = attributes.GetValue("script");
  char const* const eventId = attributes.GetValue("event_id");
  char const* const eventIds = attributes.GetValue("event_ids");
  if (IsEmptyText(actionId) && IsEmptyText(script))
  {
    AddMessage(0, "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
    return false;
  }
  if (IsEmptyText(eventId) && IsEmptyText(eventIds))
  {
    AddMessage(0, "Cannot create action trigger: 'event_id' field is empty.");
    return false;
  }
  if (mDefaultModel == nullptr)
    return false;

  // Stays null unless the inline script yields an action. The loop at the end takes null as the
  // sign to link action_id instead.
  DataModel::Objects::CAction* scriptAction = nullptr;
  if (script != nullptr)
  {
    IAppScriptEngine* const engine = GetScriptEngine();
    if (engine == nullptr)
      AddMessage(0, "no script engine available, cannot use script actions.");
    else
    {
      AddIdList(*this, attributes.GetValue("requires"), mExposedNames);
      Core::ICommand* command = nullptr;
      if (!mPrototypeMode)
      {
        const int line = mParser != nullptr ? mParser->GetCurrentLine() - 1 : -1;
        // An inline script has no identifier of its own, so null is passed where OnActionStart
        // passes the id.
        command = engine->CreateCommand(script, nullptr, mParser != nullptr ? mParser->GetCurrentFile() : nullptr,
                                        line);
      }
      scriptAction = new DataModel::Objects::CAction(command, 1);
      mDefaultModel->AddDisconnectable(scriptAction, 1);
    }
  }

  bool result = true;
  std::shared_ptr<CActionTrigger::Condition> condition;
  char const* const formula = attributes.GetValue("condition_formula");
  if (formula != nullptr)
  {
    std::unique_ptr<CActionTrigger::Condition::Formula> compiled(Math::ParseParametrizedConstantFormula(formula));
    if (!compiled)
    {
      AddMessage(0, "Cannot create action trigger, invalid condition formula.");
      result = false;
    }
    else
    {
      typedef CActionTrigger::Condition Condition;
      // The compiled formula passes to the condition through release(). The pointer is shared
      // because every trigger made below is given the same condition; the link commands queued
      // here hold only its raw address, so the condition has to outlive them.
      condition = std::make_shared<Condition>(compiled.release());
      // Queues one connect command for each non-empty name. The input argument is not read: its
      // pointer type alone tells the lambda which Input to connect, hence the typed null pointers
      // in the calls below. The lambda owns the names iterator and deletes it after the walk.
      auto const queue = [&](Containers::IConstValueIterator<char const*>* names, auto connect, auto* input) {
        typedef typename std::remove_pointer<decltype(input)>::type Input;
        if (names == nullptr)
          return;
        for (names->First(); !names->IsDone(); names->Next())
        {
          char const* const name = names->GetValue();
          if (name != nullptr && name[0] != '\0')
            AddLinkCommand(
                new TConnectByRefWithIdCommand<Condition, Input>(mObjects, condition.get(), connect, name, nullptr));
        }
        delete names;
      };
      // The names are read from the condition's formula because compiled is empty after release().
      Condition::Formula const& inputs = condition->GetFormula();
      queue(inputs.GetConstantParameterNames(), &Condition::ConnectParam,
            static_cast<DataModel::Objects::IConstCaptureParam*>(nullptr));
      queue(inputs.GetFunctionParameterNames(), &Condition::ConnectCurve,
            static_cast<DataModel::Objects::IConstCaptureCurve*>(nullptr));
      queue(inputs.GetBinaryFunctionParameterNames(), &Condition::ConnectSurface,
            static_cast<DataModel::Objects::IConstCaptureSurface*>(nullptr));
    }
  }

  const bool asynchronous = Containers::AttributeEquals(attributes, "async", "true");
  // event_ids takes precedence, and event_id is read only when event_ids is missing or empty. Both
  // are split the same way, so a list of three ids gives three triggers.
  for (std::string const& event : Private::SplitIdList(!IsEmptyText(eventIds) ? eventIds : eventId))
  {
    CActionTrigger* const trigger = new CActionTrigger(mDefaultModel->GetThreadInvoker(), mActionMonitor);
    mDefaultModel->AddLink(trigger, 1);
    trigger->SetAsynchronous(asynchronous);
    trigger->SetCondition(condition);
    // A script action already exists and is set directly; an action known only by its id has to
    // wait for the link commands.
    if (scriptAction != nullptr)
      trigger->SetAction(scriptAction);
    else
      AddLinkCommand(new TConnectCommand<CActionTrigger, DataModel::Objects::IConstAction>(
          mObjects, trigger, &CActionTrigger::SetAction, actionId));
    AddLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(mObjects, trigger,
                                                                             &CActionTrigger::SetEvent, event.c_str()));
  }
  return result;
}

// Creates a timer and registers its elapsed event under the id with ".elapsed" added, so the id
// "t1" gives "t1.elapsed". An enabled or refresh attribute that fails to parse makes the result
// false, but the event is registered all the same.
bool CSkinModelFactory::OnTimerStart(Containers::IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  if (IsEmptyText(id))
  {
    AddMessage(0, "Cannot create timer, id field is empty.");
    return false;
  }
  if (mDefaultModel == nullptr)
    return false;
  CAppEngineTimer* const timer = new CAppEngineTimer(mDefaultModel->GetTimerProvider(), mDefaultModel->GetAccount());
  // The model owns the timer from here on, whatever the attributes give.
  mDefaultModel->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
  bool result = ParseEnabled(*this, timer, attributes, nullptr);
  // ParseRefreshTime stands to the left of && so that it runs even after ParseEnabled has failed.
  // The other way round, short-circuiting would leave the refresh time unread.
  result = ParseRefreshTime(*this, timer, attributes, nullptr) && result;
  mDefaultModel->AddEvent((std::string(id) + ".elapsed").c_str(), &timer->GetElapsedEvent(), nullptr, 0);
  return result;
}

} // namespace AppEngine
} // namespace Corvel
