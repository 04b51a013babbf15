#pragma once
// NSSavePanel and NSOpenPanel: modal panels that ask for a path. Headless they are answered by a test
// script (PushFilePanelAnswer) with a path or a cancel; on a display they show a plain chooser (the folder's
// entries, a name field, the allowed types, OK and Cancel). The name field is NSTextField, focused (it takes
// no typed "/"; a pasted path, "." or ".." is refused with a message box); Return answers OK, Escape Cancel.
// A save panel with allowed types ends the chosen name in one of them (the first is added to a name of
// another type), scripted answers included. Each panel records what it was given.
//
// NSSavePanel answers "setTitle:" (as a window), "setAllowedFileTypes:" (NSArray or nil), "allowedFileTypes",
// "setTreatsFilePackagesAsDirectories:", "runModalForDirectory:file:" (NSString folder and name, either nil;
// answers NSOKButton or NSCancelButton) and "filename" (the chosen path as NSString). NSOpenPanel adds
// "setCanChooseDirectories:", "setCanChooseFiles:" and "runModalForDirectory:file:types:".

#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"

enum : NSInteger { NSCancelButton = 0, NSOKButton = 1 };

// [[NSSavePanel alloc] init] and [[NSOpenPanel alloc] init] (retain count 1).
id NSSavePanelNew();
id NSOpenPanelNew();

namespace Platform {
namespace AppKit {

// What a panel was given when it ran.
struct SFilePanelInfo
{
  bool mOpen = false;  // an open panel
  std::string mTitle;
  bool mHasDirectory = false;
  std::string mDirectory;
  bool mHasFile = false;
  std::string mFile;
  bool mAnyType = true;  // no allowed types given
  std::vector<std::string> mTypes;
  bool mCanChooseFiles = true;
  bool mCanChooseDirectories = false;
  bool mTreatsPackagesAsDirectories = false;
};

// Answers the next panel that runs with path (null: cancel), through a modal script.
void PushFilePanelAnswer(char const* path);
// What the last panel that ran was given; false when none ran since the last reset.
bool GetLastFilePanelInfo(SFilePanelInfo& info);
void ResetFilePanelInfo();

} // namespace AppKit
} // namespace Platform
