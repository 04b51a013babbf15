#pragma once
// CSkinModelFactory: the builder of a MODEL section (of a skin, a model file or a collection item). It
// registers the element builders with the CVML reader, and its builders create the model objects in the
// default model, test names against the referenced-names set and queue what refers to other objects by
// name. When the MODEL element closes, OnModelEnd runs the build phases: publishing into the target model,
// the collection phases, the script model, persistent and exposed objects, the scripts, the connect
// commands ("Linking objects...") and the post-build commands; the model stays disabled from BeginModel
// until the last phase. One factory serves one build on one thread.
//
// The common attribute readers of the MODEL elements (ParseParamInfo, ParseValueFormat, ParseEnabled ...)
// are declared after the class.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/AppEngine/ICustomAction.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/DataModel/ICapture.h"
#include "Corvel/DataModel/IReverse.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel
{
namespace Math
{
template <class I>
class TIParametrizedFunction;
} // namespace Math

namespace AppEngine
{

class CSkinParser;
class CSkinCollectionBase;
class CSkinCollection;
class CForEachSkinCollection;
class ISkinCollectionItemFactory;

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

  typedef Core::TArgReturnCommand<CSkinModelFactory, bool, Containers::IConstNamedAttributes const&> CStartHandler;
  typedef Core::TReturnCommand<CSkinModelFactory, bool> CEndHandler;

  // The longest history a recording element may ask for, in samples and in curve snapshots.
  static constexpr int kMaxHistorySamples = 100000;
  static constexpr int kMaxHistoryCurves = 10000;

  // parser may be null (then nothing is registered and no define is copied); targetModel may be null.
  CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* defaultModel, ISkinModel* targetModel);
  // Clears, then releases the custom action types.
  virtual ~CSkinModelFactory();

  CSkinModelFactory(CSkinModelFactory const&) = delete;
  CSkinModelFactory& operator=(CSkinModelFactory const&) = delete;

  // Forwards to the target model, or the default model; returns the factory set before.
  virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory);
  // The engine of the target model, or the default model; never created here.
  IAppScriptEngine* PeekScriptEngine();

  // Stores the target (null allowed) and takes the dictionary and name sets of the effective model again.
  void SetTargetModel(ISkinModel* targetModel);
  // The capture side of the skin's user interface: triggers keep its edit open until their action ran.
  void SetActionMonitor(Core::ICapture* monitor) { mActionMonitor = monitor; }
  Core::ICapture* GetActionMonitor() const { return mActionMonitor; }
  void AddPersistentName(char const* name) { mPersistentNames.AddName(name); }

  // The target model when set, else the default model.
  ISkinModel* GetModel() const { return mTargetModel != nullptr ? mTargetModel : mDefaultModel; }
  ISkinModel* GetDefaultModel() const { return mDefaultModel; }
  ISkinModel* GetTargetModel() const { return mTargetModel; }
  ISkinDynamicObjectsDictionary* GetObjectsDictionary() const { return mObjects; }
  ISkinModelExposure* GetReferencedNames() const { return mReferencedNames; }
  ISkinModelExposure* GetExposedNames() const { return mExposedNames; }
  CSkinModelExposure& GetPersistentNames() { return mPersistentNames; }
  Core::IMessageLog* GetLog() const { return mLog; }
  CSkinParser* GetParser() const { return mParser; }
  // The paths the user chose in this skin's dialogs, shared by its actions (SkinFileGate.h).
  std::shared_ptr<CSkinFileGrants> const& GetFileGrants() const { return mFileGrants; }
  // The widget the skin is shown in, handed to the actions it makes for their boxes and dialogs.
  void SetBoxOwner(GUI::IWidget* owner) { mBoxOwner = owner; }
  GUI::IWidget* GetBoxOwner() const { return mBoxOwner; }
  bool IsPrototypeMode() const { return mPrototypeMode; }
  Containers::CNamedAttributes const& GetDefines() const { return mDefines; }
  // The define table handed to the parser before each pass.
  Containers::CNamedAttributes& GetDefines() { return mDefines; }

  // Queues a connect command (owned) for "Linking objects...".
  void AddLinkCommand(Core::TIReturnCommand<bool>* command);
  // Runs the queued connect commands in order, deletes them and empties the queue; true when every
  // command succeeded.
  bool RunLinkCommands();
  int GetLinkCommandsCount() const { return static_cast<int>(mLinkQueue.size()); }
  // Queues a command (owned) run after the connect commands.
  void AddPostBuildCommand(Core::TIReturnCommand<bool>* command);

  // Hands the factory the message log and registers it under name; false (and the record destroyed, with
  // the factory when owned) for a null or empty name or one already registered.
  bool RegisterCustomActionType(char const* name, ICustomActionFactory* factory, int ownershipMode);
  bool UnregisterCustomActionType(char const* name);
  CCustomActionType* FindCustomActionType(char const* name) const;

  // The element handlers of the creation pass and of the pre-parse pass.
  void RegisterCreateHandlers();
  void RegisterPreParseHandlers();
  // Hands every define of the factory to the parser.
  void ApplyDefines();

  // Reads a model file: with selective set and no pre-parse done, a pre-parse pass first records the
  // referenced names; otherwise every object of the file is created.
  bool ParseModelFile(char const* path, bool selective);
  // The pre-parse pass alone; its result is kept in the pre-parsed flag.
  bool PreParseModelFile(char const* path);

  // The opening MODEL tag: disables the default model, applies refresh periods to the objects it already
  // holds, names it and publishes "alive" when referenced.
  bool BeginModel(Containers::IConstNamedAttributes const& attributes, bool prototype);
  // The build phases at the closing MODEL tag; true when every phase succeeded.
  bool OnModelEnd();
  // Empties the persistent names, the script counters and the pre-link, collection-count and link
  // queues; clears the pre-parsed flag.
  void Clear();

  // Element builders of the creation pass.
  bool OnModelStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamAnimatorStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCurveStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCurveFromParamOverTimeStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCurveValueParamStart(Containers::IConstNamedAttributes const& attributes);
  bool OnSurfaceStart(Containers::IConstNamedAttributes const& attributes);
  bool OnSurfaceFromCurveOverTimeStart(Containers::IConstNamedAttributes const& attributes);
  bool OnSurfaceValueParamStart(Containers::IConstNamedAttributes const& attributes);
  bool OnStringStart(Containers::IConstNamedAttributes const& attributes);
  bool OnPropertyStart(Containers::IConstNamedAttributes const& attributes);
  bool OnFormulaParamStart(Containers::IConstNamedAttributes const& attributes);
  bool OnFormulaCurveStart(Containers::IConstNamedAttributes const& attributes);
  bool OnFormulaSurfaceStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamToStringLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamMultiLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamConnectionStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCurveLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnSurfaceLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCurveMultiLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnStringLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnStringMultiLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnParamAnimatedLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnPropertyLinkStart(Containers::IConstNamedAttributes const& attributes);
  bool OnActionStart(Containers::IConstNamedAttributes const& attributes);
  bool OnFunctionInvokeActionStart(Containers::IConstNamedAttributes const& attributes);
  bool OnActionTriggerStart(Containers::IConstNamedAttributes const& attributes);
  bool OnTimerStart(Containers::IConstNamedAttributes const& attributes);
  bool OnPersistentObjectsStart(Containers::IConstNamedAttributes const& attributes);
  bool OnExposedObjectsStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCollectionStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCollectionEnd();
  bool OnForEachStart(Containers::IConstNamedAttributes const& attributes);
  bool OnForEachEnd();
  bool OnGroupStart(Containers::IConstNamedAttributes const& attributes);
  bool OnScriptStart(Containers::IConstNamedAttributes const& attributes);

  // Element handlers of the pre-parse pass: they create nothing and record the names an element refers
  // to in the referenced-names set.
  bool OnModelPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnLinkPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnMultiLinkPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnConnectionPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnObjectPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnFunctionInvokeActionPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnActionPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnActionTriggerPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnParamSourcePreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnCurveValueParamPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnSurfaceFromCurvePreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnSurfaceValueParamPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnFormulaParamPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnFormulaCurvePreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnFormulaSurfacePreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnObjectListsPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnCollectionPreParseStart(Containers::IConstNamedAttributes const& attributes);
  bool OnCollectionPreParseEnd();
  bool OnForEachPreParseEnd();
  bool OnGroupPreParse(Containers::IConstNamedAttributes const& attributes);
  bool OnScriptPreParse(Containers::IConstNamedAttributes const& attributes);

  // Records every input name of a compiled formula (kept by the caller); without a formula logs
  // "<id>: cannot create object (invalid formula)" and returns false. Instantiated for IConstant,
  // IFunction and IBinaryFunction.
  template <class TFunction>
  bool RecordFormulaInputs(char const* id, Math::TIParametrizedFunction<TFunction> const* formula);
  // Gives the item factory (owned) to the pending COLLECTION, or deletes it when none is pending; true.
  bool TakeCollectionContent(ISkinCollectionItemFactory* factory);
  // The same for the pending FOREACH.
  bool TakeForEachContent(ISkinCollectionItemFactory* factory);
  // Records the value of the named attribute when the element has one.
  void RecordReferencedId(Containers::IConstNamedAttributes const& attributes, char const* attributeName);
  bool IsPreParsed() const { return mPreParsed; }

  // Logs text with type (0 error, 1 warning, 2 information) at level 0.
  void AddMessage(int type, char const* text) const;
  // The name of the element being read, or empty.
  char const* GetCurrentElementName() const;

private:
  std::shared_ptr<CSkinFileGrants> mFileGrants = std::make_shared<CSkinFileGrants>();
  GUI::IWidget* mBoxOwner = nullptr;
  typedef boost::unordered_map<char const*, CCustomActionType*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
      CustomActionTypes;
  typedef std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> CommandQueue;

  void RegisterStart(char const* name, bool (CSkinModelFactory::*handler)(Containers::IConstNamedAttributes const&));
  void RegisterEnd(char const* name, bool (CSkinModelFactory::*handler)());
  void CopyParserDefines();
  // Runs every command of queue in order (when run is set), deletes them and empties it; the AND of the
  // results.
  static bool RunQueue(CommandQueue& queue, bool run);
  // The history duration an element asks for, or the default when it would keep more than maxSamples.
  int ReadHistoryDuration(Containers::IConstNamedAttributes const& attributes, char const* id, int periodMs,
                          int maxSamples);
  // Adds the id to the persistent and exposed names as the attributes ask.
  void MarkPersistentAndExposed(Containers::IConstNamedAttributes const& attributes, char const* id);
  // The shared steps of the recording elements: refresh period, duration (at most maxSamples entries), name,
  // comment and pause read into history and info; add registers history (false ends the element); connect
  // is linked to the object named by sourceAttribute and the pause switch is published.
  template <class THistory, class TInfo, class TAdd, class TSource>
  bool BuildHistory(Containers::IConstNamedAttributes const& attributes, char const* id, THistory* history,
                    TInfo& info, int maxSamples, TAdd add, void (THistory::*connect)(TSource*),
                    char const* sourceAttribute);
  // The script engine of the target model, else the default model (created on demand).
  IAppScriptEngine* GetScriptEngine();
  // Records the id when the element is marked persistent or exposed.
  void RecordMarkedId(Containers::IConstNamedAttributes const& attributes);
  // The closing tag of a COLLECTION or FOREACH (creation pass): its recorded content becomes the item factory.
  bool TakeRecordedContent(bool forEach);
  // The closing tag of a recorded COLLECTION or FOREACH: replays its content once as a generic item.
  bool ReplayRecordedItem(bool forEach);
  // The common part of the multi-link elements: trigger condition, ends and "enabled".
  template <class TLink>
  bool QueueMultipleLinkEnds(Containers::IConstNamedAttributes const& attributes, TLink* link);

  CommandQueue mPreLinkQueue;
  std::vector<CSkinCollectionBase*> mCollections;
  CommandQueue mCollectionCountQueue;
  CommandQueue mLinkQueue;
  CommandQueue mPostBuildQueue;
  CSkinModelExposure mPersistentNames;
  Core::IMessageLog* mLog;
  CSkinParser* mParser;
  ISkinModel* mDefaultModel;
  ISkinModel* mTargetModel;
  ISkinDynamicObjectsDictionary* mObjects;
  ISkinModelExposure* mReferencedNames;
  ISkinModelExposure* mExposedNames;
  bool mPreParsed;
  Containers::CNamedAttributes mDefines;
  std::map<std::string, int> mScriptCounters;
  CustomActionTypes mCustomActionTypes;
  Core::ICapture* mActionMonitor;
  bool mPrototypeMode;
  // The COLLECTION and FOREACH whose content is being recorded (creation pass), or null.
  CSkinCollection* mPendingCollection = nullptr;
  CForEachSkinCollection* mPendingForEach = nullptr;
  // The attributes of the COLLECTION and FOREACH elements whose content the pre-parse pass records.
  std::vector<std::unique_ptr<Containers::CNamedAttributes>> mRecordedItems;
};

// ---- Common attribute readers of the MODEL elements ---------------------------------------------------
// Attribute names are the prefix (null or empty: none) followed by the base name. A reader that publishes a
// property of an object names it id + "." + prefix + base name and publishes it only when the element has a
// non-empty "id" and the referenced names hold that name; it then returns the registration's result.

// "from" and "to" into the outputs; false with "<element>: invalid link, missing <name> attribute." when
// one is missing or empty ("to" when both are).
bool ReadLinkEnds(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes, std::string& from,
                  std::string& to);
// The same with "id1", "id2" and ": invalid connection, missing ".
bool ReadConnectionEnds(CSkinModelFactory& factory, Containers::IConstNamedAttributes const& attributes,
                        std::string& id1, std::string& id2);
// The text-format attributes (no prefix) into format; an invalid "value_format" is a warning and keeps the
// format. Always true.
bool ParseValueFormat(CSkinModelFactory& factory, DataModel::Objects::CParamValueToText& format,
                      Containers::IConstNamedAttributes const& attributes);
// Whether a "value_format" text is one ParseValueFormat takes: empty, or only ".#+- " and digits.
bool IsAcceptedValueFormat(char const* valueFormat);
// Type, range, default, unit, name, comment, text format and enumeration texts into info.
bool ParseParamInfo(CSkinModelFactory& factory, DataModel::Objects::CParamInfo& info,
                    Containers::IConstNamedAttributes const& attributes, char const* prefix);
// Reads "reverse" (true only for "true") and publishes ".reverse".
bool ParseReverse(CSkinModelFactory& factory, DataModel::IReverse* object,
                  Containers::IConstNamedAttributes const& attributes, char const* prefix);
// Reads "enabled" (prefixed; true unless exactly "false") into object and publishes ".enabled".
bool ParseEnabled(CSkinModelFactory& factory, Core::IEnable* object,
                  Containers::IConstNamedAttributes const& attributes, char const* prefix);
// Reads the refresh period (attribute name null: "refresh_time_ms") and publishes it with the object's
// earlier period as default.
bool ParseRefreshTime(CSkinModelFactory& factory, Core::IRefreshTime* object,
                      Containers::IConstNamedAttributes const& attributes, char const* attributeName);
// Copies the prefixed "name" and "comment" into info (null when absent).
void ParseNameAndComment(DataModel::IObjectInfo& info, Containers::IConstNamedAttributes const& attributes,
                         char const* prefix);
// Adds every ";"-separated name of text to names (the factory's referenced names when null).
void AddIdList(CSkinModelFactory& factory, char const* text, ISkinModelExposure* names);
// The whole file as a new zero-terminated text (delete[] by the caller; null for an empty file); only a
// regular file within the size bound of skin documents is read.
bool ReadWholeFile(char const* path, char*& text, Core::IMessageLog* log);

} // namespace AppEngine
} // namespace Corvel
