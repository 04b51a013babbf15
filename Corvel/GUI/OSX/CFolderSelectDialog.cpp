/*
 * Runs an NSOpenPanel that accepts directories only and hands the choice back as a heap copy. One
 * panel is made with the dialog and serves each Show, which sets the panel's options again before
 * running it. The parent's native window, or null without a parent, goes to the helper that runs
 * the modal call.
 */
#include "Corvel/GUI/OSX/CFolderSelectDialog.h"

#include <cstring>

#include "Corvel/GUI/IObject.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/System/CFilePath.h"
#include "Platform/AppKit/FilePanels.h"

namespace Corvel {
namespace GUI {
namespace Dialogs {

CFolderSelectDialog::CFolderSelectDialog() : mPanel(NSOpenPanelNew()), mInitialFolder("") {}

CFolderSelectDialog::~CFolderSelectDialog()
{
  objc_release(mPanel);
}

void CFolderSelectDialog::SetInitialFolder(char const* path)
{
  if (path == nullptr)
  {
    mInitialFolder = "";
    return;
  }
  System::CFilePath normalized(path);
  normalized.Normalize();
  mInitialFolder = normalized.GetText();
}

bool CFolderSelectDialog::Show(IWidget* parent, char*& path)
{
  Private::CAutoreleasePool pool;
  ObjCSend<void, BOOL>(mPanel, "setCanChooseDirectories:", YES);
  ObjCSend<void, BOOL>(mPanel, "setCanChooseFiles:", NO);
  // An empty folder is passed as null, not as an empty string; the autoreleased string lasts until
  // pool ends on return.
  id folder = mInitialFolder.GetLength() > 0 ? objc_autorelease(NSStringNew(mInitialFolder.GetText())) : nullptr;
  const NSInteger result = Private::OSXRunOnOwner(mPanel, parent != nullptr ? parent->GetNativeWindow() : nullptr, [&] {
    return ObjCSend<NSInteger, id, id, id>(mPanel, "runModalForDirectory:file:types:", folder,
                                           static_cast<id>(nullptr), static_cast<id>(nullptr));
  });
  if (result != NSOKButton)
    return false;
  char const* chosen = NSStringUTF8(ObjCSend<id>(mPanel, "filename"));
  const std::size_t length = std::strlen(chosen);
  // One byte more for the terminator, which memcpy copies too.
  path = new char[length + 1];
  std::memcpy(path, chosen, length + 1);
  return true;
}

} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
