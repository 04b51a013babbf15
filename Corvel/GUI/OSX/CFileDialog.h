#pragma once
// File dialogs: the modal panels that ask the user for a file to open or save. CFileDialog holds what both
// share (title, initial folder and file, allowed types, default extension, package handling); the open and
// save dialogs run their own panel. Main thread only.

#include "Corvel/Core/CCharString.h"

struct objc_object;

namespace Corvel {
namespace GUI {

class IWidget;

namespace Dialogs {

class CFileDialog
{
public:
  virtual ~CFileDialog();
  CFileDialog(CFileDialog const&) = delete;
  CFileDialog& operator=(CFileDialog const&) = delete;

  // Null clears the title.
  void SetTitle(char const* title);
  // Stored normalised; null empties it.
  void SetInitialFolder(char const* path);
  // Stored normalised; null empties it. A path with a folder opens the panel in that folder.
  void SetInitialFile(char const* path);
  // Patterns separated by ";" such as "*.preset": each adds its extension to the allowed types (they add
  // up across calls); a lone "*" allows every type. The description is not shown on this platform.
  void SetFilter(char const* description, char const* patterns);
  // Appended with a "." to a chosen file name that has none.
  void SetDefaultExtension(char const* extension);
  // False lets bundles be chosen as files.
  void SetTreatPackagesAsFolders(bool treat);
  // Nothing on this platform.
  void SetPlatformOption(bool option);
  // Runs the panel. True with path set to the chosen path (a new array the caller deletes with delete[]);
  // false with path null when the user cancelled. parent is not used on this platform.
  bool Show(IWidget* parent, char*& path);

protected:
  // Takes the panel (one reference), released by the destructor.
  explicit CFileDialog(objc_object* panel);
  // Runs the panel modally from the initial folder and file; true on OK.
  virtual bool RunPanel() = 0;
  // The folder and file name to open the panel with: an initial file with a folder part gives both.
  void GetInitialLocation(Core::CCharString& folder, Core::CCharString& file) const;

  objc_object* mPanel;         // NSOpenPanel or NSSavePanel
  objc_object* mAllowedTypes;  // NSMutableArray of extensions, retained; null: any type

private:
  Core::CCharString mInitialFolder;
  Core::CCharString mInitialFile;
  Core::CCharString mDefaultExtension;
  bool mTreatPackagesAsFolders;
};

class CFileOpenDialog : public CFileDialog
{
public:
  CFileOpenDialog();
  ~CFileOpenDialog() override;

protected:
  bool RunPanel() override;
};

class CFileSaveDialog : public CFileDialog
{
public:
  CFileSaveDialog();
  ~CFileSaveDialog() override;

protected:
  bool RunPanel() override;
};

} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
