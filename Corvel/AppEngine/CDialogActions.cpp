/*
 * Runs the skin actions that show file, folder and message boxes or open URLs and folders.
 * Constructors copy the attributes as text, Connect turns identifiers into object pointers, and
 * Execute reads and writes the model through them. Stored paths may be relative to a list of
 * roots: they are resolved before use and made relative again after a choice. Whatever is to be
 * opened first passes SkinOpenRefusal, which also uses up the gesture's one opening, so ShellOpen
 * must follow an empty answer directly.
 */
#include "Corvel/AppEngine/CDialogActions.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "Corvel/AppEngine/ModelActionObjects.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "Corvel/GUI/OSX/CFolderSelectDialog.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/ShellOpen.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {

using namespace DataModel::Objects;

// A missing attribute and an empty one look the same to the caller, which is how optional
// identifiers are skipped later.
std::string AttributeText(Containers::IConstNamedAttributes const& attributes, char const* name)
{
  char const* const text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

std::string StringValue(IConstCaptureString const* string)
{
  if (string == nullptr)
    return "";
  char const* const text = string->GetValue();
  return text != nullptr ? text : "";
}

// The write is bracketed by begin and end of capture, so it reaches the parameter as one complete
// edit.
void SetInGesture(ICaptureParam& param, double value)
{
  param.BeginCapture();
  param.SetValue(value);
  param.EndCapture();
}

void SetInGesture(ICaptureString& string, char const* text)
{
  string.BeginCapture();
  string.SetValue(text);
  string.EndCapture();
}

namespace {

std::string Normalized(std::string const& path)
{
  System::CFilePath normal(path.c_str());
  normal.Normalize();
  return normal.GetText();
}

// Takes ownership of a buffer allocated with new[], copies it and frees it; null gives an empty
// text. The caller must not use the pointer afterwards.
std::string Taken(char* text)
{
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

std::string ParentOf(std::string const& path)
{
  return Taken(System::CFilePath(path.c_str()).GetParentFolder());
}

// A text that starts with a URL scheme (a ":" before any "/"): no path.
bool HasScheme(std::string const& text)
{
  // Without a "/" the second search gives npos, so any colon counts: "mailto:x" has a scheme,
  // while "a/b:c" has none because the slash comes first.
  std::size_t const colon = text.find(':');
  return colon != std::string::npos && colon < text.find('/');
}

// A relative path as the open service would take it: from the process's working folder.
std::string AbsoluteFromWorkingFolder(std::string const& path)
{
  if (path.empty() || path[0] == '/')
    return path;
  std::error_code error;
  std::filesystem::path const working = std::filesystem::current_path(error);
  // When the working folder cannot be read, the path comes back still relative.
  return error ? path : Normalized((working / path).string());
}

// Whether the parent folder of path exists ("" counts as the current folder).
bool ParentExists(std::string const& path)
{
  std::string const parent = ParentOf(path);
  return parent.empty() || System::IsDirectory(parent.c_str());
}

template <class T>
T* Resolve(IAppModelConnect& model, std::string const& id, Core::IMessageLog* log, char const* kind, bool& ok)
{
  // An empty identifier means the attribute was not given: the result is null and ok stays as it
  // was. A given identifier that cannot be resolved clears ok and is logged.
  if (id.empty())
    return nullptr;
  T* const object = ResolveModelObject<T>(model, id.c_str(), log, kind);
  ok = object != nullptr && ok;
  return object;
}

// The root index a parameter prefers: its value truncated, -1 when outside the list or without it.
int PreferredRoot(IConstCaptureParam const* param, std::size_t rootCount)
{
  if (param == nullptr)
    return -1;
  const double value = param->GetValue();
  // The negated comparison also rejects NaN, and the bound keeps the conversion to int below
  // defined.
  if (!(std::fabs(value) < 2147483647.0))
    return -1;
  // Truncation goes towards zero: with two roots, 1.9 selects root 1, -0.5 selects root 0, and 2.0
  // gives -1.
  const int index = static_cast<int>(value);
  return index >= 0 && static_cast<std::size_t>(index) < rootCount ? index : -1;
}

} // namespace

// ---- file dialogs ----------------------------------------------------------------------------------------

std::string DefaultExtensionOf(std::string const& fileTypes)
{
  // Only the first pattern counts: "*.abc;*.def" gives "abc". Both "*" and "*.*" end as "*" and so
  // give no extension.
  std::string first = fileTypes.substr(0, fileTypes.find(';'));
  for (std::size_t at = first.find("*."); at != std::string::npos; at = first.find("*."))
    first.erase(at, 2);
  return first == "*" ? std::string() : first;
}

// Only the exact text "false" turns off opening packages as folders; a missing attribute leaves it
// on.
CLaunchFileDialogAction::CLaunchFileDialogAction(Containers::IConstNamedAttributes const& attributes,
                                                 char const* filePathStringId, char const* fileTypes)
    : mTreatPackagesAsFolders(AttributeText(attributes, "open_bundles") != "false"),
      mTitle(AttributeText(attributes, "title")),
      mDefaultFolder(Normalized(AttributeText(attributes, "default_path"))),
      mFileNameStringId(AttributeText(attributes, "file_name_string_id")),
      mResultParamId(AttributeText(attributes, "result_param_id")),
      mRootIndexParamId(AttributeText(attributes, "root_path_index_param_id")),
      mFilePathStringId(filePathStringId != nullptr ? filePathStringId : ""),
      mFileTypes(fileTypes != nullptr ? fileTypes : "*")
{
  SplitRootPaths(mRoots, Normalized(AttributeText(attributes, "root_path")).c_str());
}

bool CLaunchFileDialogAction::Connect(IAppModelConnect& model)
{
  // There is no early return, so one connection logs every identifier that fails, and the ones
  // that resolve are kept.
  bool ok = true;
  mFilePathString = Resolve<ICaptureString>(model, mFilePathStringId, GetLog(), "writable string", ok);
  mFileNameString = Resolve<ICaptureString>(model, mFileNameStringId, GetLog(), "writable string", ok);
  mResultParam = Resolve<ICaptureParam>(model, mResultParamId, GetLog(), "writable parameter", ok);
  mRootIndexParam = Resolve<ICaptureParam>(model, mRootIndexParamId, GetLog(), "writable parameter", ok);
  return ok;
}

void CLaunchFileDialogAction::Disconnect()
{
  mFilePathString = nullptr;
  mFileNameString = nullptr;
  mResultParam = nullptr;
  mRootIndexParam = nullptr;
}

// Works in three steps: choose where the dialog starts, show it, then write the choice back. Each
// connected object is optional, and the dialog is shown even when none is there.
void CLaunchFileDialogAction::Execute()
{
  GUI::Dialogs::CFileDialog* dialog = nullptr;
  if (mOpenMode)
    dialog = new GUI::Dialogs::CFileOpenDialog;
  else
  {
    dialog = new GUI::Dialogs::CFileSaveDialog;
    if (!mDefaultExtension.empty())
      dialog->SetDefaultExtension(mDefaultExtension.c_str());
  }
  // Frees the dialog on return; the raw pointer is only used while this owner lives.
  std::unique_ptr<GUI::Dialogs::CFileDialog> owner(dialog);
  dialog->SetPlatformOption(mOpenMode);
  dialog->SetTreatPackagesAsFolders(mTreatPackagesAsFolders);

  const int preferred = PreferredRoot(mRootIndexParam, mRoots.size());
  std::string const name = StringValue(mFileNameString);
  // Without a connected path string neither an initial file nor an initial folder is set, even
  // when a default folder or roots are given.
  if (mFilePathString != nullptr)
  {
    std::string path = Normalized(StringValue(mFilePathString));
    bool found = false;
    if (!path.empty())
    {
      // Only the parent folder has to exist, so a path to a file not yet written is still a valid
      // starting point.
      if (System::CFilePath(path.c_str()).IsAbsolute())
        found = ParentExists(path);
      else
      {
        std::string candidate = path;
        // The preferred root is tried first; the loop below then takes the first root, in list
        // order, under which the parent folder exists.
        if (preferred >= 0)
        {
          System::CFilePath joined(path.c_str());
          joined.MakeAbsolute(mRoots[preferred].c_str());
          candidate = joined.GetText();
          found = ParentExists(candidate);
        }
        for (std::size_t i = 0; !found && i < mRoots.size(); ++i)
        {
          System::CFilePath joined(path.c_str());
          joined.MakeAbsolute(mRoots[i].c_str());
          candidate = joined.GetText();
          found = ParentExists(candidate);
        }
        // When no root fits, path stays relative, and the fallback below uses just its file name.
        if (found)
          path = candidate;
      }
      if (found)
        dialog->SetInitialFile(path.c_str());
    }
    if (!found)
    {
      // The fallback order is the default folder, the preferred root, then the first root.
      std::string folder = mDefaultFolder;
      if (folder.empty() && !mRoots.empty())
        folder = mRoots[preferred >= 0 ? preferred : 0];
      if (!folder.empty())
      {
        // The folder is created if it is missing, so that the dialog has a place to start in.
        if (!System::FileExists(folder.c_str()))
          System::CreateFolders(folder.c_str());
        dialog->SetInitialFolder(folder.c_str());
      }
      // A save dialog also proposes a file name: the last part of the stored path, or else the
      // name string. With the stored path "old/Take.abc" and the folder "/Data", it proposes
      // "/Data/Take.abc".
      if (!mOpenMode && (!path.empty() || !name.empty()))
      {
        std::string file = Taken(System::CFilePath(path.c_str()).GetFileName());
        if (file.empty())
          file = name;
        System::CFilePath initial(folder.c_str());
        initial.Append(file.c_str());
        initial.Normalize();
        dialog->SetInitialFile(initial.GetText());
      }
    }
  }
  dialog->SetFilter(nullptr, mFileTypes.c_str());
  dialog->SetTitle(mTitle.c_str());

  char* chosen = nullptr;
  double outcome = 0.0;
  if (dialog->Show(GetBoxOwner(), chosen) && chosen != nullptr)
  {
    // Frees the buffer the dialog returned; from here on only the copy is used.
    std::string const absolute = Taken(chosen);
    // The grant is recorded with the absolute path, before the stored copy is made relative to a
    // root.
    GetFileGrants().Grant(absolute);
    if (mFilePathString != nullptr || mRootIndexParam != nullptr)
    {
      std::string stored = absolute;
      // Changes stored in place and returns the root's index. Path and index belong together,
      // since a relative path means little without its root.
      const int root = MakeRelativeToRoots(mRoots, stored);
      // The index is written before the path, so it is already up to date when the path string
      // changes.
      if (mRootIndexParam != nullptr)
        SetInGesture(*mRootIndexParam, root);
      if (mFilePathString != nullptr)
        SetInGesture(*mFilePathString, stored.c_str());
    }
    if (mFileNameString != nullptr)
    {
      std::string const bare = Taken(System::CFilePath(absolute.c_str()).GetFileNameWithoutExtension());
      SetInGesture(*mFileNameString, bare.c_str());
    }
    outcome = 1.0;
  }
  // Written last, and also after a cancel: 1 for a choice, 0 otherwise. By then the path and name
  // strings hold their new values.
  if (mResultParam != nullptr)
    SetInGesture(*mResultParam, outcome);
}

void CLaunchFileOpenDialogAction::Execute()
{
  // The base method reads the mode to pick the dialog class, so it must be set before the call.
  mOpenMode = true;
  CLaunchFileDialogAction::Execute();
}

bool CLaunchFileSaveDialogAction::Connect(IAppModelConnect& model)
{
  // Derived here from the file types and used by the save branch of the base Execute, so the
  // action has to be connected before it runs.
  mDefaultExtension = DefaultExtensionOf(mFileTypes);
  return CLaunchFileDialogAction::Connect(model);
}

void CLaunchFileSaveDialogAction::Execute()
{
  mOpenMode = false;
  CLaunchFileDialogAction::Execute();
}

ICustomAction* CLaunchFileDialogActionFactory::Create(Containers::IConstNamedAttributes const& attributes) const
{
  // A missing file_types attribute means all files. The derived factory chooses between the open
  // and the save action.
  char const* const types = attributes.GetValue("file_types");
  return CreateDialogAction(attributes, attributes.GetValue("file_path_string_id"), types != nullptr ? types : "*");
}

CLaunchFileDialogAction* CLaunchFileOpenDialogActionFactory::CreateDialogAction(
    Containers::IConstNamedAttributes const& attributes, char const* filePathStringId, char const* fileTypes) const
{
  return new CLaunchFileOpenDialogAction(attributes, filePathStringId, fileTypes);
}

CLaunchFileDialogAction* CLaunchFileSaveDialogActionFactory::CreateDialogAction(
    Containers::IConstNamedAttributes const& attributes, char const* filePathStringId, char const* fileTypes) const
{
  return new CLaunchFileSaveDialogAction(attributes, filePathStringId, fileTypes);
}

// ---- folder dialog ---------------------------------------------------------------------------------------

CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(Containers::IConstNamedAttributes const& attributes)
    : mFolderStringId(AttributeText(attributes, "file_path_string_id"))
{
  SplitRootPaths(mRoots, Normalized(AttributeText(attributes, "root_path")).c_str());
}

bool CLaunchFolderSelectDialogAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  mFolderString = Resolve<ICaptureString>(model, mFolderStringId, GetLog(), "writable string", ok);
  return ok;
}

void CLaunchFolderSelectDialogAction::Execute()
{
  GUI::Dialogs::CFolderSelectDialog dialog;
  if (mFolderString != nullptr)
  {
    std::string folder = Normalized(StringValue(mFolderString));
    // This action has no root index parameter, so -1 states no preference among the roots.
    ResolveRootPath(mRoots, folder, true, -1);
    dialog.SetInitialFolder(folder.c_str());
  }
  char* chosen = nullptr;
  if (dialog.Show(GetBoxOwner(), chosen) && chosen != nullptr)
  {
    std::string folder = Taken(chosen);
    GetFileGrants().Grant(folder);
    if (mFolderString != nullptr)
    {
      // The index of the matching root is not kept; the next run resolves the relative text
      // against the roots again.
      MakeRelativeToRoots(mRoots, folder);
      SetInGesture(*mFolderString, folder.c_str());
    }
  }
}

// ---- message box -----------------------------------------------------------------------------------------

CShowMessageBoxAction::CShowMessageBoxAction(Containers::IConstNamedAttributes const& attributes)
    : mResultParamId(AttributeText(attributes, "result_param_id")),
      mTitle(AttributeText(attributes, "title")),
      mMessage(AttributeText(attributes, "message"))
{
  // Reading stops at the first missing button: with button0 and button2 but no button1, only
  // button0 is shown.
  for (int i = 0; i < 4; ++i)
  {
    std::string const key = "button" + std::to_string(i);
    char const* const text = attributes.GetValue(key.c_str());
    if (text == nullptr)
      break;
    mButtons[i] = text;
    mButtonActionIds[i] = AttributeText(attributes, (key + "_action_id").c_str());
    mButtonCount = i + 1;
  }
  std::string const close = AttributeText(attributes, "close_button");
  // "button2" selects index 2; a text that matches no name leaves the member's initial value.
  for (int i = 0; i < 4; ++i)
  {
    if (close == "button" + std::to_string(i))
      mCloseButton = i;
  }
  std::string const style = AttributeText(attributes, "style");
  // Any other text, or none, keeps the member's initial style.
  if (style == "warning")
    mStyle = 3;
  else if (style == "error")
    mStyle = 2;
  else if (style == "none")
    mStyle = 0;
  mTimeout = Containers::GetIntAttribute(attributes, "timeout", -1);
}

bool CShowMessageBoxAction::Connect(IAppModelConnect& model)
{
  // Clears all pointers first, so nothing from an earlier connection survives a failed lookup.
  Disconnect();
  bool ok = true;
  for (int i = 0; i < mButtonCount; ++i)
    mButtonActions[i] = Resolve<IConstAction>(model, mButtonActionIds[i], GetLog(), "action", ok);
  mResultParam = Resolve<ICaptureParam>(model, mResultParamId, GetLog(), "writable parameter", ok);
  return ok;
}

void CShowMessageBoxAction::Disconnect()
{
  for (IConstAction*& action : mButtonActions)
    action = nullptr;
  mResultParam = nullptr;
}

void CShowMessageBoxAction::Execute()
{
  // Without the user's input the box would come on every tick of a timer: its text is a line of the skin's
  // report instead, which the skin's box rule shows, and no button runs.
  if (!System::IsUserGestureOpen())
  {
    ReportRefusal("DisplayMessageBox: \"" + mTitle + "\": " + mMessage);
    return;
  }
  // The description borrows text pointers from this action's members, which must stay unchanged
  // until the box closes.
  GUI::SMessageBoxDescription box;
  box.mText = mMessage.c_str();
  box.mTitle = mTitle.c_str();
  for (int i = 0; i < mButtonCount; ++i)
    box.mButtons[i] = mButtons[i].c_str();
  box.mButtonCount = mButtonCount;
  box.mTimeout = mTimeout;
  box.mType = mStyle;
  box.mParent = GetBoxParent();
  int result = GUI::ShowMessageBox(box);
  // A negative result is replaced by the close button's index, so the parameter and the action
  // below both see that button.
  if (result < 0)
    result = mCloseButton;
  // Set before the button's action runs, so that action can already read which button was chosen.
  if (mResultParam != nullptr)
    SetInGesture(*mResultParam, result);
  // The index can still be negative when no close button is set, hence the range check; a button
  // without an action identifier holds null here.
  if (result >= 0 && result < 4 && mButtonActions[result] != nullptr)
    mButtonActions[result]->Execute();
}

// ---- URLs and folders ------------------------------------------------------------------------------------

COpenURLAction::COpenURLAction(Containers::IConstNamedAttributes const& attributes)
    : mUrl(AttributeText(attributes, "url")),
      mApplication(AttributeText(attributes, "application")),
      mUrlStringId(AttributeText(attributes, "url_string_id")),
      mApplicationStringId(AttributeText(attributes, "application_string_id")),
      mRootIndexParamId(AttributeText(attributes, "root_path_index_param_id"))
{
  SplitRootPaths(mRoots, Normalized(AttributeText(attributes, "root_path")).c_str());
}

bool COpenURLAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  mUrlString = Resolve<IConstCaptureString>(model, mUrlStringId, GetLog(), "string", ok);
  mApplicationString = Resolve<IConstCaptureString>(model, mApplicationStringId, GetLog(), "string", ok);
  mRootIndexParam = Resolve<IConstCaptureParam>(model, mRootIndexParamId, GetLog(), "parameter", ok);
  // A failed lookup is logged but does not fail the connection; Execute then uses the url and
  // application attributes instead.
  return true;
}

void COpenURLAction::Disconnect()
{
  mUrlString = nullptr;
  mApplicationString = nullptr;
  mRootIndexParam = nullptr;
}

void COpenURLAction::Execute()
{
  // Texts from strings are not kept as the element's own: they are checked again on every run.
  const bool urlFromString = mUrlString != nullptr;
  // A connected string replaces the url attribute even when it is empty.
  std::string url = urlFromString ? StringValue(mUrlString) : mUrl;
  std::string application = mApplication;
  if (mApplicationString != nullptr)
  {
    application = StringValue(mApplicationString);
    // A string may only name no application, Finder or the one in the element's own attribute; any
    // other name ends the run without a report.
    if (!application.empty() && application != "Finder" && application != mApplication)
      return;
  }
  if (url.empty() && application.empty())
    return;
  application = Normalized(application);
  // Roots apply to paths only; a text with a scheme is passed on unchanged.
  if (!mRoots.empty() && !url.empty() && !HasScheme(url))
  {
    url = Normalized(url);
    ResolveRootPath(mRoots, url, true, PreferredRoot(mRootIndexParam, mRoots.size()));
  }
  // The check rewrites url to the absolute path it judged, and that same text is opened below. The
  // roots are passed only when the text came from a string.
  std::string const refusal = SkinOpenRefusal(GetSkinFolders(), urlFromString ? &mRoots : nullptr, url, application);
  if (!refusal.empty())
  {
    ReportRefusal("OpenUrl: " + refusal + "; nothing was opened.");
    return;
  }
  System::ShellOpen(url.c_str(), application.c_str());
}

// Returns the reason for refusing, or an empty text when the caller may open target. A local
// target is left normalised and absolute, even when it is then refused.
std::string SkinOpenRefusal(std::vector<std::string> const& skinFolders, std::vector<std::string> const* roots,
                            std::string& target, std::string const& application)
{
  if (!System::IsUserGestureOpen())
    return "only a click, a key or a menu choice may open anything";
  // A local file must lie in the skin's folders or the product's user data folders (and in the roots, when
  // the text came from a string); what may be opened, and with which application, the open service decides.
  if (!target.empty() && !HasScheme(target))
  {
    target = AbsoluteFromWorkingFolder(Normalized(target));
    if (!IsInsideRoots(skinFolders, target) && !IsInsideRoots(GetUserDataFolders(), target))
      return "\"" + target + "\" lies outside the skin's folders and the user data folders";
    // A null or empty root list adds no limit beyond the folders checked above.
    if (roots != nullptr && !roots->empty() && !IsInsideRoots(*roots, target))
      return "\"" + target + "\" lies outside the action's root folders";
  }
  std::string const refusal = System::OpenRefusal(target.c_str(), application.c_str());
  if (!refusal.empty())
    return refusal;
  // Taken last, so that an attempt refused for another reason does not use up the gesture's one
  // opening.
  if (!System::TakeUserGestureOpener())
    return "one click, key or menu choice opens one thing";
  return "";
}

COpenDirectoryAction::COpenDirectoryAction(Containers::IConstNamedAttributes const& attributes)
    : mUrl(AttributeText(attributes, "url")), mUrlStringId(AttributeText(attributes, "url_string_id"))
{
  SplitRootPaths(mRoots, Normalized(AttributeText(attributes, "root_path")).c_str());
}

bool COpenDirectoryAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  mUrlString = Resolve<IConstCaptureString>(model, mUrlStringId, GetLog(), "string", ok);
  // As with URLs, an unresolved string is logged and the url attribute is used instead.
  return true;
}

void COpenDirectoryAction::Execute()
{
  const bool fromString = mUrlString != nullptr;
  std::string const text = fromString ? StringValue(mUrlString) : mUrl;
  std::string path = Normalized(text);
  ResolveRootPath(mRoots, path, true, -1);
  if (path.empty())
    return;
  std::string refusal;
  // Tested on the text as given, because path has already been normalised and resolved against the
  // roots.
  if (HasScheme(text))
    refusal = "\"" + text + "\" is not a folder";
  else if (!System::IsDirectory(path.c_str()))
  {
    // Its last component goes: a file opens the folder that holds it.
    path = ParentOf(path);
    // Drops a trailing slash, so "/a/b/" becomes "/a/b", but keeps the lone "/" of the root
    // folder.
    if (path.size() > 1 && path.back() == '/')
      path.pop_back();
    if (path.empty())
      return;
  }
  // Checked after the step up to the parent, so the folder that would really be opened is the one
  // judged.
  if (refusal.empty())
    refusal = SkinOpenRefusal(GetSkinFolders(), fromString ? &mRoots : nullptr, path, "");
  if (!refusal.empty())
  {
    ReportRefusal("OpenDirectory: " + refusal + "; nothing was opened.");
    return;
  }
  System::ShellOpen(path.c_str(), nullptr);
}

} // namespace AppEngine
} // namespace Corvel
