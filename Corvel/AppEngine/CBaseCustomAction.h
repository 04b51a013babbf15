#pragma once
// Bases of the custom action types and their factories (they keep the message log they are given), and the
// object lookup every custom action uses when it is connected to the model.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/ICustomAction.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/AppEngine/RefusalLines.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel
{
namespace AppEngine
{

class ISkinModel;

class CBaseCustomAction : public virtual ICustomAction
{
public:
  CBaseCustomAction() : mLog(nullptr), mBoxOwner(nullptr) {}
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    Core::IMessageLog* const previous = mLog;
    mLog = log;
    return previous;
  }
  ~CBaseCustomAction() override {}
  // The folders of the skin that declares the action (the model factory sets them when it creates it).
  void SetSkinFolders(std::vector<std::string> const& folders) { mSkinFolders = folders; }
  // The paths the user chose in the skin's dialogs (the model factory shares one set among the skin's
  // actions; an action made without a factory keeps its own).
  void SetFileGrants(std::shared_ptr<CSkinFileGrants> grants) { mFileGrants = std::move(grants); }
  // The widget the skin is shown in: its boxes and file dialogs stand on its window (null: the key window).
  void SetBoxOwner(GUI::IWidget* owner) { mBoxOwner = owner; }
  // The model whose skin's report takes the action's refusals after the load (not owned; it outlives the
  // action).
  void SetReportModel(ISkinModel* model) { mReportModel = model; }

protected:
  // Hands the skin's folders, grants, box owner and report model to an action this one runs.
  void ShareSkinWith(CBaseCustomAction& inner) const;
  Core::IMessageLog* GetLog() const { return mLog; }
  std::vector<std::string> const& GetSkinFolders() const { return mSkinFolders; }
  GUI::IWidget* GetBoxOwner() const { return mBoxOwner; }
  // The native view a box stands on, or null.
  void* GetBoxParent() const { return mBoxOwner != nullptr ? mBoxOwner->GetNativeHandle() : nullptr; }
  // A refusal or failure of the action: one line of the skin's report, whose box rule shows it (the log given
  // while the action connects, else the report model's run-report log, else standard error). Reported once
  // while no user input is open, and once in each of the user's input gestures.
  void ReportRefusal(std::string const& line);
  CSkinFileGrants& GetFileGrants() const
  {
    if (!mFileGrants)
      mFileGrants = std::make_shared<CSkinFileGrants>();
    return *mFileGrants;
  }

private:
  Core::IMessageLog* mLog;
  std::vector<std::string> mSkinFolders;
  mutable std::shared_ptr<CSkinFileGrants> mFileGrants;
  GUI::IWidget* mBoxOwner;
  ISkinModel* mReportModel = nullptr;
  CRefusalLines mRefusals;
};

class CBaseCustomActionFactory : public ICustomActionFactory
{
public:
  CBaseCustomActionFactory() : mLog(nullptr) {}
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    Core::IMessageLog* const previous = mLog;
    mLog = log;
    return previous;
  }
  ~CBaseCustomActionFactory() override {}

protected:
  Core::IMessageLog* GetLog() const { return mLog; }

private:
  Core::IMessageLog* mLog;
};

// Logs "<id>: Unknown identifier (object does not exist)." or "<id>: Unknown <kind> identifier (wrong object
// type)." as errors when log is set.
void ReportUnresolvedObject(Core::IMessageLog* log, char const* id, char const* kind);

// The interface T of the object the connection finds under id, or null (reported to log when set).
template <class T>
T* ResolveModelObject(IAppModelConnect& model, char const* id, Core::IMessageLog* log, char const* kind)
{
  Runtime::IDynamicObject* const object = model.FindObject(id);
  if (object == nullptr)
  {
    ReportUnresolvedObject(log, id, nullptr);
    return nullptr;
  }
  T* const wanted = QueryInterface<T>(*object);
  if (wanted == nullptr)
    ReportUnresolvedObject(log, id, kind);
  return wanted;
}

} // namespace AppEngine
} // namespace Corvel
