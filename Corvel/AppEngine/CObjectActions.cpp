/*
 * Loads, saves, copies and pastes the value of one model object on a skin's request, and registers
 * the built-in action types by name. Connect looks up the objects named by the attributes, Execute
 * does the work, and Disconnect drops the borrowed pointers. File loads and saves first check the
 * root folders, then resolve the path and check it against the roots and the user's grants, and
 * only then touch the file. The dialog actions wrap an inner load or save action and hand it the
 * path the user picked. Loading and pasting hold the model asleep while the value is written into
 * the object.
 */
#include "Corvel/AppEngine/CObjectActions.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "Corvel/AppEngine/CDialogActions.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/ModelState/ModelObjectValues.h"
#include "Corvel/System/CClipboard.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace AppEngine {

using namespace DataModel::Objects;

namespace {

std::string NormalizedPath(std::string const& path)
{
  System::CFilePath normal(path.c_str());
  normal.Normalize();
  return normal.GetText();
}

std::string Text(char const* text) { return text != nullptr ? text : ""; }

int ParamIndex(IConstCaptureParam const* param)
{
  if (param == nullptr)
    return -1;
  const double value = param->GetValue();
  // The range test keeps the cast defined: NaN and values too large for an int give -1, the same
  // as no parameter. The fraction is dropped, so 2.9 gives 2.
  return std::fabs(value) < 2147483647.0 ? static_cast<int>(value) : -1;
}

// Resolves an optional reference: an empty id gives null and leaves ok alone, while an id that
// cannot be resolved clears ok. It never sets ok back to true, so several calls can be chained on
// one flag.
template <class T>
T* ResolveIf(IAppModelConnect& model, std::string const& id, Core::IMessageLog* log, char const* kind, bool& ok)
{
  if (id.empty())
    return nullptr;
  T* const object = ResolveModelObject<T>(model, id.c_str(), log, kind);
  ok = object != nullptr && ok;
  return object;
}

Runtime::IDynamicObject* FindReported(IAppModelConnect& model, std::string const& id, Core::IMessageLog* log)
{
  // An empty id gives null without a report; only an id that names nothing is reported.
  if (id.empty())
    return nullptr;
  Runtime::IDynamicObject* const object = model.FindObject(id.c_str());
  if (object == nullptr)
    ReportUnresolvedObject(log, id.c_str(), nullptr);
  return object;
}

ICaptureParam* FindAlive(IAppModelConnect& model)
{
  // A model without a writable "alive" parameter gives null without a report, and CAsleep then
  // does nothing.
  Runtime::IDynamicObject* const object = model.FindObject("alive");
  return object != nullptr ? QueryInterface<ICaptureParam>(*object) : nullptr;
}

// Holds the model asleep (alive at 0) while a value is read, when it was awake.
class CAsleep
{
public:
  // A model already at 0 is stored as null, so the destructor does not wake a model that somebody
  // else put to sleep. This also makes nested use harmless: only the outermost instance restores
  // the value.
  explicit CAsleep(ICaptureParam* alive) : mAlive(alive != nullptr && alive->GetValue() != 0.0 ? alive : nullptr)
  {
    if (mAlive != nullptr)
      mAlive->SetValue(0.0);
  }
  ~CAsleep()
  {
    if (mAlive != nullptr)
      mAlive->SetValue(1.0);
  }
  CAsleep(CAsleep const&) = delete;
  CAsleep& operator=(CAsleep const&) = delete;

private:
  ICaptureParam* mAlive;
};

std::string ClipboardDataType(Runtime::IDynamicObject const& object)
{
  // Copy and paste must build the same text for a value to be found again, so both use this
  // function. An object without a type id yields the prefix alone.
  return std::string(kObjectClipboardTypePrefix) + Text(GetModelObjectTypeID(object));
}

char const* OrNull(std::string const& text) { return text.empty() ? nullptr : text.c_str(); }

std::string Quoted(std::string const& text) { return "\"" + text + "\""; }

constexpr char const* kNothingLoaded = "; nothing was loaded.";
constexpr char const* kNothingWritten = "; nothing was written.";

// Where a load or save reads or writes: the path (from the string when there is one) resolved against
// the roots.
void ResolveObjectFilePath(std::string const& literal, IConstCaptureString const* string,
                           std::vector<std::string> const& roots, IConstCaptureParam const* rootIndexParam,
                           bool mustExist, std::string& path)
{
  // A connected string wins over the literal path even when its text is empty.
  path = NormalizedPath(string != nullptr ? StringValue(string) : literal);
  // The mustExist flag counts only together with an index parameter; without one the path is
  // resolved with no preferred root (-1) and no demand that the file exists.
  if (rootIndexParam != nullptr)
    ResolveRootPath(roots, path, mustExist, ParamIndex(rootIndexParam));
  else
    ResolveRootPath(roots, path, false, -1);
}

} // namespace

// ---- load and save -----------------------------------------------------------------------------------------

CObjectFileAction::CObjectFileAction(Containers::IConstNamedAttributes const& attributes, char const* objectId,
                                     char const* filePathStringId)
    : mApplicativeType(AttributeText(attributes, "applicative_type")),
      mFilePath(NormalizedPath(AttributeText(attributes, "file_path"))),
      mRootIndexParamId(AttributeText(attributes, "root_path_index_param_id")),
      mObjectId(Text(objectId)),
      mFilePathStringId(Text(filePathStringId))
{
  // The whole list is normalized before it is split, so the roots have the same form as the paths
  // later compared with them.
  SplitRootPaths(mRoots, NormalizedPath(AttributeText(attributes, "root_path")).c_str());
}

void CObjectFileAction::SetFilePath(char const* path)
{
  // Replaces the literal path only. A connected path string would still win in ResolvePath, which
  // is why the dialog actions build their inner action without a string id.
  mFilePath = NormalizedPath(Text(path));
  // From here on RootsRefusal and ResolvePath accept the path without their folder checks, because
  // the user picked it. The flag is not cleared again in this class's code here.
  mChosenByUser = true;
  GetFileGrants().Grant(mFilePath);
}

bool CObjectFileAction::ConnectObjectAndPath(IAppModelConnect& model)
{
  mObject = FindReported(model, mObjectId, GetLog());
  // The object is required, whereas the path string and the root index matter only when the
  // attributes name them. All three are looked up even after a failure, so one Connect reports
  // each missing id.
  bool ok = mObject != nullptr;
  mFilePathString = ResolveIf<IConstCaptureString>(model, mFilePathStringId, GetLog(), "object", ok);
  mRootIndexParam = ResolveIf<IConstCaptureParam>(model, mRootIndexParamId, GetLog(), "parameter", ok);
  return ok;
}

void CObjectFileAction::DisconnectObjectAndPath()
{
  mObject = nullptr;
  mFilePathString = nullptr;
  mRootIndexParam = nullptr;
}

std::string CObjectFileAction::RootsRefusal() const
{
  // Returns "" when the roots may be used, else the reason. It must run before ResolvePath, which
  // trusts mRoots as the limit for the path.
  if (mChosenByUser)
    return "";
  for (std::string const& root : mRoots)
  {
    if (!IsInsideRoots(GetSkinFolders(), root) && !IsInsideRoots(GetUserDataFolders(), root))
      return "the root folder " + Quoted(root) + " lies outside the skin's folders and the user data folders";
  }
  return "";
}

std::string CObjectFileAction::ResolvePath(bool forLoad, std::string& path) const
{
  ResolveObjectFilePath(mFilePath, mFilePathString, mRoots, mRootIndexParam, forLoad, path);
  // A path granted earlier, for instance by a file dialog, needs no root and no skin folder.
  if (mChosenByUser || GetFileGrants().Holds(path))
    return "";
  // Checked after resolving, so a path string that leads out of the roots is caught in its final
  // form. With no roots given, this limit does not apply.
  if (!mRoots.empty() && !IsInsideRoots(mRoots, path))
    return Quoted(path) + " lies outside the action's root folders";
  if (!forLoad)
    return "";  // where a write may go at all the write gate decides
  return SkinReadRefusal(GetSkinFolders(), &GetFileGrants(), path);
}

CLoadObjectAction::CLoadObjectAction(Containers::IConstNamedAttributes const& attributes, char const* objectId,
                                     char const* filePathStringId)
    : CObjectFileAction(attributes, objectId, filePathStringId)
{
}

bool CLoadObjectAction::Connect(IAppModelConnect& model)
{
  bool const ok = ConnectObjectAndPath(model);
  mAlive = FindAlive(model);
  return ok;
}

void CLoadObjectAction::Disconnect()
{
  DisconnectObjectAndPath();
  mAlive = nullptr;
}

void CLoadObjectAction::Execute()
{
  std::string path;
  // The refusal text doubles as the state of the steps below: each one runs only while it is
  // empty, and the first reason found is the one reported.
  std::string refusal = RootsRefusal();
  if (refusal.empty())
    refusal = ResolvePath(true, path);
  // Read from the file the skin's rule opened beneath the allowed folder.
  std::string bytes;
  System::EReadResult read = System::kReadFailed;
  // The read can fail in two ways: it fills refusal when the skin may not read there, or returns
  // something other than kReadDone. The second case is reported further down, together with files
  // that do not parse.
  if (refusal.empty())
    read = ReadSkinFile(GetSkinFolders(), &GetFileGrants(), path, Serialization::CXmlDataObject::kMaxFileBytes, bytes,
                        refusal);
  if (!refusal.empty())
  {
    // A read refused where the skin may not read already says so.
    std::string const notRead = "; not read";
    // For "a; not read" (11 characters) the comparison starts at 1 and matches, so nothing is
    // appended. The size test comes first because a shorter text would make the subtraction wrap
    // around.
    bool const said = refusal.size() >= notRead.size() &&
                      refusal.compare(refusal.size() - notRead.size(), notRead.size(), notRead) == 0;
    ReportRefusal("LoadObject: " + refusal + (said ? "" : notRead));
    return;
  }
  Serialization::CXmlDataObject document("Root");
  if (read != System::kReadDone || !document.Parse(bytes.data(), bytes.size()))
  {
    ReportRefusal("LoadObject: " + Quoted(path) +
                  (System::FileExists(path.c_str()) ? " is not a data file that can be read" : " does not exist") +
                  kNothingLoaded);
    return;
  }
  bool ok = true;
  if (mObject != nullptr)
  {
    bool accepted = true;
    char* text = nullptr;
    // The type is compared only when both the file and the action carry one; a file without the
    // tag is accepted.
    if (document.HasItem("applicative_type") && !mApplicativeType.empty())
    {
      accepted = document.ReadString("applicative_type", text) && Text(text) == mApplicativeType;
      delete[] text;
      // Cleared so that the second delete[] below cannot free the same text again if the next
      // ReadString leaves the pointer untouched.
      text = nullptr;
    }
    char const* const dataType = GetModelObjectTypeID(*mObject);
    // The same rule for the kind of object: the file's type must equal the target's, unless either
    // has none. This keeps, say, a string's content from being read into a parameter.
    if (accepted && document.HasItem("data_type") && dataType != nullptr && dataType[0] != '\0')
    {
      accepted = document.ReadString("data_type", text) && Text(text) == dataType;
      delete[] text;
    }
    if (accepted)
    {
      // Scoped to the read alone, so the model is awake again before a failure is reported.
      CAsleep asleep(mAlive);
      ok = ReadModelObjectValue(document, "content", *mObject);
    }
    else
      ok = false;
  }
  if (!ok)
    ReportRefusal("LoadObject: " + Quoted(path) + " holds no value the object takes" + kNothingLoaded);
}

CSaveObjectAction::CSaveObjectAction(Containers::IConstNamedAttributes const& attributes, char const* objectId,
                                     char const* filePathStringId)
    : CObjectFileAction(attributes, objectId, filePathStringId)
{
}

bool CSaveObjectAction::Connect(IAppModelConnect& model) { return ConnectObjectAndPath(model); }

void CSaveObjectAction::Disconnect() { DisconnectObjectAndPath(); }

void CSaveObjectAction::Execute()
{
  if (mObject == nullptr)
    return;
  std::string path;
  std::string refusal = RootsRefusal();
  if (refusal.empty())
    refusal = ResolvePath(false, path);
  if (!refusal.empty())
  {
    ReportRefusal("SaveObject: " + refusal + kNothingWritten);
    return;
  }
  // Made before the value is written out, so a refused target costs no serialization. The same
  // target object then does the writing, so the check and the write concern one place.
  CSkinWriteTarget const target(GetSkinFolders(), &GetFileGrants(), path);
  if (!target.Refusal().empty())
  {
    ReportRefusal("SaveObject: " + target.Refusal() + kNothingWritten);
    return;
  }
  Serialization::CXmlDataObject document("Export");
  char* text = nullptr;
  // The first step that fails stops the chain. The whole document exists in memory before the file
  // is touched, so a value that cannot be written leaves an existing file as it was.
  bool const made = document.WriteString("applicative_type", mApplicativeType.c_str()) &&
                    document.WriteString("data_type", Text(GetModelObjectTypeID(*mObject)).c_str()) &&
                    WriteModelObjectValue(document, "content", *mObject) && document.Print(text) && text != nullptr;
  if (!made)
    ReportRefusal("SaveObject: the object has no value that can be saved" + std::string(kNothingWritten));
  else if (!target.Write(text, std::strlen(text)))
    ReportRefusal("SaveObject: " + Quoted(path) + " could not be written (" + std::strerror(errno) + ")" +
                  kNothingWritten);
  // Reached by the failing branches too; when Print was never called the pointer is null and
  // delete[] does nothing.
  delete[] text;
}

// ---- load and save dialogs -------------------------------------------------------------------------------

namespace {

void PrepareDialog(GUI::Dialogs::CFileDialog& dialog, bool treatPackages, std::string const& defaultFolder,
                   std::string const& title, std::string const& fileTypes)
{
  dialog.SetTreatPackagesAsFolders(treatPackages);
  if (!defaultFolder.empty())
  {
    // The default folder is created on the spot when missing, even if the user then cancels the
    // dialog.
    if (!System::FileExists(defaultFolder.c_str()))
      System::CreateFolders(defaultFolder.c_str());
    dialog.SetInitialFolder(defaultFolder.c_str());
  }
  dialog.SetTitle(title.c_str());
  dialog.SetFilter(nullptr, fileTypes.c_str());
}

std::string FileTypesOf(Containers::IConstNamedAttributes const& attributes)
{
  // An absent attribute means all files, which AttributeText could not tell from an empty one; an
  // attribute that is present but empty stays empty.
  char const* const types = attributes.GetValue("file_types");
  return types != nullptr ? types : "*";
}

} // namespace

// The inner load action reads the same attributes, so it has the same object, applicative type and
// roots. It gets no path string, leaving the dialog's choice as the path it uses. For open_bundles
// only the exact text "false" turns the option off.
CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(Containers::IConstNamedAttributes const& attributes)
    : mTreatPackagesAsFolders(AttributeText(attributes, "open_bundles") != "false"),
      mTitle(AttributeText(attributes, "title")),
      mDefaultFolder(NormalizedPath(AttributeText(attributes, "default_path"))),
      mResultParamId(AttributeText(attributes, "result_param_id")),
      mLoad(attributes, attributes.GetValue("object_id"), nullptr),
      mFileTypes(FileTypesOf(attributes))
{
}

bool CLaunchObjectLoadDialogAction::Connect(IAppModelConnect& model)
{
  // The inner action needs the skin's folders and grants before it can run, so Connect must come
  // before Execute.
  ShareSkinWith(mLoad);
  // The log is lent for the lookup only, so that unresolved ids of the inner action reach the same
  // log; the former one is put back right after.
  Core::IMessageLog* const previous = mLoad.SetLog(GetLog());
  bool ok = mLoad.Connect(model);
  mLoad.SetLog(previous);
  mResultParam = ResolveIf<ICaptureParam>(model, mResultParamId, GetLog(), "writable parameter", ok);
  return ok;
}

void CLaunchObjectLoadDialogAction::Disconnect()
{
  mLoad.Disconnect();
  mResultParam = nullptr;
}

void CLaunchObjectLoadDialogAction::Execute()
{
  GUI::Dialogs::CFileOpenDialog dialog;
  PrepareDialog(dialog, mTreatPackagesAsFolders, mDefaultFolder, mTitle, mFileTypes);
  dialog.SetPlatformOption(true);
  char* chosen = nullptr;
  double outcome = 0.0;
  if (dialog.Show(GetBoxOwner(), chosen) && chosen != nullptr)
  {
    // The grant goes to the skin under the normalized path, the form in which ResolvePath later
    // asks for it.
    GetFileGrants().Grant(NormalizedPath(chosen));
    mLoad.SetFilePath(chosen);
    delete[] chosen;
    mLoad.Execute();
    // The result says that a file was chosen, not that its value was accepted: a load that is
    // refused still gives 1, and only a dialog without a choice gives 0. Refusals show up in the
    // report instead.
    outcome = 1.0;
  }
  if (mResultParam != nullptr)
    mResultParam->SetValue(outcome);
}

CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(Containers::IConstNamedAttributes const& attributes)
    : mTreatPackagesAsFolders(AttributeText(attributes, "open_bundles") != "false"),
      mTitle(AttributeText(attributes, "title")),
      mDefaultFolder(NormalizedPath(AttributeText(attributes, "default_path"))),
      mResultParamId(AttributeText(attributes, "result_param_id")),
      mSave(attributes, attributes.GetValue("object_id"), nullptr),
      mFileTypes(FileTypesOf(attributes))
{
}

bool CLaunchObjectSaveDialogAction::Connect(IAppModelConnect& model)
{
  // The first pattern supplies the extension: file types "*.abc;*.xyz" give "abc", which the
  // dialog adds to names typed without one.
  mDefaultExtension = DefaultExtensionOf(mFileTypes);
  ShareSkinWith(mSave);
  Core::IMessageLog* const previous = mSave.SetLog(GetLog());
  bool ok = mSave.Connect(model);
  mSave.SetLog(previous);
  mResultParam = ResolveIf<ICaptureParam>(model, mResultParamId, GetLog(), "writable parameter", ok);
  return ok;
}

void CLaunchObjectSaveDialogAction::Disconnect()
{
  mSave.Disconnect();
  mResultParam = nullptr;
}

// Mirrors the load dialog: the path is granted and handed to the inner save action, and the result
// parameter is 1 once a file was chosen, even when the write then fails.
void CLaunchObjectSaveDialogAction::Execute()
{
  GUI::Dialogs::CFileSaveDialog dialog;
  PrepareDialog(dialog, mTreatPackagesAsFolders, mDefaultFolder, mTitle, mFileTypes);
  if (!mDefaultExtension.empty())
    dialog.SetDefaultExtension(mDefaultExtension.c_str());
  char* chosen = nullptr;
  double outcome = 0.0;
  if (dialog.Show(GetBoxOwner(), chosen) && chosen != nullptr)
  {
    GetFileGrants().Grant(NormalizedPath(chosen));
    mSave.SetFilePath(chosen);
    delete[] chosen;
    mSave.Execute();
    outcome = 1.0;
  }
  if (mResultParam != nullptr)
    mResultParam->SetValue(outcome);
}

// ---- copy and paste --------------------------------------------------------------------------------------

namespace {

// Lets the clipboard code write a model object through its stream interface, under the same item
// name "content" that files use. It borrows the object and lives only within one Execute.
class CModelObjectSerializer : public Serialization::ISerialize
{
public:
  explicit CModelObjectSerializer(Runtime::IDynamicObject const& object) : mObject(object) {}
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    return WriteModelObjectValue(stream, "content", mObject);
  }

private:
  Runtime::IDynamicObject const& mObject;
};

// The reading counterpart: it takes the "content" item that CModelObjectSerializer wrote and
// stores it in the borrowed object. The two item names must stay equal.
class CModelObjectDeserializer : public Serialization::IDeSerialize
{
public:
  explicit CModelObjectDeserializer(Runtime::IDynamicObject& object) : mObject(object) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    return ReadModelObjectValue(stream, "content", mObject);
  }

private:
  Runtime::IDynamicObject& mObject;
};

} // namespace

CObjectCopyAction::CObjectCopyAction(Containers::IConstNamedAttributes const& attributes)
    : mApplicativeType(AttributeText(attributes, "applicative_type")),
      mObjectId(AttributeText(attributes, "object_id"))
{
}

bool CObjectCopyAction::Connect(IAppModelConnect& model)
{
  mObject = FindReported(model, mObjectId, GetLog());
  mAlive = FindAlive(model);
  return mObject != nullptr;
}

void CObjectCopyAction::Disconnect()
{
  mObject = nullptr;
  mAlive = nullptr;
}

void CObjectCopyAction::Execute()
{
  if (mObject == nullptr)
    return;
  CModelObjectSerializer const serializer(*mObject);
  // The value is written once aside first: the user's clipboard is only replaced when it can be.
  Serialization::CXmlDataObject trial("ClipboardData");
  if (!trial.WriteObject("Data", serializer))
    return;
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  if (!clipboard.Clear())
    return;
  // The serializer runs a second time here, after the trial, so writing a value must not change
  // the object.
  clipboard.CopyObject(serializer, ClipboardDataType(*mObject).c_str(), OrNull(mApplicativeType));
}

CObjectPasteAction::CObjectPasteAction(Containers::IConstNamedAttributes const& attributes)
    : mApplicativeType(AttributeText(attributes, "applicative_type")),
      mObjectId(AttributeText(attributes, "object_id")),
      mRefreshCommand(this, &CObjectPasteAction::RefreshEnabled)
{
  std::string const id = AttributeText(attributes, "id");
  // An action with id "p" drives the parameter "p.enabled"; without an id there is no such
  // parameter and no timer.
  if (!id.empty())
    mEnabledParamId = id + ".enabled";
}

// The timer holds a pointer to mRefreshCommand, a member of this object, so it has to be
// unregistered before the object goes.
CObjectPasteAction::~CObjectPasteAction() { Disconnect(); }

bool CObjectPasteAction::Connect(IAppModelConnect& model)
{
  // Drops an earlier connection first, so that connecting twice does not leave the command
  // registered twice.
  Disconnect();
  mObject = FindReported(model, mObjectId, GetLog());
  bool ok = mObject != nullptr;
  // Unlike loading, pasting requires "alive": when it is missing this is reported and Connect
  // fails.
  mAlive = ResolveModelObject<ICaptureParam>(model, "alive", GetLog(), "object");
  ok = ok && mAlive != nullptr;
  mTimers = model.GetTimerProvider();
  if (!mEnabledParamId.empty())
  {
    Runtime::IDynamicObject* const object = model.FindObject(mEnabledParamId.c_str());
    // The enabled parameter is optional; a missing one is not reported and does not fail Connect.
    mEnabledParam = object != nullptr ? QueryInterface<ICaptureParam>(*object) : nullptr;
  }
  if (mEnabledParam != nullptr && mTimers != nullptr)
  {
    // Registered even when the object was not found, so RefreshEnabled has to cope with a null
    // mObject. One check runs at once instead of waiting for the first tick.
    mTimers->RegisterTimer(500, &mRefreshCommand);
    RefreshEnabled();
  }
  return ok;
}

void CObjectPasteAction::Disconnect()
{
  // The condition is the one under which Connect registered the timer, so it must be tested before
  // the pointers below are cleared. A second call finds them null and does nothing.
  if (mEnabledParam != nullptr && mTimers != nullptr)
    mTimers->UnregisterTimer(&mRefreshCommand, false);
  mTimers = nullptr;
  mObject = nullptr;
  mAlive = nullptr;
  mEnabledParam = nullptr;
}

void CObjectPasteAction::Execute()
{
  if (mObject == nullptr)
    return;
  // The inner block ends the model's sleep before a failure is reported.
  bool pasted = false;
  {
    CAsleep asleep(mAlive);
    CModelObjectDeserializer deserializer(*mObject);
    Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
    pasted = clipboard.PasteObject(deserializer, ClipboardDataType(*mObject).c_str(), OrNull(mApplicativeType));
  }
  if (!pasted)
    ReportRefusal("PasteObject: the clipboard holds no value the object takes; nothing was pasted.");
}

void CObjectPasteAction::RefreshEnabled()
{
  if (mEnabledParam == nullptr)
    return;
  System::IClipboard& system = System::CClipboard::GetInstance();
  const int count = system.GetChangeCount();
  // The timer calls this over and over, so the clipboard's content is examined only when its
  // change count differs from the last one seen: 7 after 7 returns here, 8 goes on.
  if (count == mLastChangeCount)
    return;
  mLastChangeCount = count;
  // A gesture of our own, balanced even when one is open already.
  mEnabledParam->BeginCapture();
  Serialization::CObjectClipboard clipboard(&system);
  // Without an object the bare prefix is asked for, as no type id is known.
  const std::string dataType =
      mObject != nullptr ? ClipboardDataType(*mObject) : std::string(kObjectClipboardTypePrefix);
  mEnabledParam->SetValue(clipboard.CanPaste(dataType.c_str(), OrNull(mApplicativeType)) ? 1.0 : 0.0);
  mEnabledParam->EndCapture();
}

// ---- registration ----------------------------------------------------------------------------------------

void RegisterBuiltInCustomActionTypes(CSkinModelFactory& factory)
{
  // These names are what skins write to select an action, so changing one breaks the skins that
  // use it. Each name gets a factory of its own.
  factory.RegisterCustomActionType("DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory, 1);
  factory.RegisterCustomActionType("DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory, 1);
  factory.RegisterCustomActionType("DisplayFolderSelectDialog", new CLaunchFolderSelectDialogActionFactory, 1);
  factory.RegisterCustomActionType("DisplayMessageBox", new CShowMessageBoxActionFactory, 1);
  factory.RegisterCustomActionType("OpenUrl", new COpenURLActionFactory, 1);
  factory.RegisterCustomActionType("OpenDirectory", new COpenDirectoryActionFactory, 1);
  factory.RegisterCustomActionType("DisplayObjectLoadDialog", new CLaunchObjectLoadDialogActionFactory, 1);
  factory.RegisterCustomActionType("DisplayObjectSaveDialog", new CLaunchObjectSaveDialogActionFactory, 1);
  factory.RegisterCustomActionType("CopyObject", new CObjectCopyActionFactory, 1);
  factory.RegisterCustomActionType("PasteObject", new CObjectPasteActionFactory, 1);
  factory.RegisterCustomActionType("LoadObject", new CLoadObjectActionFactory, 1);
  factory.RegisterCustomActionType("SaveObject", new CSaveObjectActionFactory, 1);
}

} // namespace AppEngine
} // namespace Corvel
