/*
 * Turns the elements of a MODEL document into objects of a skin model. ParseModelFile can first
 * run a pre-parse pass over the file, then swaps the element handlers and reads the same file
 * again to create the objects. Work that needs other objects to exist is put into queues during
 * that pass, and OnModelEnd runs them in a fixed order before it enables the model. Collection
 * items use the same machinery without a file, by calling BeginModel and OnModelEnd around a
 * replay. The model pointers cached by SetTargetModel are shared by all these steps.
 */
#include "Corvel/AppEngine/CSkinModelFactory.h"

#include <cfloat>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <utility>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/AppEngine/CCustomActionWrapper.h"
#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel
{
namespace AppEngine
{


CSkinModelFactory::CCustomActionType::CCustomActionType(char const* name, ICustomActionFactory const* factory,
                                                        int ownershipMode, CSkinModelFactory* owner)
    : mName(name), mFactory(factory, ownershipMode), mOwner(owner)
{
}

// Creates an action just to connect it to a CPreProAppModel made for this factory, then deletes
// it; the action that stays in the model is created separately by CreateAction. Returns false when
// there is no factory or it creates nothing.
bool CSkinModelFactory::CCustomActionType::PreParseAction(Containers::IConstNamedAttributes const& attributes)
{
  ICustomAction* const action = mFactory.Get() != nullptr ? mFactory->Create(attributes) : nullptr;
  if (action == nullptr)
    return false;
  CPreProAppModel model(mOwner);
  // With the log off, whatever the action reports while connecting goes nowhere. The old log is
  // put back before the action is deleted.
  Core::IMessageLog* const previous = action->SetLog(nullptr);
  action->Connect(model);
  action->Disconnect();
  action->SetLog(previous);
  delete action;
  return true;
}

// Creates the action, gives it the settings of this skin, and hands its wrapper to the model under
// its id. An empty id is an error; an id that nobody refers to is not.
bool CSkinModelFactory::CCustomActionType::CreateAction(Containers::IConstNamedAttributes const& attributes)
{
  ICustomAction* const action = mFactory.Get() != nullptr ? mFactory->Create(attributes) : nullptr;
  if (action == nullptr)
    return false;
  CBaseCustomAction* const based = dynamic_cast<CBaseCustomAction*>(action);
  char const* const skinFolder = mOwner->GetParser() != nullptr ? mOwner->GetParser()->GetCurrentFolder() : nullptr;
  // An empty folder is not passed on, so the action then keeps the folders it has. Actions not
  // derived from CBaseCustomAction get none of the settings below.
  if (based != nullptr && skinFolder != nullptr && skinFolder[0] != '\0')
    based->SetSkinFolders({skinFolder});
  if (based != nullptr)
  {
    based->SetFileGrants(mOwner->GetFileGrants());
    based->SetBoxOwner(mOwner->GetBoxOwner());
    based->SetReportModel(mOwner->GetDefaultModel());
  }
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
  // Returning true lets the parse go on: an unreferenced action is left out on purpose. For
  // example, with id "Save" and neither that name nor a matching pattern recorded, no wrapper
  // reaches the model.
  if (referenced == nullptr || !referenced->HasName(id))
    return true;
  // Connecting waits for the link stage of OnModelEnd, because the objects the action needs may
  // stand later in the document.
  mOwner->AddLinkCommand(new CCustomActionConnect(mOwner, action));
  ParseEnabled(*mOwner, wrapper.get(), attributes, nullptr);
  ParseNameAndComment(wrapper->GetActionInfo(), attributes, nullptr);
  ISkinModel* const model = mOwner->GetModel();
  // release() gives the wrapper up to the model; on the early returns above the unique_ptr still
  // disposes of it.
  if (model != nullptr)
    model->AddActionWrapper(id, wrapper.release(), referenced, 1);
  return true;
}

namespace
{

// The (name, object) pairs of a dictionary, taken before anything is added to or removed from it.
std::vector<std::pair<std::string, Runtime::IDynamicObject*>> ListFactoryObjects(
    Runtime::IConstDynamicObjectsDictionary const& objects)
{
  std::vector<std::pair<std::string, Runtime::IDynamicObject*>> entries;
  Containers::IConstValueIterator<char const*>* const names = objects.CreateNamesIterator();
  if (names == nullptr)
    return entries;
  for (names->First(); !names->IsDone(); names->Next())
  {
    char const* const name = names->GetValue();
    if (name != nullptr)
      entries.emplace_back(name, objects.FindObject(name));
  }
  delete names;
  return entries;
}

// The model's enable state, with its getter and setter on one class.
class CModelAliveSwitch
{
public:
  explicit CModelAliveSwitch(Core::IEnable* model) : mModel(model) {}
  bool IsEnabled() const { return mModel->IsEnabled(); }
  void Enable(bool enabled) { mModel->Enable(enabled); }

private:
  Core::IEnable* mModel;
};

// Presents the bool getter and setter of the switch as a param object, which BeginModel adds to
// the model as "alive".
typedef DataModel::TCaptureValueWrapper<CModelAliveSwitch, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool>
    CModelAliveWrapper;

// The largest finite double printed as "%f" prints it, in the C locale.
std::string LargestDoubleText()
{
  // The classic locale keeps the decimal sign a "." and leaves out digit grouping whatever the
  // global locale is. The result is long: 309 digits, the point and six decimals.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(6);
  text << DBL_MAX;
  return text.str();
}

} // namespace

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* defaultModel,
                                     ISkinModel* targetModel)
    : mLog(log),
      mParser(parser),
      mDefaultModel(defaultModel),
      mTargetModel(nullptr),
      mObjects(nullptr),
      mReferencedNames(nullptr),
      mExposedNames(nullptr),
      mPreParsed(false),
      mActionMonitor(nullptr),
      mPrototypeMode(false)
{
  // Must come before the first GetModel-based step, since it fills the cached object and name set
  // pointers that the initializer list left null.
  SetTargetModel(targetModel);
  // One record of chosen paths for the skin: its model's, handed to its reader too.
  if (CSkinModel* const model = dynamic_cast<CSkinModel*>(GetModel()))
    mFileGrants = model->GetFileGrants();
  if (mParser != nullptr)
    mParser->SetFileGrants(mFileGrants);
  // Only a factory that builds straight into its default model passes the script engine factory
  // on; with a target model, as for collection items, the default model is left as it is.
  if (targetModel == nullptr && mDefaultModel != nullptr)
  {
    if (IAppScriptEngineFactory* const engines = GetAppScriptEngineFactory())
      mDefaultModel->SetScriptEngineFactory(engines);
  }
  // mDefines is a copy of its own, so "_PARAM_MAX_" and later changes to it reach the parser only
  // when ApplyDefines runs.
  CopyParserDefines();
  mDefines.SetValue("_PARAM_MAX_", LargestDoubleText().c_str());
  // Registered already here so that recorded content can be replayed without ParseModelFile, as
  // the collection item factory does.
  RegisterCreateHandlers();
}

// Clear resets only the state of one build, so the post-build queue, the collection list and the
// action types are released here. Both halves of a type entry were allocated by
// RegisterCustomActionType: the key text needs delete[], the type plain delete.
CSkinModelFactory::~CSkinModelFactory()
{
  Clear();
  mPostBuildQueue.clear();
  mCollections.clear();
  for (auto& type : mCustomActionTypes)
  {
    delete type.second;
    delete[] type.first;
  }
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
  ISkinModel* const model = GetModel();
  return model != nullptr ? model->SetScriptEngineFactory(factory) : nullptr;
}

IAppScriptEngine* CSkinModelFactory::PeekScriptEngine()
{
  ISkinModel* const model = GetModel();
  return model != nullptr ? model->PeekScriptEngine() : nullptr;
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
  ISkinModel* const model = GetModel();
  return model != nullptr ? model->GetScriptEngine() : nullptr;
}

// Works out the cached pointers again from GetModel, so that they never refer to the previous
// model. All three are null when there is no model, which is why their users test them first.
void CSkinModelFactory::SetTargetModel(ISkinModel* targetModel)
{
  mTargetModel = targetModel;
  ISkinModel* const model = GetModel();
  mObjects = model != nullptr ? &model->GetObjects() : nullptr;
  mReferencedNames = model != nullptr ? &model->GetReferencedNames() : nullptr;
  mExposedNames = model != nullptr ? &model->GetExposedNames() : nullptr;
}

void CSkinModelFactory::AddMessage(int type, char const* text) const
{
  if (mLog != nullptr)
    mLog->AddMessage(type, text, 0);
}

char const* CSkinModelFactory::GetCurrentElementName() const
{
  return mParser != nullptr ? mParser->GetCurrentElementName() : "";
}

// The command is kept until OnModelEnd or RunLinkCommands runs the queue, or Clear drops it; null
// is ignored.
void CSkinModelFactory::AddLinkCommand(Core::TIReturnCommand<bool>* command)
{
  if (command != nullptr)
    mLinkQueue.emplace_back(command);
}

void CSkinModelFactory::AddPostBuildCommand(Core::TIReturnCommand<bool>* command)
{
  if (command != nullptr)
    mPostBuildQueue.emplace_back(command);
}

// Empties the queue in either case: with run false the commands are dropped without being
// executed, which OnModelEnd uses to cancel the collection counts.
bool CSkinModelFactory::RunQueue(CommandQueue& queue, bool run)
{
  // Commands may queue more work; only what was queued before the run belongs to it.
  CommandQueue commands;
  commands.swap(queue);
  bool result = true;
  if (run)
  {
    // Execute stands on the left of && so that a failure does not stop the rest. With results
    // true, false, true all three commands run and the queue returns false; swapped operands would
    // skip the third.
    for (auto& command : commands)
      result = command->Execute() && result;
  }
  return result;
}

bool CSkinModelFactory::RunLinkCommands()
{
  return RunQueue(mLinkQueue, true);
}

// Refuses a null, empty or already registered name. The type object is made before that check, so
// a refused factory is still handled according to ownershipMode instead of being left to the
// caller.
bool CSkinModelFactory::RegisterCustomActionType(char const* name, ICustomActionFactory* factory, int ownershipMode)
{
  if (factory != nullptr)
    factory->SetLog(mLog);
  std::unique_ptr<CCustomActionType> type(new CCustomActionType(name, factory, ownershipMode, this));
  if (name == nullptr || name[0] == '\0' || mCustomActionTypes.find(name) != mCustomActionTypes.end())
    return false;
  // The map stores bare pointers, so the key must be a copy that outlives the caller's text.
  // Detach hands its buffer over, and UnregisterCustomActionType or the destructor frees it.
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
  // Both pointers are read before erase, which invalidates the iterator, and freed after it, so
  // the map never holds an entry with a freed key.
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

// ---- passes ------------------------------------------------------------------------------------------

void CSkinModelFactory::RegisterStart(char const* name,
                                      bool (CSkinModelFactory::*handler)(Containers::IConstNamedAttributes const&))
{
  if (mParser != nullptr)
    mParser->RegisterElementStartHandler(name, new CStartHandler(this, handler));
}

void CSkinModelFactory::RegisterEnd(char const* name, bool (CSkinModelFactory::*handler)())
{
  if (mParser != nullptr)
    mParser->RegisterElementEndHandler(name, new CEndHandler(this, handler));
}

// Handlers of the creating pass. An element that refers to other objects by name also needs an
// entry in RegisterPreParseHandlers, or a selective parse will not learn of those names.
void CSkinModelFactory::RegisterCreateHandlers()
{
  RegisterStart("MODEL", &CSkinModelFactory::OnModelStart);
  RegisterEnd("MODEL", &CSkinModelFactory::OnModelEnd);
  RegisterStart("PARAM_LINK", &CSkinModelFactory::OnParamLinkStart);
  RegisterStart("PARAM_TO_STRING_LINK", &CSkinModelFactory::OnParamToStringLinkStart);
  RegisterStart("PARAM_MULTI_LINK", &CSkinModelFactory::OnParamMultiLinkStart);
  RegisterStart("PARAM_CONNECTION", &CSkinModelFactory::OnParamConnectionStart);
  RegisterStart("CURVE_LINK", &CSkinModelFactory::OnCurveLinkStart);
  RegisterStart("SURFACE_LINK", &CSkinModelFactory::OnSurfaceLinkStart);
  RegisterStart("CURVE_MULTI_LINK", &CSkinModelFactory::OnCurveMultiLinkStart);
  RegisterStart("STRING_LINK", &CSkinModelFactory::OnStringLinkStart);
  RegisterStart("STRING_MULTI_LINK", &CSkinModelFactory::OnStringMultiLinkStart);
  RegisterStart("PARAM_ANIMATED_LINK", &CSkinModelFactory::OnParamAnimatedLinkStart);
  RegisterStart("PROPERTY_LINK", &CSkinModelFactory::OnPropertyLinkStart);
  RegisterStart("PARAM", &CSkinModelFactory::OnParamStart);
  RegisterStart("FORMULA_PARAM", &CSkinModelFactory::OnFormulaParamStart);
  RegisterStart("PARAM_ANIMATOR", &CSkinModelFactory::OnParamAnimatorStart);
  RegisterStart("CURVE", &CSkinModelFactory::OnCurveStart);
  RegisterStart("FORMULA_CURVE", &CSkinModelFactory::OnFormulaCurveStart);
  RegisterStart("CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::OnCurveFromParamOverTimeStart);
  RegisterStart("CURVE_VALUE_PARAM", &CSkinModelFactory::OnCurveValueParamStart);
  RegisterStart("SURFACE", &CSkinModelFactory::OnSurfaceStart);
  RegisterStart("FORMULA_SURFACE", &CSkinModelFactory::OnFormulaSurfaceStart);
  RegisterStart("SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::OnSurfaceFromCurveOverTimeStart);
  RegisterStart("SURFACE_VALUE_PARAM", &CSkinModelFactory::OnSurfaceValueParamStart);
  RegisterStart("STRING", &CSkinModelFactory::OnStringStart);
  RegisterStart("FUNCTION_INVOKE_ACTION", &CSkinModelFactory::OnFunctionInvokeActionStart);
  RegisterStart("ACTION", &CSkinModelFactory::OnActionStart);
  RegisterStart("ACTION_TRIGGER", &CSkinModelFactory::OnActionTriggerStart);
  RegisterStart("TIMER", &CSkinModelFactory::OnTimerStart);
  RegisterStart("PROPERTY", &CSkinModelFactory::OnPropertyStart);
  // Two spellings share one handler, so they mean the same here.
  RegisterStart("PERSISTENT_PARAMS", &CSkinModelFactory::OnPersistentObjectsStart);
  RegisterStart("PERSISTENT_OBJECTS", &CSkinModelFactory::OnPersistentObjectsStart);
  RegisterStart("EXPOSED_OBJECTS", &CSkinModelFactory::OnExposedObjectsStart);
  RegisterStart("COLLECTION", &CSkinModelFactory::OnCollectionStart);
  RegisterEnd("COLLECTION", &CSkinModelFactory::OnCollectionEnd);
  RegisterStart("FOREACH", &CSkinModelFactory::OnForEachStart);
  RegisterEnd("FOREACH", &CSkinModelFactory::OnForEachEnd);
  RegisterStart("GROUP", &CSkinModelFactory::OnGroupStart);
  RegisterStart("SCRIPT", &CSkinModelFactory::OnScriptStart);
}

// Handlers of the pre-parse pass. MODEL gets a start handler but no end handler, so OnModelEnd
// does not run and no queue is executed in this pass; this relies on the handlers being reset
// beforehand.
void CSkinModelFactory::RegisterPreParseHandlers()
{
  RegisterStart("MODEL", &CSkinModelFactory::OnModelPreParse);
  for (char const* link : {"PARAM_LINK", "PARAM_TO_STRING_LINK"})
    RegisterStart(link, &CSkinModelFactory::OnLinkPreParse);
  RegisterStart("PARAM_MULTI_LINK", &CSkinModelFactory::OnMultiLinkPreParse);
  RegisterStart("PARAM_CONNECTION", &CSkinModelFactory::OnConnectionPreParse);
  for (char const* link : {"CURVE_LINK", "SURFACE_LINK"})
    RegisterStart(link, &CSkinModelFactory::OnLinkPreParse);
  RegisterStart("CURVE_MULTI_LINK", &CSkinModelFactory::OnMultiLinkPreParse);
  RegisterStart("STRING_LINK", &CSkinModelFactory::OnLinkPreParse);
  RegisterStart("STRING_MULTI_LINK", &CSkinModelFactory::OnMultiLinkPreParse);
  for (char const* link : {"PARAM_ANIMATED_LINK", "PROPERTY_LINK"})
    RegisterStart(link, &CSkinModelFactory::OnLinkPreParse);
  for (char const* object : {"PARAM", "CURVE", "SURFACE", "STRING"})
    RegisterStart(object, &CSkinModelFactory::OnObjectPreParse);
  RegisterStart("FUNCTION_INVOKE_ACTION", &CSkinModelFactory::OnFunctionInvokeActionPreParse);
  RegisterStart("ACTION", &CSkinModelFactory::OnActionPreParse);
  RegisterStart("ACTION_TRIGGER", &CSkinModelFactory::OnActionTriggerPreParse);
  RegisterStart("PROPERTY", &CSkinModelFactory::OnObjectPreParse);
  RegisterStart("PARAM_ANIMATOR", &CSkinModelFactory::OnParamSourcePreParse);
  RegisterStart("CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::OnParamSourcePreParse);
  RegisterStart("CURVE_VALUE_PARAM", &CSkinModelFactory::OnCurveValueParamPreParse);
  RegisterStart("SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::OnSurfaceFromCurvePreParse);
  RegisterStart("SURFACE_VALUE_PARAM", &CSkinModelFactory::OnSurfaceValueParamPreParse);
  RegisterStart("FORMULA_PARAM", &CSkinModelFactory::OnFormulaParamPreParse);
  RegisterStart("FORMULA_CURVE", &CSkinModelFactory::OnFormulaCurvePreParse);
  RegisterStart("FORMULA_SURFACE", &CSkinModelFactory::OnFormulaSurfacePreParse);
  for (char const* list : {"PERSISTENT_PARAMS", "PERSISTENT_OBJECTS", "EXPOSED_OBJECTS"})
    RegisterStart(list, &CSkinModelFactory::OnObjectListsPreParse);
  RegisterStart("COLLECTION", &CSkinModelFactory::OnCollectionPreParseStart);
  RegisterEnd("COLLECTION", &CSkinModelFactory::OnCollectionPreParseEnd);
  // Shares its start handler with COLLECTION but has an end handler of its own.
  RegisterStart("FOREACH", &CSkinModelFactory::OnCollectionPreParseStart);
  RegisterEnd("FOREACH", &CSkinModelFactory::OnForEachPreParseEnd);
  RegisterStart("GROUP", &CSkinModelFactory::OnGroupPreParse);
  RegisterStart("SCRIPT", &CSkinModelFactory::OnScriptPreParse);
}

// Pairs the nth name with the nth value by stepping two iterators together, so it depends on both
// walking the attributes in the same order. The loop stops at the end of the shorter walk.
void CSkinModelFactory::CopyParserDefines()
{
  if (mParser == nullptr)
    return;
  Containers::IConstNamedAttributes const& defines = mParser->GetDefines();
  Containers::IConstValueIterator<char const*>* const names = defines.CreateNamesIterator();
  Containers::IConstValueIterator<char const*>* const values = defines.CreateValuesIterator();
  if (names != nullptr && values != nullptr)
  {
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
      mDefines.SetValue(names->GetValue(), values->GetValue());
  }
  delete names;
  delete values;
}

// The reverse of CopyParserDefines: pushes mDefines into the parser. It is called before each
// parse or replay, so that the content sees these defines.
void CSkinModelFactory::ApplyDefines()
{
  if (mParser == nullptr)
    return;
  Containers::IConstValueIterator<char const*>* const names = mDefines.CreateNamesIterator();
  Containers::IConstValueIterator<char const*>* const values = mDefines.CreateValuesIterator();
  if (names != nullptr && values != nullptr)
  {
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
      mParser->AddDefine(names->GetValue(), values->GetValue());
  }
  delete names;
  delete values;
}

bool CSkinModelFactory::PreParseModelFile(char const* path)
{
  if (mParser == nullptr)
    return false;
  // Removes the create handlers that the constructor registered; otherwise they would build
  // objects during this pass.
  mParser->ResetElementHandlers();
  mParser->SetRootElementName("MODEL");
  AddMessage(2, "Pre-Parsing the model...");
  RegisterPreParseHandlers();
  ApplyDefines();
  // Remembered so that ParseModelFile does not run this pass again; Clear resets it at the end of
  // a build.
  mPreParsed = mParser->ParseFile(path);
  return mPreParsed;
}

// Runs the creating pass, after a pre-parse when the build is selective and none was done. Failure
// of either pass is logged as a type 0 message and returns false.
bool CSkinModelFactory::ParseModelFile(char const* path, bool selective)
{
  if (mParser == nullptr)
    return false;
  if (mPreParsed || !selective)
  {
    // In a CSkinModelExposure "*" is a pattern that matches every id, so CreateAction leaves out
    // no action as unreferenced.
    if (mReferencedNames != nullptr)
      mReferencedNames->AddName("*");
  }
  else if (!PreParseModelFile(path))
  {
    AddMessage(0, "Fatal error: model parsing failed");
    return false;
  }
  AddMessage(2, "Parsing the model...");
  // The pre-parse handlers may still be registered, so they are dropped before the create handlers
  // go in.
  mParser->ResetElementHandlers();
  mParser->SetRootElementName("MODEL");
  RegisterCreateHandlers();
  ApplyDefines();
  if (!mParser->ParseFile(path))
  {
    AddMessage(0, "Fatal error: model parsing failed");
    return false;
  }
  return true;
}

// ---- build -------------------------------------------------------------------------------------------

bool CSkinModelFactory::OnModelStart(Containers::IConstNamedAttributes const& attributes)
{
  BeginModel(attributes, false);
  return true;
}

// Prepares the default model for filling. OnModelStart calls it for a document, and a collection
// item build calls it directly with empty attributes. Without a default model only the prototype
// mode is stored.
bool CSkinModelFactory::BeginModel(Containers::IConstNamedAttributes const& attributes, bool prototype)
{
  mPrototypeMode = prototype;
  if (mDefaultModel == nullptr)
    return true;
  // The model stays disabled while it is half built; OnModelEnd enables it again, except in
  // prototype mode.
  mDefaultModel->Enable(false);

  // -1 stands for "not given". With refresh_time_ms 100 and clock_refresh_time 20, the object
  // "clock" gets 20 and the other timed objects get 100; with neither attribute the periods stay
  // as they are.
  const int refresh = Containers::GetIntAttribute(attributes, "refresh_time_ms", -1);
  for (auto const& entry : ListFactoryObjects(mDefaultModel->GetObjects()))
  {
    Core::IRefreshTime* const timed =
        entry.second != nullptr ? QueryInterface<Core::IRefreshTime>(*entry.second) : nullptr;
    if (timed == nullptr)
      continue;
    const std::string own = entry.first + "_refresh_time";
    const int period = Containers::GetIntAttribute(attributes, own.c_str(), -1);
    if (period != -1)
      timed->SetRefreshTime(period);
    else if (refresh != -1)
      timed->SetRefreshTime(refresh);
  }

  mDefaultModel->SetName(attributes.GetValue("id"));

  // Only a model without a target gets the switch, and only when something refers to "alive".
  // Collection items therefore publish no "alive" of their own into the owner model.
  if (mTargetModel == nullptr && mReferencedNames != nullptr && mReferencedNames->HasName("alive"))
  {
    mDefaultModel->RemoveObject("alive");
    // The switch joins the owned objects before the wrapper, so that it outlives it.
    CModelAliveSwitch* const alive = new CModelAliveSwitch(mDefaultModel);
    mDefaultModel->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CModelAliveSwitch>(alive));
    // The wrapper is given the model's own change event because the model can also be switched
    // without it, as OnModelEnd does.
    CModelAliveWrapper* const wrapper =
        new CModelAliveWrapper(alive, &CModelAliveSwitch::IsEnabled, &CModelAliveSwitch::Enable, nullptr, nullptr,
                               &mDefaultModel->GetEnableChangedEvent());
    DataModel::Objects::CParamInfo& info = wrapper->GetInfoObject();
    info.SetType(DataModel::Objects::kParamTypeBoolean);
    info.SetName("alive");
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetDefault(1.0);
    info.SetValueToText(new DataModel::Objects::CEnumToText("asleep;alive", 0), 1);
    mDefaultModel->AddParamWrapper("alive", wrapper, mReferencedNames, 1);
  }
  return true;
}

// Finishes a build in a fixed order: publish to the target, pre-link, finish collections, store
// names and compile scripts, set collection counts, link, run post-build work, clean up. Failures
// are gathered in success and most later steps still run, so one call can report several problems.
bool CSkinModelFactory::OnModelEnd()
{
  bool success = true;
  ISkinModel* const model = GetModel();

  // An item's objects enter the owner's dictionary before any queue runs, so that the commands can
  // find them there. A refused name makes the build fail, but the remaining objects are still
  // added.
  if (mTargetModel != nullptr && mDefaultModel != nullptr)
  {
    ISkinDynamicObjectsDictionary& target = mTargetModel->GetObjects();
    for (auto const& entry : ListFactoryObjects(mDefaultModel->GetObjects()))
      success = target.AddObject(entry.first.c_str(), entry.second, 0) && success;
  }

  AddMessage(2, "Pre-Linking objects (managing dynamic collections)...");
  success = RunQueue(mPreLinkQueue, true) && success;

  // True for a whole document and for a prototype item, false for an ordinary item.
  const bool finishCollections = mTargetModel == nullptr || mPrototypeMode;
  if (finishCollections)
  {
    AddMessage(2, "Pre-Compiling Collections...");
    for (CSkinCollectionBase* collection : mCollections)
      success = collection->Precompile() && success;

    IAppScriptEngine* const engine = model != nullptr ? model->PeekScriptEngine() : nullptr;
    if (engine != nullptr && mTargetModel == nullptr)
    {
      AddMessage(2, "Pre-Compiling Script Model...");
      // ExposeObject runs only further down, so objects merely marked as exposed are gathered by
      // name here and joined with those the model already exposes. One that is in both lists is
      // offered twice, and the result of adding it is ignored.
      CDynamicObjectsDictionary declared(nullptr);
      for (auto const& entry : ListFactoryObjects(model->GetObjects()))
      {
        if (mExposedNames != nullptr && mExposedNames->HasName(entry.first.c_str()))
          declared.AddObject(entry.first.c_str(), entry.second, 0);
      }
      for (auto const& entry : ListFactoryObjects(model->GetExposedObjects()))
        declared.AddObject(entry.first.c_str(), entry.second, 0);
      success = engine->DeclareObjects(declared) && success;
    }
    if (!mPrototypeMode)
    {
      // Two loops, so that every template item is disconnected before the first one is removed. A
      // prototype build keeps its template items.
      for (CSkinCollectionBase* collection : mCollections)
        collection->DisconnectTemplateItem();
      for (CSkinCollectionBase* collection : mCollections)
        collection->RemoveTemplateItem();
    }
    mCollections.clear();
  }

  mCollections.clear();

  if (!mPrototypeMode)
  {
    AddMessage(2, "Storing objects information...");
    if (model != nullptr && mDefaultModel != nullptr)
    {
      // Turns the names noted by MarkPersistentAndExposed into entries of the model. This must
      // precede RegisterObjects, which reads the exposed objects, and scripts are compiled only
      // after that.
      for (auto const& entry : ListFactoryObjects(mDefaultModel->GetObjects()))
      {
        if (mPersistentNames.HasName(entry.first.c_str()))
          model->AddPersistentObject(entry.first.c_str(), entry.second, true);
        if (mExposedNames != nullptr && mExposedNames->HasName(entry.first.c_str()))
          model->ExposeObject(entry.first.c_str(), entry.second);
      }
    }
    IAppScriptEngine* const engine = model != nullptr ? model->PeekScriptEngine() : nullptr;
    if (engine != nullptr)
    {
      if (mTargetModel == nullptr)
      {
        AddMessage(2, "Building Script Model...");
        success = engine->RegisterObjects(model->GetExposedObjects()) && success;
      }
      AddMessage(2, "Compiling Scripts...");
      success = engine->CompileScripts(mLog) && success;
    }
  }

  AddMessage(2, "Setting up collections count...");
  // The counts are set only for a real build without failures so far; otherwise the commands are
  // thrown away. Their own result does not change success.
  RunQueue(mCollectionCountQueue, !mPrototypeMode && success);

  AddMessage(2, "Linking objects...");
  // Links run even after a failure, and before the post-build queue, so a link command may still
  // queue post-build work for this same build.
  success = RunQueue(mLinkQueue, true) && success;

  AddMessage(2, "Executing Post Build Commands");
  success = RunQueue(mPostBuildQueue, true) && success;

  AddMessage(2, "Cleaning...");
  Clear();
  // A prototype's model stays disabled, as BeginModel left it.
  if (!mPrototypeMode && mDefaultModel != nullptr)
    mDefaultModel->Enable(true);
  return success;
}

// Resets what belongs to one build, so that the next one starts without old names or commands.
// Defines, action types and the post-build queue are kept.
void CSkinModelFactory::Clear()
{
  mPersistentNames.ClearNames();
  mScriptCounters.clear();
  mPreParsed = false;
  mPreLinkQueue.clear();
  mCollectionCountQueue.clear();
  mLinkQueue.clear();
  mRecordedItems.clear();
}

// Only notes the id; the object itself need not exist yet, since OnModelEnd looks the names up
// later. Any value other than "true" counts as not set.
void CSkinModelFactory::MarkPersistentAndExposed(Containers::IConstNamedAttributes const& attributes, char const* id)
{
  if (Containers::AttributeEquals(attributes, "persistent", "true"))
    mPersistentNames.AddName(id);
  if (mExposedNames != nullptr && Containers::AttributeEquals(attributes, "exposed", "true"))
    mExposedNames->AddName(id);
}

} // namespace AppEngine
} // namespace Corvel
