#include "Corvel/AppEngine/CSkinModelFactory.h"

#include <cstring>
#include <string>

#include "Corvel/AppEngine/CCustomActionWrapper.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// The value of the prefixed attribute, or null.
char const* GetPrefixed(Containers::IConstNamedAttributes const& attributes, char const* prefix, char const* name)
{
  if (prefix == nullptr || prefix[0] == '\0')
    return attributes.GetValue(name);
  std::string const full = std::string(prefix) + name;
  return attributes.GetValue(full.c_str());
}

// The enable switch of an object, with its getter and setter on one class.
class CEnableSwitch
{
public:
  explicit CEnableSwitch(Core::IEnable* object) : mObject(object) {}
  bool IsEnabled() const { return mObject->IsEnabled(); }
  void Enable(bool enabled) { mObject->Enable(enabled); }

private:
  Core::IEnable* mObject;
};

// The enable state of an object seen as an on/off parameter.
typedef DataModel::TCaptureValueWrapper<CEnableSwitch, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool>
    CEnableWrapper;

} // namespace

CSkinModelFactory::CCustomActionType::CCustomActionType(char const* name, ICustomActionFactory const* factory,
                                                        int ownershipMode, CSkinModelFactory* owner)
    : mName(name), mFactory(factory, ownershipMode), mOwner(owner)
{
}

bool CSkinModelFactory::CCustomActionType::PreParseAction(Containers::IConstNamedAttributes const& attributes)
{
  ICustomAction* const action = mFactory.Get() != nullptr ? mFactory->Create(attributes) : nullptr;
  if (action == nullptr)
    return false;
  CPreProAppModel model(mOwner);
  Core::IMessageLog* const previous = action->SetLog(nullptr);
  action->Connect(model);
  action->Disconnect();
  action->SetLog(previous);
  delete action;
  return true;
}

bool CSkinModelFactory::CCustomActionType::CreateAction(Containers::IConstNamedAttributes const& attributes)
{
  ICustomAction* const action = mFactory.Get() != nullptr ? mFactory->Create(attributes) : nullptr;
  if (action == nullptr)
    return false;
  std::unique_ptr<CCustomActionWrapper> wrapper(new CCustomActionWrapper(action));
  char const* const id = attributes.GetValue("id");
  if (id == nullptr || id[0] == '\0')
  {
    if (Core::IMessageLog* const log = mOwner->GetLog())
    {
      std::string const message =
          std::string("Cannot create action of type ") + mName.GetText() + ": id field is empty.";
      log->AddMessage(0, message.c_str(), 0);
    }
    return false;
  }
  ISkinModelExposure* const referenced = mOwner->GetReferencedNames();
  if (referenced == nullptr || !referenced->HasName(id))
    return true;
  mOwner->AddLinkCommand(new CCustomActionConnect(mOwner, action));
  ParseEnabled(*mOwner, wrapper.get(), attributes, nullptr);
  ParseNameAndComment(wrapper->GetActionInfo(), attributes, nullptr);
  ISkinModel* const model = mOwner->GetModel();
  if (model != nullptr)
    model->AddActionWrapper(id, wrapper.release(), referenced, 1);
  return true;
}

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* defaultModel,
                                     ISkinModel* targetModel)
    : mLog(log),
      mParser(parser),
      mDefaultModel(defaultModel),
      mTargetModel(nullptr),
      mObjects(nullptr),
      mReferencedNames(nullptr),
      mExposedNames(nullptr)
{
  SetTargetModel(targetModel);
}

CSkinModelFactory::~CSkinModelFactory()
{
  for (auto& type : mCustomActionTypes)
  {
    delete type.second;
    delete[] type.first;
  }
}

void CSkinModelFactory::SetTargetModel(ISkinModel* targetModel)
{
  mTargetModel = targetModel;
  ISkinModel* const model = GetModel();
  mObjects = model != nullptr ? &model->GetObjects() : nullptr;
  mReferencedNames = model != nullptr ? &model->GetReferencedNames() : nullptr;
  mExposedNames = model != nullptr ? &model->GetExposedNames() : nullptr;
}

void CSkinModelFactory::AddLinkCommand(Core::TIReturnCommand<bool>* command)
{
  if (command != nullptr)
    mLinkQueue.emplace_back(command);
}

bool CSkinModelFactory::RunLinkCommands()
{
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> queue;
  queue.swap(mLinkQueue);
  bool result = true;
  for (auto& command : queue)
    result = command->Execute() && result;
  return result;
}

bool CSkinModelFactory::RegisterCustomActionType(char const* name, ICustomActionFactory* factory, int ownershipMode)
{
  if (factory != nullptr)
    factory->SetLog(mLog);
  std::unique_ptr<CCustomActionType> type(new CCustomActionType(name, factory, ownershipMode, this));
  if (name == nullptr || name[0] == '\0' || mCustomActionTypes.find(name) != mCustomActionTypes.end())
    return false;
  Core::CCharString key(name);
  char* const keyText = key.Detach();
  mCustomActionTypes.emplace(keyText, type.release());
  return true;
}

bool CSkinModelFactory::UnregisterCustomActionType(char const* name)
{
  if (name == nullptr)
    return false;
  auto const found = mCustomActionTypes.find(name);
  if (found == mCustomActionTypes.end())
    return false;
  char const* const key = found->first;
  CCustomActionType* const type = found->second;
  mCustomActionTypes.erase(found);
  delete type;
  delete[] key;
  return true;
}

CSkinModelFactory::CCustomActionType* CSkinModelFactory::FindCustomActionType(char const* name) const
{
  if (name == nullptr)
    return nullptr;
  auto const found = mCustomActionTypes.find(name);
  return found != mCustomActionTypes.end() ? found->second : nullptr;
}

bool ParseEnabled(CSkinModelFactory& factory, Core::IEnable* object,
                  Containers::IConstNamedAttributes const& attributes, char const* prefix)
{
  if (object == nullptr)
    return false;
  char const* const enabled = GetPrefixed(attributes, prefix, "enabled");
  object->Enable(enabled == nullptr || std::strcmp(enabled, "false") != 0);
  char const* const id = attributes.GetValue("id");
  ISkinModelExposure* const referenced = factory.GetReferencedNames();
  ISkinModel* const model = factory.GetModel();
  if (id == nullptr || id[0] == '\0' || referenced == nullptr || model == nullptr)
    return true;
  std::string const name = std::string(id) + ".enabled";
  if (!referenced->HasName(name.c_str()))
    return true;
  // The switch joins the model's owned objects before the wrapper, so that it outlives it.
  CEnableSwitch* const enableSwitch = new CEnableSwitch(object);
  model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CEnableSwitch>(enableSwitch));
  CEnableWrapper* const wrapper = new CEnableWrapper(enableSwitch, &CEnableSwitch::IsEnabled, &CEnableSwitch::Enable,
                                                     nullptr, nullptr, &object->GetEnableChangedEvent());
  DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeBoolean, (std::string(id) + " Enabled").c_str(),
                                      nullptr, nullptr, nullptr, nullptr, 0.0, 1.0, 1.0);
  wrapper->GetInfoObject().CopyFrom(info);
  return model->AddParamWrapper(name.c_str(), wrapper, referenced, 1);
}

void ParseNameAndComment(DataModel::IObjectInfo& info, Containers::IConstNamedAttributes const& attributes,
                         char const* prefix)
{
  info.SetName(GetPrefixed(attributes, prefix, "name"));
  info.SetComment(GetPrefixed(attributes, prefix, "comment"));
}

} // namespace AppEngine
} // namespace Corvel
