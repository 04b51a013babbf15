#pragma once
// CFolderSelectDialog: a modal panel that chooses one folder. Main thread only.

#include "Corvel/Core/CCharString.h"

struct objc_object;

namespace Corvel {
namespace GUI {

class IWidget;

namespace Dialogs {

class CFolderSelectDialog
{
public:
  CFolderSelectDialog();
  virtual ~CFolderSelectDialog();
  CFolderSelectDialog(CFolderSelectDialog const&) = delete;
  CFolderSelectDialog& operator=(CFolderSelectDialog const&) = delete;

  // Stored normalised; null empties it.
  void SetInitialFolder(char const* path);
  // Runs the panel. True with path set to the chosen folder (a new array the caller deletes with delete[]);
  // false when cancelled, leaving path as it was. parent is not used on this platform.
  bool Show(IWidget* parent, char*& path);

private:
  objc_object* mPanel;  // NSOpenPanel
  Core::CCharString mInitialFolder;
};

} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
