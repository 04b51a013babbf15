#pragma once
// CSkinModelFactory: the builder of a MODEL section's objects. Declared here with what the registry's
// custom action glue uses: the target model (or the default model) with its objects dictionary and its
// referenced and exposed names, the message log, the queue of connect commands that run once the model is
// built, and the registered custom action types with their two passes.

#include <memory>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "Corvel/AppEngine/ICustomAction.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"

namespace Corvel
{
namespace AppEngine
{

class CSkinParser;

class CSkinModelFactory
{
public:
  // A registered custom ACTION type: its name and factory.
  class CCustomActionType
  {
  public:
    // factory held with the ownership mode (1: deleted with the record).
    CCustomActionType(char const* name, ICustomActionFactory const* factory, int ownershipMode,
                      CSkinModelFactory* owner);
    CCustomActionType(CCustomActionType const&) = delete;
    CCustomActionType& operator=(CCustomActionType const&) = delete;

    // Creation pass of one ACTION element of this type.
    bool CreateAction(Containers::IConstNamedAttributes const& attributes);
    // Pre-parse pass of the same element: records the names the action asks for.
    bool PreParseAction(Containers::IConstNamedAttributes const& attributes);

    char const* GetName() const { return mName.GetText(); }

  private:
    Core::CCharString mName;
    Core::TOwnership<ICustomActionFactory const> mFactory;
    CSkinModelFactory* mOwner;
  };

  CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* defaultModel, ISkinModel* targetModel);
  virtual ~CSkinModelFactory();

  CSkinModelFactory(CSkinModelFactory const&) = delete;
  CSkinModelFactory& operator=(CSkinModelFactory const&) = delete;

  // Stores the target (null allowed) and takes the dictionary and name sets of the effective model again.
  void SetTargetModel(ISkinModel* targetModel);

  // The target model when set, else the default model.
  ISkinModel* GetModel() const { return mTargetModel != nullptr ? mTargetModel : mDefaultModel; }
  ISkinModel* GetDefaultModel() const { return mDefaultModel; }
  ISkinModel* GetTargetModel() const { return mTargetModel; }
  ISkinDynamicObjectsDictionary* GetObjectsDictionary() const { return mObjects; }
  ISkinModelExposure* GetReferencedNames() const { return mReferencedNames; }
  ISkinModelExposure* GetExposedNames() const { return mExposedNames; }
  Core::IMessageLog* GetLog() const { return mLog; }
  CSkinParser* GetParser() const { return mParser; }

  // Queues a connect command (owned) that runs once the model is built.
  void AddLinkCommand(Core::TIReturnCommand<bool>* command);
  // Runs the queued commands in order and empties the queue; true when every command succeeded.
  bool RunLinkCommands();
  int GetLinkCommandsCount() const { return static_cast<int>(mLinkQueue.size()); }

  // Hands the factory the message log and registers it under name; false (and the record destroyed, with
  // the factory when owned) for a null or empty name or one already registered.
  bool RegisterCustomActionType(char const* name, ICustomActionFactory* factory, int ownershipMode);
  bool UnregisterCustomActionType(char const* name);
  CCustomActionType* FindCustomActionType(char const* name) const;

private:
  typedef boost::unordered_map<char const*, CCustomActionType*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
      CustomActionTypes;

  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> mLinkQueue;
  Core::IMessageLog* mLog;
  CSkinParser* mParser;
  ISkinModel* mDefaultModel;
  ISkinModel* mTargetModel;
  ISkinDynamicObjectsDictionary* mObjects;
  ISkinModelExposure* mReferencedNames;
  ISkinModelExposure* mExposedNames;
  CustomActionTypes mCustomActionTypes;
};

// Reads "enabled" (prefixed; true unless exactly "false") into object and publishes its enable state as
// the parameter "id" + ".enabled" when the referenced names hold that name. Returns the registration
// result, else true.
bool ParseEnabled(CSkinModelFactory& factory, Core::IEnable* object,
                  Containers::IConstNamedAttributes const& attributes, char const* prefix);
// Copies the prefixed "name" and "comment" into info (null when absent).
void ParseNameAndComment(DataModel::IObjectInfo& info, Containers::IConstNamedAttributes const& attributes,
                         char const* prefix);

} // namespace AppEngine
} // namespace Corvel
