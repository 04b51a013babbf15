/*
 * Runs the native open and save panels through one shared flow. Most setters store a value; Show
 * then has the subclass's RunPanel run the panel modally by way of OSXRunOnOwner and turns the
 * accepted file name into a path for the caller. Each RunPanel works out the starting folder and
 * file with GetInitialLocation and passes the allowed types in the way its panel takes them.
 */
#include "Corvel/GUI/OSX/CFileDialog.h"

#include <cstring>
#include <string>

#include "Corvel/GUI/IObject.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/System/CFilePath.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/AppKit/Foundation.h"

namespace Corvel {
namespace GUI {
namespace Dialogs {
namespace {

// The path normalised, or empty for null.
void StoreNormalizedPath(char const* path, Core::CCharString& target)
{
  if (path == nullptr)
  {
    target = "";
    return;
  }
  System::CFilePath normalized(path);
  normalized.Normalize();
  target = normalized.GetText();
}

// An autoreleased NSString of the text, nil for an empty text.
id PanelStringOrNil(Core::CCharString const& text)
{
  // The string goes to the current autorelease pool, so the caller must have one open for as long
  // as it uses the result, as both RunPanel methods do.
  return text.GetLength() > 0 ? objc_autorelease(NSStringNew(text.GetText())) : nullptr;
}

char* DuplicatePath(std::string const& text)
{
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

} // namespace

// Takes over one reference to the panel, which the destructor releases.
CFileDialog::CFileDialog(objc_object* panel)
    : mPanel(panel), mAllowedTypes(nullptr), mInitialFolder(""), mInitialFile(""), mDefaultExtension(""),
      mTreatPackagesAsFolders(true)
{
}

CFileDialog::~CFileDialog()
{
  objc_release(mAllowedTypes);
  objc_release(mPanel);
}

void CFileDialog::SetTitle(char const* title)
{
  Private::CAutoreleasePool pool;
  id text = title != nullptr ? objc_autorelease(NSStringNew(title)) : nullptr;
  ObjCSend<void, id>(mPanel, "setTitle:", text);
}

void CFileDialog::SetInitialFolder(char const* path)
{
  StoreNormalizedPath(path, mInitialFolder);
}

void CFileDialog::SetInitialFile(char const* path)
{
  StoreNormalizedPath(path, mInitialFile);
}

// Turns a list such as "*.txt;*.rtf" into the types "txt" and "rtf", added to those of earlier
// calls; the first argument is not used. "*.*" shrinks to "*", which drops the whole array, and a
// null array means any type.
void CFileDialog::SetFilter(char const*, char const* patterns)
{
  if (mAllowedTypes == nullptr)
    mAllowedTypes = NSMutableArrayNew(3);
  const std::string list = patterns != nullptr ? patterns : "";
  std::size_t begin = 0;
  while (begin <= list.size())
  {
    std::size_t end = list.find(';', begin);
    if (end == std::string::npos)
      end = list.size();
    std::string token = list.substr(begin, end - begin);
    for (std::size_t at = token.find("*."); at != std::string::npos; at = token.find("*.", at))
      token.erase(at, 2);
    if (token == "*")
    {
      ObjCSend(mAllowedTypes, "removeAllObjects");
      objc_release(mAllowedTypes);
      mAllowedTypes = nullptr;  // any type
      return;
    }
    if (!token.empty())
    {
      id type = NSStringNew(token.c_str());
      ObjCSend<void, id>(mAllowedTypes, "addObject:", type);
      // The array holds its own reference, so the one from NSStringNew is given up.
      objc_release(type);
    }
    // After the last token end is list.size(), so begin becomes one more than that and the loop
    // stops.
    begin = end + 1;
  }
}

void CFileDialog::SetDefaultExtension(char const* extension)
{
  // Expected without its dot, which Show puts in: "txt" is appended as ".txt".
  mDefaultExtension = extension != nullptr ? extension : "";
}

void CFileDialog::SetTreatPackagesAsFolders(bool treat)
{
  mTreatPackagesAsFolders = treat;
}

void CFileDialog::SetPlatformOption(bool) {}

// A file given with a path overrides the initial folder: with folder "/a" and file "/b/c.txt", the
// path is split and the panel starts in the file's parent folder with the name "c.txt". A bare
// name such as "c.txt" leaves a folder that is set as it is, and an empty file leaves both values
// as stored.
void CFileDialog::GetInitialLocation(Core::CCharString& folder, Core::CCharString& file) const
{
  folder = mInitialFolder;
  file = mInitialFile;
  if (file.GetLength() == 0 || (folder.GetLength() != 0 && std::strchr(file.GetText(), '/') == nullptr))
    return;
  System::CFilePath path(mInitialFile.GetText());
  char* parent = path.GetParentFolder();
  char* name = path.GetFileName();
  folder = parent;
  file = name;
  delete[] parent;
  delete[] name;
}

bool CFileDialog::Show(IWidget* parent, char*& path)
{
  Private::CAutoreleasePool pool;
  // Set first, so the caller finds null when the panel is cancelled.
  path = nullptr;
  ObjCSend<void, BOOL>(mPanel, "setTreatsFilePackagesAsDirectories:", mTreatPackagesAsFolders ? YES : NO);
  if (!Private::OSXRunOnOwner(mPanel, parent != nullptr ? parent->GetNativeWindow() : nullptr,
                              [this] { return RunPanel(); }))
    return false;
  std::string chosen = NSStringUTF8(ObjCSend<id>(mPanel, "filename"));
  // The extension goes to a name without one; a dot in a folder of the path does not count.
  const std::size_t slash = chosen.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // With "txt" as the default, "/my.docs/report" becomes "/my.docs/report.txt", while
  // "/my.docs/report.old" stays as it is.
  if (mDefaultExtension.GetLength() > 0 && chosen.find('.', nameStart) == std::string::npos)
    chosen.append(".").append(mDefaultExtension.GetText());
  // The caller owns this buffer and must free it with delete[].
  path = DuplicatePath(chosen);
  return true;
}

CFileOpenDialog::CFileOpenDialog() : CFileDialog(NSOpenPanelNew()) {}

CFileOpenDialog::~CFileOpenDialog() {}

bool CFileOpenDialog::RunPanel()
{
  Private::CAutoreleasePool pool;
  Core::CCharString folder, file;
  GetInitialLocation(folder, file);
  // The open panel takes the types as an argument of the run call; null lets any type be chosen.
  const NSInteger result =
      ObjCSend<NSInteger, id, id, id>(mPanel, "runModalForDirectory:file:types:", PanelStringOrNil(folder),
                                      PanelStringOrNil(file), mAllowedTypes);
  return result == NSOKButton;
}

CFileSaveDialog::CFileSaveDialog() : CFileDialog(NSSavePanelNew()) {}

CFileSaveDialog::~CFileSaveDialog() {}

bool CFileSaveDialog::RunPanel()
{
  Private::CAutoreleasePool pool;
  Core::CCharString folder, file;
  GetInitialLocation(folder, file);
  // The save panel's run call has no argument for types, so they are set beforehand, null again
  // meaning any.
  ObjCSend<void, id>(mPanel, "setAllowedFileTypes:", mAllowedTypes);
  const NSInteger result = ObjCSend<NSInteger, id, id>(mPanel, "runModalForDirectory:file:",
                                                       PanelStringOrNil(folder), PanelStringOrNil(file));
  return result == NSOKButton;
}

} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
