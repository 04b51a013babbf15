// NSSavePanel and NSOpenPanel, answered by test scripts or shown as a plain chooser.
#include "Platform/AppKit/FilePanels.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "Platform/AppKit/Foundation.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit::Private;
using Platform::AppKit::SFilePanelInfo;

namespace {

// Builds the save and open panel classes at run time and runs them modally. A run records what the
// caller passed, loads the folder into the chooser and waits in the modal loop until a click, a
// key or a queued script answer ends it. Handlers and scripts report in the same way: they store a
// path in the panel's state and stop the loop with a code, and the run then reads both. The state
// hangs on an instance variable of the panel, so the chooser view reaches it through its window.
// The classes must be loaded before a panel is made.
char const* const kStateVariable = "_filePanelState";
const double kWidth = 480, kHeight = 400, kRowHeight = 18, kListTop = 56, kMargin = 12;
const int kRows = 14;
// Ten below the end of the list: 56 + 14 * 18 = 308, so the field starts at 318.
const double kFieldTop = kListTop + kRows * kRowHeight + 10;

// One per panel, created in NewPanel and deleted in PanelDealloc. Save and open panels share the
// layout, and mOpen tells them apart.
struct SFilePanelState
{
  bool mOpen = false;
  id mAllowedTypes = nullptr;  // NSArray, retained; nil: any type
  bool mTreatsPackages = false;
  bool mCanChooseFiles = true;
  bool mCanChooseDirectories = false;
  std::string mFilename;       // the chosen path
  // Caches mFilename as an NSString owned by the panel. SetFilename drops it, so a new path has to
  // go through there or the cache goes stale.
  id mFilenameString = nullptr;  // made on demand
  // The chooser on a display.
  std::string mFolder;
  id mNameField = nullptr;  // the name: the controls' text field, a subview of the chooser
  std::vector<std::string> mEntries;  // "../" first, folders with a trailing "/"
  // Index into mEntries, or -1 for none. Index 0 is "../", which Finish does not count as a
  // highlighted folder.
  int mSelected = -1;
  int mFirstRow = 0;
};

// The first three are set by LoadFilePanelClasses, the name field's class by the first NewPanel.
Class gSavePanelClass = nullptr, gOpenPanelClass = nullptr, gChooserViewClass = nullptr, gNameFieldClass = nullptr;

std::mutex gAnswerLock;
// Taken from the front by AnswerPanel. PushFilePanelAnswer adds one entry for each script it
// pushes, which keeps the two in step.
std::deque<std::pair<bool, std::string>> gAnswers;  // (answered with a path, path)
bool gHasLastInfo = false;
SFilePanelInfo gLastInfo;

// The pointer starts as null, and the chooser's handlers test for that before they touch the
// state. The setters do not test, as they are methods of the panel classes themselves.
SFilePanelState* Panel(id panel)
{
  void* state = nullptr;
  object_getInstanceVariable(panel, kStateVariable, &state);
  return static_cast<SFilePanelState*>(state);
}

// NSOpenPanel derives from NSSavePanel, so one subclass test covers both.
bool IsFilePanel(id window)
{
  return window != nullptr && class_isSubclassOf(object_getClass(window), gSavePanelClass);
}

std::string Text(id string)
{
  return string != nullptr ? NSStringUTF8(string) : std::string();
}

// The text field is the only store of the typed name. It is read when needed, so there is no copy
// to keep in step.
std::string Name(SFilePanelState const* state)
{
  return state->mNameField != nullptr ? Text(ObjCSend<id>(state->mNameField, "stringValue")) : std::string();
}

// Text set here does not pass through NameFieldKeyDown, so its "/" filter does not apply.
// RefuseName checks the name again on OK.
void SetName(SFilePanelState* state, std::string const& name)
{
  if (state->mNameField == nullptr)
    return;
  id text = NSStringNew(name.c_str());
  ObjCSend<void, id>(state->mNameField, "setStringValue:", text);
  objc_release(text);
}

void SetFilename(SFilePanelState* state, std::string const& path)
{
  state->mFilename = path;
  objc_release(state->mFilenameString);
  state->mFilenameString = nullptr;
}

// ---- the chooser ----

bool Allowed(SFilePanelState const* state, std::string const& name)
{
  if (state->mAllowedTypes == nullptr)
    return true;
  // Once types are set, a name without a dot is not allowed. Only the part after the last dot
  // counts: "a.tar.gz" is tested as "gz".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return false;
  const std::string extension = name.substr(dot + 1);
  // The comparison is case-sensitive, so "TXT" does not match "txt". An array that is present but
  // empty allows no file.
  for (id type : NSArrayObjects(state->mAllowedTypes))
    if (Text(type) == extension)
      return true;
  return false;
}

// Rebuilds the list for a folder. Failures land in an error code instead of an exception, so a
// folder that cannot be read shows just "../".
void LoadFolder(SFilePanelState* state, std::string const& folder)
{
  namespace fs = std::filesystem;
  std::error_code error;
  // No folder given means the working directory.
  const fs::path path = folder.empty() ? fs::current_path(error) : fs::path(folder);
  // Normalising works on the text alone: "/a/b/../c" becomes "/a/c" without following links.
  state->mFolder = path.lexically_normal().string();
  state->mEntries.assign(1, "../");
  std::vector<std::string> folders, files;
  // Both is_directory and increment write to the same error code. The increment overwrites what
  // is_directory left, so one entry that cannot be examined does not end the listing.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
  {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.')
      continue;
    // The trailing "/" is the mark by which ChooserMouseDown and Finish recognise a folder.
    // Folders are listed whatever the allowed types are, since they are needed to navigate.
    if (it->is_directory(error))
      folders.push_back(name + "/");
    else if (state->mCanChooseFiles && Allowed(state, name))
      files.push_back(name);
  }
  // Sorted by byte value, so "Z" comes before "a". The two lists are sorted apart to keep folders
  // ahead of files.
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  state->mEntries.insert(state->mEntries.end(), folders.begin(), folders.end());
  state->mEntries.insert(state->mEntries.end(), files.begin(), files.end());
  // The old indices refer to the former list and would point at unrelated entries.
  state->mSelected = -1;
  state->mFirstRow = 0;
}

id PanelOfView(id view)
{
  return ObjCSend<id>(view, "window");
}

// Shows a message box with the texts and buttons (none: OK); the index of the button that answered it.
int Ask(std::string const& message, std::string const& informative, std::vector<char const*> const& buttons)
{
  id alert = NSAlertNew();
  for (auto const& [selector, text] :
       {std::make_pair("setMessageText:", message), std::make_pair("setInformativeText:", informative)})
  {
    id string = NSStringNew(text.c_str());
    ObjCSend<void, id>(alert, selector, string);
    objc_release(string);
  }
  for (char const* button : buttons)
  {
    id title = NSStringNew(button);
    ObjCSend<id, id>(alert, "addButtonWithTitle:", title);
    objc_release(title);
  }
  // This runs a modal loop inside the panel's own, which goes on when the box is answered.
  const NSModalResponse answer = ObjCSend<NSModalResponse>(alert, "runModal");
  objc_release(alert);
  // Button answers count up from NSAlertFirstButtonReturn, so the second button gives 1.
  return static_cast<int>(answer - NSAlertFirstButtonReturn);
}

// A name the panel cannot take (a path, "." or "..", and for a save panel a hidden name, one that begins
// with "."): said in a message box, and true.
bool RefuseName(std::string const& name, bool saving)
{
  // ".profile" is refused when saving but accepted when opening. An empty name passes here,
  // because Finish decides what it means.
  if (name.find('/') == std::string::npos && name != "." && name != ".." && !(saving && !name.empty() && name[0] == '.'))
    return false;
  Ask("The name \u201C" + name + "\u201D cannot be used.",
      saving ? "A file name cannot contain \u201C/\u201D, nor begin with \u201C.\u201D."
             : "A file name cannot contain \u201C/\u201D, nor be \u201C.\u201D or \u201C..\u201D.",
      {});
  return true;
}

// A save over a file that exists asks first; true when there is none or it is to be replaced.
bool MayReplace(std::string const& path)
{
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still counts as an existing file.
  if (lstat(path.c_str(), &info) != 0)
    return true;
  const std::size_t slash = path.rfind('/');
  // "/tmp/a.txt" splits into the name "a.txt" and the folder "/tmp" for the question.
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  // Replace is button 0. Any other result keeps the file.
  return Ask("\u201C" + name + "\u201D already exists. Do you want to replace it?",
             "A file of that name already exists in \u201C" + folder + "\u201D. Replacing it overwrites it.",
             {"Replace", "Cancel"}) == 0;
}

void EndInAllowedType(SFilePanelState* state);

// Ends the run for a click or a key. On OK it builds the path from the folder and the name, and
// each early return leaves the modal loop running so that the user can correct the choice. Cancel
// skips all of that and just stops the loop.
void Finish(id panel, bool ok)
{
  SFilePanelState* state = Panel(panel);
  if (ok)
  {
    const std::string name = Name(state);
    if (RefuseName(name, !state->mOpen))
      return;  // the panel stays for another name
    std::string path = state->mFolder;
    // The test for > 0 leaves out both "nothing selected" (-1) and "../" (0).
    const std::string highlighted =
        state->mSelected > 0 && state->mSelected < static_cast<int>(state->mEntries.size())
            ? state->mEntries[static_cast<std::size_t>(state->mSelected)]
            : std::string();
    // A typed name wins over a highlighted folder. With folder "/home/u", "docs/" highlighted and
    // no name, the path is "/home/u/docs". With no name and no highlighted folder, a panel that
    // can choose directories answers the current folder itself.
    if (state->mCanChooseDirectories && name.empty() && !highlighted.empty() && highlighted.back() == '/')
      path += (path.empty() || path.back() != '/' ? "/" : "") + highlighted.substr(0, highlighted.size() - 1);
    else if (!name.empty())
      path += (path.empty() || path.back() != '/' ? "/" : "") + name;
    else if (!state->mCanChooseDirectories)
      return;  // a file needs a name
    SetFilename(state, path);
    if (!state->mOpen)
    {
      // The order matters: this works on mFilename, so the path is stored first, and it runs
      // before MayReplace so that the question concerns the final name. With type "txt", "notes"
      // is looked up as "notes.txt".
      EndInAllowedType(state);
      if (!MayReplace(state->mFilename))
        return;  // the panel stays for another name
    }
  }
  NSAppStopModalWithCode(ok ? NSOKButton : NSCancelButton);
}

// Placed from the right edge: OK at x = 378, Cancel at 280, both at y = 362, with a gap of 8.
// Drawing and hit testing both use it, so a button is clickable where it is seen.
CGRect ButtonRect(int index)  // 0 OK, 1 Cancel, in the flipped view
{
  return CGRectMake(kWidth - kMargin - (index + 1) * 90 - index * 8, kHeight - kMargin - 26, 90, 26);
}

void Show(cairo_t* cr, std::string const& text, double x, double y, double size)
{
  CControlText(text, size).Draw(cr, x, y);
}

// Paints the whole view whatever rectangle is asked for. The name field is a subview and is not
// drawn here, only its label.
void ChooserDrawRect(id self, SEL, CGRect)
{
  SFilePanelState* state = Panel(PanelOfView(self));
  if (state == nullptr)
    return;
  CGContextRef context = NSGraphicsContextCurrentPort();
  cairo_t* cr = BeginControlDrawing(context);
  if (cr == nullptr)
    return;
  cairo_set_source_rgb(cr, 0, 0, 0);
  Show(cr, "Folder: " + state->mFolder, kMargin, 24, 12);
  std::string types = "Types: ";
  if (state->mAllowedTypes == nullptr)
    types += "any";
  // With nil types the array helper gives an empty list, so nothing follows "any".
  for (id type : NSArrayObjects(state->mAllowedTypes))
    types += Text(type) + " ";
  Show(cr, types, kMargin, 44, 11);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, kMargin, kListTop, kWidth - 2 * kMargin, kRows * kRowHeight);
  cairo_fill(cr);
  for (int row = 0; row < kRows; ++row)
  {
    const int index = state->mFirstRow + row;
    // Fewer entries than rows leaves the rest of the list white.
    if (index >= static_cast<int>(state->mEntries.size()))
      break;
    const double top = kListTop + row * kRowHeight;
    if (index == state->mSelected)
    {
      cairo_set_source_rgb(cr, 0.75, 0.85, 1.0);
      cairo_rectangle(cr, kMargin, top, kWidth - 2 * kMargin, kRowHeight);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show(cr, state->mEntries[static_cast<std::size_t>(index)], kMargin + 6, top + 13, 12);
  }
  Show(cr, "Name:", kMargin, kFieldTop + 15, 12);
  for (int i = 0; i < 2; ++i)
  {
    const CGRect r = ButtonRect(i);
    cairo_set_source_rgb(cr, i == 0 ? 0.75 : 0.95, i == 0 ? 0.85 : 0.95, i == 0 ? 1.0 : 0.95);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    // The path is kept after the fill so that the stroke below outlines the same rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show(cr, i == 0 ? "OK" : "Cancel", r.origin.x + 10, r.origin.y + 17, 12);
  }
  EndControlDrawing(context, cr);
}

void Redraw(id view)
{
  ObjCSend<void, BOOL>(view, "setNeedsDisplay:", YES);
}

void ChooserMouseDown(id self, SEL, id event)
{
  id panel = PanelOfView(self);
  SFilePanelState* state = Panel(panel);
  if (state == nullptr)
    return;
  // A nil source view means window coordinates. The result is in the flipped view, the same space
  // that the drawing uses.
  const NSPoint p = ObjCSend<NSPoint, NSPoint, id>(self, "convertPoint:fromView:",
                                                   ObjCSend<NSPoint>(event, "locationInWindow"), nullptr);
  for (int i = 0; i < 2; ++i)
    if (NSPointInRect(p, ButtonRect(i)))
    {
      Finish(panel, i == 0);
      return;
    }
  // The upper bounds are exclusive: y runs from 56 to just under 308, which keeps the row below
  // within 0 to 13.
  if (p.x < kMargin || p.x >= kWidth - kMargin || p.y < kListTop || p.y >= kListTop + kRows * kRowHeight)
    return;
  // With mFirstRow 3 and y = 100, 44 / 18 truncates to row 2, so the entry is 5.
  const int index = state->mFirstRow + static_cast<int>((p.y - kListTop) / kRowHeight);
  if (index >= static_cast<int>(state->mEntries.size()))
    return;
  // A copy, because LoadFolder replaces mEntries while the name is still in use.
  std::string const entry = state->mEntries[static_cast<std::size_t>(index)];
  const bool folder = !entry.empty() && entry.back() == '/';
  // One click on a folder just highlights it and leaves the name field alone. A double click opens
  // it.
  state->mSelected = index;
  if (folder && ObjCSend<NSInteger>(event, "clickCount") >= 2)
  {
    // The parent of "/" is "/" again, so "../" at the root stays there.
    const std::string path = entry == "../" ? std::filesystem::path(state->mFolder).parent_path().string()
                                            : state->mFolder + "/" + entry.substr(0, entry.size() - 1);
    LoadFolder(state, path);
    // The name belonged to the former folder, so it is not carried over into the new path.
    SetName(state, "");
  }
  else if (!folder)
    SetName(state, entry);
  Redraw(self);
}

void ChooserScrollWheel(id self, SEL, id event)
{
  SFilePanelState* state = Panel(PanelOfView(self));
  if (state == nullptr)
    return;
  const int rows = static_cast<int>(state->mEntries.size());
  state->mFirstRow += ObjCSend<CGFloat>(event, "deltaY") > 0 ? -3 : 3;
  // Keeps the last page full: 20 entries allow a first row of at most 6. The inner max covers
  // lists shorter than 14 rows, where the difference is negative.
  state->mFirstRow = std::max(0, std::min(state->mFirstRow, std::max(0, rows - kRows)));
  Redraw(self);
}

// The keys the name field passes up: Escape cancels.
void ChooserKeyDown(id self, SEL, id event)
{
  id panel = PanelOfView(self);
  // Other characters end here and are not passed on.
  if (Panel(panel) != nullptr && Text(ObjCSend<id>(event, "characters")) == "\x1b")
    Finish(panel, false);
}

// Return and Enter answer OK from wherever the focus is, as the default button does.
BOOL PanelPerformKeyEquivalent(id self, SEL selector, id event)
{
  const std::string characters = Text(ObjCSend<id>(event, "characters"));
  // Keypad Enter arrives as 0x03 and Return as 0x0D. Combinations with Command or Control are left
  // to the window.
  if (ObjCSend<NSEventType>(event, "type") == NSKeyDown &&
      (ObjCSend<NSEventModifierFlags>(event, "modifierFlags") & (NSCommandKeyMask | NSControlKeyMask)) == 0 &&
      (characters == "\r" || characters == "\n" || characters == "\x03"))
  {
    // The key counts as handled even when Finish refuses the name and the panel stays.
    Finish(self, true);
    return YES;
  }
  // The superclass is taken from gSavePanelClass, not from the class of self. For an NSOpenPanel
  // the latter would give NSSavePanel, and this method would call itself without end.
  IMP const window = class_getMethodImplementation(class_getSuperclass(gSavePanelClass), selector);
  return reinterpret_cast<BOOL (*)(id, SEL, id)>(window)(self, selector, event);
}

// The name field takes no "/": a name, not a path.
void NameFieldKeyDown(id self, SEL selector, id event)
{
  if (Text(ObjCSend<id>(event, "characters")) == "/")
    return;
  // Stands in for a call to super, so all other keys edit the field as usual.
  reinterpret_cast<void (*)(id, SEL, id)>(class_getMethodImplementation(NSClass("NSTextField"), selector))(
      self, selector, event);
}

// As isFlipped, this makes y grow downwards, which the row and button positions rely on.
BOOL AnswerYes(id, SEL)
{
  return YES;
}

// ---- the panels ----

void PanelDealloc(id self, SEL)
{
  SFilePanelState* state = Panel(self);
  // Cleared before the state is deleted, so a handler that runs during the superclass's dealloc
  // finds null and not a dangling pointer.
  object_setInstanceVariable(self, kStateVariable, nullptr);
  if (state != nullptr)
  {
    // The name field is not released here, as the chooser view holds that reference.
    objc_release(state->mAllowedTypes);
    objc_release(state->mFilenameString);
    delete state;
  }
  objc_super super{self, class_getSuperclass(gSavePanelClass)};
  ObjCSendSuper(&super, sel_registerName("dealloc"));
}

void PanelSetAllowedFileTypes(id self, SEL, id types)
{
  SFilePanelState* state = Panel(self);
  // Retaining first keeps the array alive when the same one is set again.
  objc_retain(types);
  objc_release(state->mAllowedTypes);
  state->mAllowedTypes = types;
}
id PanelAllowedFileTypes(id self, SEL)
{
  return Panel(self)->mAllowedTypes;
}
void PanelSetTreatsPackages(id self, SEL, BOOL flag)
{
  Panel(self)->mTreatsPackages = flag != NO;
}
void PanelSetCanChooseDirectories(id self, SEL, BOOL flag)
{
  Panel(self)->mCanChooseDirectories = flag != NO;
}
void PanelSetCanChooseFiles(id self, SEL, BOOL flag)
{
  Panel(self)->mCanChooseFiles = flag != NO;
}
// Answers nil while no path is chosen. The string belongs to the panel and is released at the next
// SetFilename, so a caller that needs it longer must retain it.
id PanelFilename(id self, SEL)
{
  SFilePanelState* state = Panel(self);
  if (state->mFilename.empty())
    return nullptr;
  if (state->mFilenameString == nullptr)
    state->mFilenameString = NSStringNew(state->mFilename.c_str());
  return state->mFilenameString;
}

// A save panel with allowed types ends the chosen name in one of them: the first is added to a name of
// another type (a dot in the name does not make it a type).
void EndInAllowedType(SFilePanelState* state)
{
  const std::vector<id> types = NSArrayObjects(state->mAllowedTypes);
  const std::size_t slash = state->mFilename.rfind('/');
  const std::string name = state->mFilename.substr(slash == std::string::npos ? 0 : slash + 1);
  if (types.empty() || name.empty() || Allowed(state, name))
    return;
  // With types "txt" and "md", "notes.md" stays as it is and "v1.2" becomes "v1.2.txt". Finish and
  // Run may both call this for one answer, and the second pass leaves "v1.2.txt" unchanged.
  SetFilename(state, state->mFilename + "." + Text(types.front()));
}

NSInteger Run(id self, id directory, id file, id types, bool withTypes)
{
  SFilePanelState* state = Panel(self);
  // The types must be in place before LoadFolder, which filters by them. Without withTypes, those
  // from an earlier setAllowedFileTypes: stay in force.
  if (withTypes)
    PanelSetAllowedFileTypes(self, nullptr, types);
  SFilePanelInfo info;
  info.mOpen = state->mOpen;
  info.mTitle = Text(ObjCSend<id>(self, "title"));
  info.mHasDirectory = directory != nullptr;
  info.mDirectory = Text(directory);
  info.mHasFile = file != nullptr;
  info.mFile = Text(file);
  info.mAnyType = state->mAllowedTypes == nullptr;
  for (id type : NSArrayObjects(state->mAllowedTypes))
    info.mTypes.push_back(Text(type));
  info.mCanChooseFiles = state->mCanChooseFiles;
  info.mCanChooseDirectories = state->mCanChooseDirectories;
  info.mTreatsPackagesAsDirectories = state->mTreatsPackages;
  // Recorded before the loop starts, so a cancelled run is recorded too.
  gLastInfo = info;
  gHasLastInfo = true;

  // Drops the path of an earlier run, which could otherwise pass for the answer to this one.
  SetFilename(state, "");
  LoadFolder(state, info.mDirectory);
  SetName(state, info.mFile);
  // The panel stands centred on the window it was opened for (else on the key window).
  const NSModalResponse answer = RunModalOnOwner(self, [](id panel, id owner) {
    if (owner != nullptr)
      ObjCSend<void, NSRect, BOOL>(panel, "setFrame:display:", CentredOnScreen(owner, kWidth, kHeight), YES);
  });
  ObjCSend<void, id>(self, "orderOut:", nullptr);
  // OK without a path counts as a cancel, for instance a scripted answer with an empty string.
  if (answer != NSOKButton || state->mFilename.empty())
    return NSCancelButton;
  // Scripted answers do not go through Finish, so their type is completed here.
  if (!state->mOpen)
    EndInAllowedType(state);
  return NSOKButton;
}

NSInteger PanelRunForDirectoryFile(id self, SEL, id directory, id file)
{
  return Run(self, directory, file, nullptr, false);
}

// The types given replace the stored ones, and nil lifts the restriction.
NSInteger PanelRunForDirectoryFileTypes(id self, SEL, id directory, id file, id types)
{
  return Run(self, directory, file, types, true);
}

// A modal script: answers the panel with the first queued answer.
void AnswerPanel(id window, void*)
{
  // Starts out as a cancel, which is the answer when the queue is empty.
  std::pair<bool, std::string> answer{false, std::string()};
  {
    std::lock_guard<std::mutex> guard(gAnswerLock);
    if (!gAnswers.empty())
    {
      answer = gAnswers.front();
      gAnswers.pop_front();
    }
  }
  // The answer is already off the queue here, so later answers still line up with their scripts.
  if (!IsFilePanel(window))
  {
    std::fprintf(stderr, "AppKit: a file panel answer reached another window; the modal loop is aborted\n");
    NSAppStopModalWithCode(NSModalResponseAbort);
    return;
  }
  if (answer.first)
    SetFilename(Panel(window), answer.second);
  NSAppStopModalWithCode(answer.first ? NSOKButton : NSCancelButton);
}

id NewPanel(Class cls, bool open)
{
  NSApplicationLoad();
  id panel = NSWindowNew(cls, NSMakeRect(200, 200, kWidth, kHeight), NSTitledWindowMask | NSClosableWindowMask);
  SFilePanelState* state = new SFilePanelState;
  state->mOpen = open;
  // Attached before the view goes in, so the chooser's handlers find the state from the start.
  object_setInstanceVariable(panel, kStateVariable, state);
  id view = NSViewNew(gChooserViewClass, NSMakeRect(0, 0, kWidth, kHeight));
  ObjCSend<void, id>(panel, "setContentView:", view);
  // Registered once and shared by all later panels.
  if (gNameFieldClass == nullptr)
  {
    gNameFieldClass = objc_allocateClassPair(NSClass("NSTextField"), "NSFilePanelNameField", 0);
    AddMethod(gNameFieldClass, "keyDown:", ObjCImp(NameFieldKeyDown));
    objc_registerClassPair(gNameFieldClass);
  }
  state->mNameField = NSViewNew(gNameFieldClass, NSMakeRect(kMargin + 50, kFieldTop, kWidth - 2 * kMargin - 50, 22));
  ObjCSend<void, id>(view, "addSubview:", state->mNameField);
  objc_release(state->mNameField);  // the chooser keeps it
  // Typing goes to the name without a click first.
  ObjCSend<BOOL, id>(panel, "makeFirstResponder:", state->mNameField);
  objc_release(view);
  return panel;
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// Needs NSPanel and NSView, made after the base classes.
void LoadFilePanelClasses()
{
  gSavePanelClass = objc_allocateClassPair(objc_getClass("NSPanel"), "NSSavePanel", 0);
  // The alignment is given as a power of two: 3 means 8 bytes. A variable can be added only before
  // the class is registered.
  class_addIvar(gSavePanelClass, kStateVariable, sizeof(void*), 3, "^v");
  AddMethod(gSavePanelClass, "dealloc", ObjCImp(PanelDealloc));
  AddMethod(gSavePanelClass, "setAllowedFileTypes:", ObjCImp(PanelSetAllowedFileTypes));
  AddMethod(gSavePanelClass, "allowedFileTypes", ObjCImp(PanelAllowedFileTypes));
  AddMethod(gSavePanelClass, "setTreatsFilePackagesAsDirectories:", ObjCImp(PanelSetTreatsPackages));
  AddMethod(gSavePanelClass, "runModalForDirectory:file:", ObjCImp(PanelRunForDirectoryFile));
  AddMethod(gSavePanelClass, "filename", ObjCImp(PanelFilename));
  AddMethod(gSavePanelClass, "performKeyEquivalent:", ObjCImp(PanelPerformKeyEquivalent));
  objc_registerClassPair(gSavePanelClass);

  // Inherits the state variable and the save panel's methods, so the save panel class has to be
  // registered first.
  gOpenPanelClass = objc_allocateClassPair(gSavePanelClass, "NSOpenPanel", 0);
  AddMethod(gOpenPanelClass, "setCanChooseDirectories:", ObjCImp(PanelSetCanChooseDirectories));
  AddMethod(gOpenPanelClass, "setCanChooseFiles:", ObjCImp(PanelSetCanChooseFiles));
  AddMethod(gOpenPanelClass, "runModalForDirectory:file:types:", ObjCImp(PanelRunForDirectoryFileTypes));
  objc_registerClassPair(gOpenPanelClass);

  gChooserViewClass = objc_allocateClassPair(objc_getClass("NSView"), "NSFilePanelChooserView", 0);
  AddMethod(gChooserViewClass, "drawRect:", ObjCImp(ChooserDrawRect));
  AddMethod(gChooserViewClass, "mouseDown:", ObjCImp(ChooserMouseDown));
  AddMethod(gChooserViewClass, "scrollWheel:", ObjCImp(ChooserScrollWheel));
  AddMethod(gChooserViewClass, "keyDown:", ObjCImp(ChooserKeyDown));
  AddMethod(gChooserViewClass, "isFlipped", ObjCImp(AnswerYes));
  objc_registerClassPair(gChooserViewClass);
}

} // namespace Private

void PushFilePanelAnswer(char const* path)
{
  {
    std::lock_guard<std::mutex> guard(gAnswerLock);
    gAnswers.emplace_back(path != nullptr, path != nullptr ? path : "");
  }
  // Pushed after the answer is queued and the lock released, so the script finds its answer
  // waiting.
  PushModalScript(AnswerPanel, nullptr);
}

// On false, info is left untouched.
bool GetLastFilePanelInfo(SFilePanelInfo& info)
{
  if (!gHasLastInfo)
    return false;
  info = gLastInfo;
  return true;
}

void ResetFilePanelInfo()
{
  gHasLastInfo = false;
  gLastInfo = SFilePanelInfo();
  std::lock_guard<std::mutex> guard(gAnswerLock);
  // Scripts already pushed are not withdrawn here. One that still runs finds no answer and cancels
  // its panel.
  gAnswers.clear();
}

} // namespace AppKit
} // namespace Platform

id NSSavePanelNew()
{
  // Must come first: the class variable is read as an argument, before NewPanel makes its own load
  // call.
  NSApplicationLoad();
  return NewPanel(gSavePanelClass, false);
}

id NSOpenPanelNew()
{
  NSApplicationLoad();
  return NewPanel(gOpenPanelClass, true);
}
