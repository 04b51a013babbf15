/*
 * Loads a skin into a window, optionally writes model values and replays a script of input events,
 * then renders the window to a PNG and prints model values. RunSkinSnapshot drives the run in a
 * fixed order: load, sets, events, picture, text boxes, prints, with Pump between the steps so
 * that timers and redraws can run. Message boxes and menus would block such a run, so answers are
 * pushed as modal scripts before each step that may show one, and what the boxes said collects in
 * one alert log. The scripts hold raw pointers into the snapshot's parts, so they are cleared
 * before the objects they point to are freed. Headless runs use a manual clock that moves just
 * when Pump advances it; with a display, real time is used.
 */
#include "skin_snapshot/SkinSnapshot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <locale>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>

#include "Corvel/AppEngine/ISkinModelExposure.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/Core/StringFunctions.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/Graphics/TextDrawObserver.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "Platform/CoreGraphics/CGCairo.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

namespace Corvel {
namespace AppEngine {

namespace {

namespace CF = Platform::CoreFoundation;
namespace AK = Platform::AppKit;

// Carriage returns count as blanks, so lines of a file with CRLF endings compare like others. " a
// b\r" has begin 1 and end 3 and gives the 3 characters "a b".
std::string Trim(std::string const& text)
{
  size_t const begin = text.find_first_not_of(" \t\r\n");
  // Text of blanks alone has no first character to keep; without this return, substr would be
  // called with npos and throw.
  if (begin == std::string::npos)
    return std::string();
  size_t const end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Answers the message boxes of a load or an event with their first button, recording what they said.
struct SAlertLog
{
  // Entries have the form "alert MESSAGE: TEXT". AnswerModal appends them, and Load and TakeAlerts
  // empty the list.
  std::vector<std::string> mLines;
};

// The context is the SAlertLog to write to. An alert is logged and its first button clicked; a
// menu that no "menu" line answers is closed without a choice.
void AnswerModal(id window, void* context)
{
  SAlertLog& log = *static_cast<SAlertLog*>(context);
  AK::SAlertInfo info;
  if (AK::GetAlertInfo(window, info))
  {
    // One line a box: the text's line feeds become spaces.
    std::string line = "alert " + info.mMessageText + ": " + info.mInformativeText;
    // The log is later split and filtered line by line, so a line feed inside a message would turn
    // the rest of it into a line without the "alert " prefix.
    std::replace(line.begin(), line.end(), '\n', ' ');
    log.mLines.push_back(line);
    AK::ClickAlertButton(window, 0);
    return;
  }
  std::vector<AK::SMenuItemInfo> items;
  if (AK::GetMenuInfo(window, items))
  {
    AK::DismissMenu(window);
    return;
  }
  // A modal window that is neither an alert nor a menu has no button known here, so its modal
  // session is ended with the abort code to keep the run from blocking.
  NSAppStopModalWithCode(NSModalResponseAbort);
}

// A "menu PATH|dismiss" line: chooses the item of the menu shown by the event before it.
struct SMenuChoice
{
  bool mDismiss = false;
  // "menu items [PATH]": the items of the menu (of the sub-menu at PATH) are printed, then the menu is
  // dismissed.
  bool mList = false;
  // Zero-based item indices from the menu down through its sub-menus: "2/0" becomes {2, 0}, the
  // first item of the sub-menu at index 2. Empty means the menu itself, which ReplayEvents accepts
  // just for "menu items".
  std::vector<int> mPath;
  // Both pointers are borrowed from the snapshot's SParts, which also owns the choice.
  SAlertLog* mAlerts = nullptr;
  std::vector<std::string>* mPrinted = nullptr;
};

// "menu TITLE, TITLE*, SUB{}, -": "*" after a checked item, "{}" after a sub-menu's title, "-" a separator.
std::string DescribeMenu(std::vector<AK::SMenuItemInfo> const& items)
{
  // For a separator, a checked "Loop" and a sub-menu "Presets" the result is "menu -, Loop*,
  // Presets{}". An empty menu gives the bare word "menu".
  std::string text = "menu";
  for (size_t i = 0; i < items.size(); ++i)
  {
    text += i == 0 ? " " : ", ";
    if (items[i].mSeparator)
    {
      // A separator still takes a place in the list, so the position of a printed item equals the
      // index a menu path needs.
      text += "-";
      continue;
    }
    text += Trim(items[i].mTitle);
    if (items[i].mChecked)
      text += "*";
    if (items[i].mHasSubmenu)
      text += "{}";
  }
  return text;
}

// The context is one SMenuChoice. The choice is either listed and closed, closed, or followed to
// its item.
void AnswerMenu(id window, void* context)
{
  SMenuChoice& choice = *static_cast<SMenuChoice*>(context);
  std::vector<AK::SMenuItemInfo> items;
  if (!AK::GetMenuInfo(window, items))
  {
    // The event showed a message box or another modal window instead of a menu, so it gets the
    // standard answer and its text still reaches the alert log.
    AnswerModal(window, choice.mAlerts);
    return;
  }
  if (choice.mList && choice.mPrinted != nullptr)
  {
    // An empty path lists the menu itself. With a path the sub-menu is opened first, and the
    // second GetMenuInfo call replaces the items read from the outer menu.
    id const shown = choice.mPath.empty() ? window : AK::OpenSubmenuAtPath(window, choice.mPath);
    if (shown != nullptr && AK::GetMenuInfo(shown, items))
      choice.mPrinted->push_back(DescribeMenu(items));
    else
      choice.mPrinted->push_back("menu ? (no sub-menu at that path)");
  }
  // The order of the tests matters: ChooseMenuItem runs just when the line asked for a choice. If
  // the path leads to no item that can be chosen, the menu is dismissed so that it does not stay
  // open and block the run.
  if (choice.mDismiss || choice.mList || !AK::ChooseMenuItem(window, choice.mPath))
    AK::DismissMenu(window);
}

// Enough answers for the message boxes one load or one event may show.
constexpr int kStandingAnswers = 8;

// Accepts a decimal integer that fills the text to its end: "12" is read, "12x" and "" are
// refused. On failure value keeps what it had, which lets callers preset a default.
bool ReadInt(std::string const& text, int& value)
{
  char* end = nullptr;
  long const parsed = std::strtol(text.c_str(), &end, 10);
  // strtol returns the limits of long on overflow, and those lie outside the range tested here, so
  // errno need not be looked at.
  if (text.empty() || end == nullptr || *end != '\0' || parsed < -1000000 || parsed > 1000000)
    return false;
  value = static_cast<int>(parsed);
  return true;
}

// A number in the C locale, whatever the process locale.
bool ReadNumber(char const* text, double& value)
{
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  double parsed = 0.0;
  stream >> parsed;
  // Reading must have stopped at the end of the text. "1.5" reaches it; "1,5" stops at the comma
  // and "1.5 " at the blank, so both are refused and value is left as it was.
  if (stream.fail() || !stream.eof())
    return false;
  value = parsed;
  return true;
}

// The classic locale keeps the decimal point a point and adds no digit grouping. Ten significant
// digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
std::string FormatNumber(double value)
{
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(10);
  stream << value;
  return stream.str();
}

// The tooltip at point (window coordinates) of the view or of a view inside it, the front-most deepest first:
// tooltip rectangles hold whether or not their view takes clicks.
bool ToolTipAt(id view, NSPoint point, std::string& text)
{
  // Subviews are stored back to front, so walking them in reverse meets the front-most first. A
  // view is asked after its subviews, which lets the tooltip of an inner view win over that of its
  // container.
  std::vector<id> const subviews = NSViewSubviews(view);
  for (auto sub = subviews.rbegin(); sub != subviews.rend(); ++sub)
    if (ToolTipAt(*sub, point, text))
      return true;
  // The recursion passes the point on in window coordinates and converts it here for one view at a
  // time. A null fromView means the point is in the window's coordinates.
  NSPoint const local = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:fromView:", point, nullptr);
  return AK::GetToolTipAt(view, local, text);
}

// The characters of a named key as the key events carry them; empty for an unknown name.
std::string KeyCharacters(std::string const& name, NSEventModifierFlags& flags)
{
  // Entries marked as function keys also need NSFunctionKeyMask in the event, which is why the
  // flags are passed by reference. The mask is added to modifiers already set there.
  static const struct
  {
    char const* mName;
    uint32_t mCharacter;
    bool mFunction;
  } kKeys[] = {
      {"return", 13, false},     {"enter", 13, false},     {"tab", 9, false},        {"space", 32, false},
      {"escape", 27, false},     {"backspace", 127, false}, {"delete", 0xF728, true}, {"up", 0xF700, true},
      {"down", 0xF701, true},    {"left", 0xF702, true},   {"right", 0xF703, true},  {"home", 0xF729, true},
      {"end", 0xF72B, true},     {"pageup", 0xF72C, true}, {"pagedown", 0xF72D, true},
  };
  std::string text;
  for (auto const& key : kKeys)
    if (name == key.mName)
    {
      Corvel::Core::AppendUtf8(text, key.mCharacter);
      if (key.mFunction)
        flags |= NSFunctionKeyMask;
      return text;
    }
  // A single character names itself.
  size_t const length = name.size();
  unsigned char const first = length > 0 ? static_cast<unsigned char>(name[0]) : 0;
  // The first byte of a UTF-8 character tells its length. A two-byte character starting with 0xC3
  // gives 2 and matches its size, while "ab" has size 2 but gives 1 and is refused as unknown. An
  // empty name gives 1 against size 0 and is refused too.
  size_t const expected = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  return length == expected ? name : std::string();
}

} // namespace

// Drops the alpha byte. A point outside the picture gives 0, the same value as a black pixel, so
// callers who must tell them apart have to check the size first.
uint32_t SSnapshotImage::RGB(int x, int y) const
{
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
    return 0;
  return mPixels[static_cast<size_t>(y) * mWidth + x] & 0xFFFFFF;
}

// Copies the picture row by row into tightly packed pixels. On failure it returns false before
// image is changed.
bool ReadSnapshotPNG(char const* path, SSnapshotImage& image)
{
  cairo_surface_t* const surface = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    // cairo reports a failed read through an error surface, not a null pointer, and that surface
    // is released like a good one.
    cairo_surface_destroy(surface);
    return false;
  }
  // Pending drawing must be flushed before the pixel memory of a surface is read directly.
  cairo_surface_flush(surface);
  image.mWidth = cairo_image_surface_get_width(surface);
  image.mHeight = cairo_image_surface_get_height(surface);
  // The stride is the distance in bytes between rows and may be larger than width * 4, so rows are
  // found by stride in the source and by width in the destination.
  int const stride = cairo_image_surface_get_stride(surface);
  unsigned char const* const data = cairo_image_surface_get_data(surface);
  image.mPixels.assign(static_cast<size_t>(image.mWidth) * image.mHeight, 0);
  for (int y = 0; y < image.mHeight; ++y)
    std::memcpy(&image.mPixels[static_cast<size_t>(y) * image.mWidth], data + static_cast<size_t>(y) * stride,
                static_cast<size_t>(image.mWidth) * 4);
  cairo_surface_destroy(surface);
  return true;
}

// A pixel counts once if one or more of its three colour channels differ by more than tolerance;
// alpha is not compared. 0x102030 against 0x102033 differs by 3 in the lowest channel, so it
// counts with tolerance 2 but not with 3.
int CountDifferingPixels(SSnapshotImage const& a, SSnapshotImage const& b, int tolerance)
{
  // Pictures of different sizes have no matching pixels, so the result is the full pixel count of
  // the larger one, which a caller's limit on differences will not mistake for a near match.
  if (a.mWidth != b.mWidth || a.mHeight != b.mHeight)
    return std::max(a.mWidth * a.mHeight, b.mWidth * b.mHeight);
  int count = 0;
  for (size_t i = 0; i < a.mPixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
    {
      int const ca = static_cast<int>((a.mPixels[i] >> shift) & 0xFF);
      int const cb = static_cast<int>((b.mPixels[i] >> shift) & 0xFF);
      if (std::abs(ca - cb) > tolerance)
      {
        ++count;
        // Leaves the channel loop, so a pixel with several differing channels is not counted
        // again.
        break;
      }
    }
  return count;
}

// ---------------------------------------------------------------------------------------------------------

struct CSkinSnapshot::SParts
{
  bool mHeadless = true;
  // The standing answers get this member's address as their context, so it has to outlive the
  // scripts pushed with it.
  SAlertLog mAlerts;
  GUI::CGenericWindow mWindow;
  std::unique_ptr<CGUISkinWidget> mWidget;
  // Held by pointer because a pushed script keeps the address of its choice; growth of the vector
  // moves the pointers but not the choices.
  std::vector<std::unique_ptr<SMenuChoice>> mMenuChoices;
  // Between a "down" and its "up": a "move" is a drag.
  bool mLeftDown = false;
  // The items of the menus listed by "menu items" lines, in order.
  std::vector<std::string> mMenuLines;

  // May be null when the window was not created, so the methods that send it messages test it
  // first.
  id Window() { return static_cast<id>(mWindow.GetNativeHandle()); }
  // The pixel of the content at (x, y) from the top-left corner in the window's base coordinates.
  NSPoint Base(int x, int y) { return AK::GetBasePointOfPixel(Window(), x, y); }
  void PushAnswers()
  {
    // One script answers one modal window, so several are pushed. Clearing and pushing again
    // brings the supply back to the full number whatever the last step used.
    for (int i = 0; i < kStandingAnswers; ++i)
      AK::PushModalScript(AnswerModal, &mAlerts);
  }
};

CSkinSnapshot::CSkinSnapshot(bool headless) : mParts(new SParts)
{
  mParts->mHeadless = headless;
  // The headless mode and the manual clock are set before the widget and the window are made, so
  // that both are created under them.
  AK::SetHeadless(headless);
  AK::ClearModalScripts();
  if (headless)
    CF::SetManualClock(true, 100.0);
  mParts->mWidget.reset(new CGUISkinWidget());
  // Load builds its report from the message boxes it answers, so the widget is told to show its
  // load report.
  mParts->mWidget->SetShowLoadReport(true);
  GUI::CGenericWindow& window = mParts->mWindow;
  window.SetFlags(GUI::CWindow::kTitled | GUI::CWindow::kClosable);
  window.SetTitle("skin_snapshot");
  window.SetSize(Core::C2DSize(100, 100));
  window.SetPosition(Core::C2DPoint(100, 100));
  // The size set above is provisional; Load resizes the window to the skin or to the size asked
  // for.
  window.Create(static_cast<void*>(nullptr));
}

// The order matters: the widget goes before the window it was loaded into, and the scripts go
// before mParts, into which they point. The clock is switched back to real time for whatever runs
// next in the process.
CSkinSnapshot::~CSkinSnapshot()
{
  mParts->mWidget.reset();
  mParts->mWindow.Destroy();
  AK::ClearModalScripts();
  mParts.reset();
  if (CF::IsManualClockOn())
    CF::SetManualClock(false);
}

// Returns whether the skin loaded. The messages shown on the way are kept in mReport in both
// cases. A width or height that is not positive leaves the skin its own size.
bool CSkinSnapshot::Load(char const* path, int width, int height, std::vector<std::string> const& referenced)
{
  id const window = mParts->Window();
  if (window == nullptr || path == nullptr)
  {
    mReport = "The window could not be created.";
    return false;
  }
  CGUISkinWidget& widget = *mParts->mWidget;
  mParts->mAlerts.mLines.clear();
  // Answers left from an earlier step are dropped and a full set is pushed, since the pre-parse
  // and the load may both show boxes.
  AK::ClearModalScripts();
  mParts->PushAnswers();
  bool loaded = true;
  if (!referenced.empty())
  {
    // The objects named are published as if the skin referred to them.
    ISkinModelExposure* const exposure = widget.PreParseSkinFile(path);
    // The names have to be added between the pre-parse and LoadSkinFile, so that they are known
    // when the skin is built. A null exposure fails the load, and the && below then skips
    // LoadSkinFile.
    loaded = exposure != nullptr;
    if (exposure != nullptr)
      for (std::string const& name : referenced)
        exposure->AddName(name.c_str());
  }
  loaded = loaded && widget.LoadSkinFile(ObjCSend<id>(window, "contentView"), path, true);
  AK::ClearModalScripts();
  mParts->PushAnswers();
  mReport.clear();
  // The "alert " prefix is cut off here, so "alert Skin: bad tag" becomes the report line "Skin:
  // bad tag". RunSkinSnapshot adds the prefix again for the report file.
  for (std::string const& line : mParts->mAlerts.mLines)
    mReport += line.substr(std::strlen("alert ")) + "\n";
  // Emptied so that the next TakeAlerts does not return the load's messages a second time.
  mParts->mAlerts.mLines.clear();

  // From here on the steps also run after a failed load, so the window is sized, shown and pumped
  // in either case.
  Core::C2DSize size = widget.GetSize();
  if (width > 0 && height > 0)
  {
    size = Core::C2DSize(width, height);
    widget.SetSize(size);
  }
  widget.SetPosition(Core::C2DPoint(0, 0));
  // The content size is set from the same size as the widget, so the skin fills the window with
  // its corner at the top left.
  GUI::Private::OSXSetWindowContentSize(window, size);
  // The key window, as a window the user works in: a hover gives focus, the wheel and keys reach the skin.
  ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
  if (!mParts->mHeadless)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
  Pump(kPumpMs);
  return loaded;
}

// On the manual clock, time moves in steps of at most 10 ms with one run loop pass after each, so
// that timers fire close to their due time and not all at the end. 25 ms is run as 10, 10 and 5; 0
// ms runs no pass.
void CSkinSnapshot::Pump(int ms)
{
  if (!CF::IsManualClockOn())
  {
    // Without the manual clock the loop runs for that long in real time.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, ms / 1000.0, false);
    return;
  }
  for (int done = 0; done < ms; done += 10)
  {
    CF::AdvanceManualClock(std::min(10, ms - done) / 1000.0);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }
}

// Looks for a writable parameter first and for a writable text second, so a parameter wins if both
// have the name. When neither exists or the value cannot be read, error is set and nothing is
// written.
bool CSkinSnapshot::Set(char const* name, char const* value, std::string& error)
{
  ISkinModel& model = mParts->mWidget->GetSkinData().GetModel();
  if (auto* const param = FindModelObject<DataModel::Objects::ICaptureParam>(model.GetObjects(), name, false))
  {
    double number = 0.0;
    // The parameter's own text format is tried first, which allows values written as the skin
    // shows them. A plain number with a decimal point is the fallback.
    if (!param->GetInfo().GetValueToText().TextToValue(value, number) && !ReadNumber(value, number))
    {
      error = std::string(name) + ": cannot read \"" + value + "\"";
      return false;
    }
    // The write is enclosed in a capture, as a user's gesture on a control would be. The value has
    // been read by now, so no error path leaves a capture open.
    param->BeginCapture();
    param->SetValue(number);
    param->EndCapture();
    return true;
  }
  if (auto* const text = FindModelObject<DataModel::Objects::ICaptureString>(model.GetObjects(), name, false))
  {
    text->BeginCapture();
    text->SetValue(value);
    text->EndCapture();
    return true;
  }
  error = std::string(name) + ": no writable parameter or text of that name";
  return false;
}

// Gives NAME VALUE "TEXT" for a parameter, the same characters twice for a text, and "NAME ?" for
// an unknown name. It asks for the const interfaces, whereas Set asks for the writable ones.
std::string CSkinSnapshot::Print(char const* name)
{
  ISkinModel& model = mParts->mWidget->GetSkinData().GetModel();
  if (auto* const param = FindModelObject<DataModel::Objects::IConstCaptureParam>(model.GetObjects(), name, false))
  {
    double const value = param->GetValue();
    char* text = nullptr;
    param->GetInfo().GetValueToText().ToText(text, value);
    std::string const line =
        std::string(name) + " " + FormatNumber(value) + " \"" + (text != nullptr ? text : "") + "\"";
    // ToText hands over an array that the caller must free. It is freed after line has copied it,
    // and a null text is printed as empty quotes.
    delete[] text;
    return line;
  }
  if (auto* const text = FindModelObject<DataModel::Objects::IConstCaptureString>(model.GetObjects(), name, false))
  {
    char const* const value = text->GetValue();
    std::string const shown = value != nullptr ? value : "";
    return std::string(name) + " " + shown + " \"" + shown + "\"";
  }
  return std::string(name) + " ?";
}

// Runs one event per line and writes what it printed or caused to out before the next line starts.
// The first bad line stops the replay with its number in error; output of earlier lines stays in
// out.
bool CSkinSnapshot::ReplayEvents(std::istream& events, std::ostream& out, std::string& error)
{
  // The lines are read in advance because the menu answers of an event stand after it and must be
  // pushed before the event is posted.
  std::vector<std::string> lines;
  for (std::string line; std::getline(events, line);)
    lines.push_back(Trim(line));
  id const window = mParts->Window();
  if (window == nullptr)
  {
    error = "no window";
    return false;
  }
  for (size_t i = 0; i < lines.size(); ++i)
  {
    std::string const& line = lines[i];
    // Skipped lines still count, so the numbers in error messages match those of the file.
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    for (std::string word; words >> word;)
      args.push_back(word);
    auto failAt = [&](size_t index, char const* why) {
      error = "line " + std::to_string(index + 1) + ": " + why + ": " + lines[index];
      return false;
    };
    auto fail = [&](char const* why) { return failAt(i, why); };
    if (verb == "menu")
      continue;  // answered by the event that shows the menu

    // The menus this event shows are answered by the "menu" lines that follow it.
    AK::ClearModalScripts();
    // The old choices are freed after the scripts pointing to them were cleared.
    mParts->mMenuChoices.clear();
    for (size_t next = i + 1; next < lines.size(); ++next)
    {
      std::istringstream menuWords(lines[next]);
      std::string menuVerb, what;
      menuWords >> menuVerb >> what;
      // The menu lines must follow their event directly; a blank line or a comment between them
      // ends the group.
      if (menuVerb != "menu")
        break;
      std::unique_ptr<SMenuChoice> choice(new SMenuChoice);
      choice->mAlerts = &mParts->mAlerts;
      choice->mPrinted = &mParts->mMenuLines;
      if (what == "items")
      {
        // "menu items [PATH]": PATH names a sub-menu to list.
        choice->mList = true;
        // Extraction at the end of the line leaves the string unchanged, so without this a bare
        // "menu items" would keep "items" as its path.
        what.clear();
        menuWords >> what;
      }
      if (what == "dismiss" && !choice->mList)
        choice->mDismiss = true;
      else if (!what.empty() || !choice->mList)
      {
        std::istringstream path(what);
        // "1/0/2" is split into 1, 0 and 2. An empty part, as in "1//2", is no number and fails
        // the line.
        for (std::string index; std::getline(path, index, '/');)
        {
          int value = 0;
          if (!ReadInt(index, value) || value < 0)
            return failAt(next, "bad menu path");
          choice->mPath.push_back(value);
        }
        // Catches a bare "menu", whose empty path gives the loop above nothing to read.
        if (choice->mPath.empty())
          return failAt(next, "bad menu path");
      }
      // Choices are pushed in file order and ahead of the standing answers, so that two menus
      // shown by one event take their own lines in turn.
      AK::PushModalScript(AnswerMenu, choice.get());
      mParts->mMenuChoices.push_back(std::move(choice));
    }
    mParts->PushAnswers();

    // Keys go to the key window (a dialog the skin opened), else to the skin's window. Looked up again for
    // every event: a key may close the window it went to.
    auto keyWindow = [window] {
      id const key = ObjCSend<id>(NSApp(), "keyWindow");
      return key != nullptr ? key : window;
    };
    // Trailing modifier words ("shift", "alt", "ctrl"), any of them, after the fixed arguments.
    auto takeModifiers = [&args](size_t fixed, NSEventModifierFlags& flags) {
      for (size_t m = fixed; m < args.size(); ++m)
      {
        if (args[m] == "shift")
          flags |= NSShiftKeyMask;
        else if (args[m] == "alt")
          flags |= NSAlternateKeyMask;
        else if (args[m] == "ctrl")
          flags |= NSControlKeyMask;
        else
          return false;
      }
      return true;
    };
    int x = 0, y = 0;
    // Reading fails for verbs whose first words are no numbers, such as "key". That is no error
    // here; the verbs that need a point test hasPoint themselves.
    bool const hasPoint = args.size() >= 2 && ReadInt(args[0], x) && ReadInt(args[1], y);
    NSPoint const point = mParts->Base(x, y);
    if (verb == "move" || verb == "down" || verb == "up" || verb == "click" || verb == "double" || verb == "right")
    {
      NSEventModifierFlags flags = 0;
      if (!hasPoint)
        return fail("expected X Y");
      if (!takeModifiers(2, flags))
        return fail("unknown modifier");
      if (verb == "move")
        AK::PostMouseEvent(window, mParts->mLeftDown ? NSLeftMouseDragged : NSMouseMoved, point, 0, flags);
      // A click is a press and a release with click count 1. A double click sends these two first
      // and then, further down, the pair with count 2, four events in all.
      if (verb == "down" || verb == "click" || verb == "double")
        AK::PostMouseEvent(window, NSLeftMouseDown, point, 1, flags);
      if (verb == "up" || verb == "click" || verb == "double")
        AK::PostMouseEvent(window, NSLeftMouseUp, point, 1, flags);
      // Set by "down", kept by "move" and cleared by the other verbs of this branch. After down,
      // move, up it has been true, true and false, so the move was sent as a drag.
      mParts->mLeftDown = verb == "down" || (mParts->mLeftDown && verb == "move");
      if (verb == "double")
      {
        AK::PostMouseEvent(window, NSLeftMouseDown, point, 2, flags);
        AK::PostMouseEvent(window, NSLeftMouseUp, point, 2, flags);
      }
      if (verb == "right")
      {
        AK::PostMouseEvent(window, NSRightMouseDown, point, 1, flags);
        AK::PostMouseEvent(window, NSRightMouseUp, point, 1, flags);
      }
    }
    else if (verb == "wheel")
    {
      int steps = 0;
      NSEventModifierFlags flags = 0;
      if (!hasPoint || args.size() < 3 || !ReadInt(args[2], steps))
        return fail("expected X Y N");
      if (!takeModifiers(3, flags))
        return fail("unknown modifier");
      AK::PostScrollEvent(window, point, steps, flags);
    }
    else if (verb == "key")
    {
      NSEventModifierFlags flags = 0;
      if (args.empty())
        return fail("expected NAME [shift] [alt] [ctrl]");
      if (!takeModifiers(1, flags))
        return fail("unknown modifier");
      // Called after the modifiers are read and before the events are posted, because it may add
      // the function key flag to the same flags.
      std::string const characters = KeyCharacters(args[0], flags);
      if (characters.empty())
        return fail("unknown key");
      AK::PostKeyEvent(keyWindow(), NSKeyDown, characters.c_str(), 0, flags);
      AK::PostKeyEvent(keyWindow(), NSKeyUp, characters.c_str(), 0, flags);
    }
    else if (verb == "type")
    {
      // The text is taken from the line and not from args, which keeps runs of blanks inside it:
      // "type a  b" sends four characters. Blanks at either end are trimmed, so those need "key
      // space".
      std::string const text = Trim(line.substr(verb.size()));
      for (size_t c = 0; c < text.size();)
      {
        unsigned char const first = static_cast<unsigned char>(text[c]);
        // The text is cut into whole UTF-8 characters, one key press and release for each. If the
        // last one is incomplete, substr takes what is left and the loop ends.
        size_t const length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        std::string const character = text.substr(c, length);
        AK::PostKeyEvent(keyWindow(), NSKeyDown, character.c_str(), 0, 0);
        AK::PostKeyEvent(keyWindow(), NSKeyUp, character.c_str(), 0, 0);
        c += length;
      }
    }
    else if (verb == "tooltip")
    {
      if (!hasPoint || args.size() != 2)
        return fail("expected X Y");
      std::string text;
      id const content = ObjCSend<id>(window, "contentView");
      // No event is posted: the views are asked directly, so no hover delay has to pass. A point
      // without a tooltip prints an empty text.
      bool const found = content != nullptr && ToolTipAt(content, point, text);
      out << "tooltip " << x << " " << y << ": " << (found ? text : std::string()) << "\n";
    }
    else if (verb == "tick")
    {
      int ms = 0;
      if (args.size() != 1 || !ReadInt(args[0], ms) || ms < 0)
        return fail("expected MS");
      Pump(ms);
    }
    else
      return fail("unknown event");
    // Choices the event did not use are dropped before the loop runs, so they cannot answer a menu
    // that appears later. Boxes shown during the pass get the standing answers.
    AK::ClearModalScripts();
    mParts->PushAnswers();
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    for (std::string const& menu : mParts->mMenuLines)
      out << menu << "\n";
    mParts->mMenuLines.clear();
    for (std::string const& alert : TakeAlerts())
      out << alert << "\n";
  }
  // The scripts go before the choices they point to. New answers are pushed for boxes that later
  // steps of the caller may show.
  AK::ClearModalScripts();
  mParts->mMenuChoices.clear();
  mParts->PushAnswers();
  return true;
}

// Draws the window into pixels held by image, without writing a file. It returns false for a
// missing or too large window, an empty frame, or a failed allocation.
bool CSkinSnapshot::Paint(SSnapshotImage& image)
{
  id const window = mParts->Window();
  if (window == nullptr || !AK::WindowPictureFits(window))
    return false;
  CGRect const frame = ObjCSend<CGRect>(window, "frame");
  // Adding 0.5 before the cast rounds to the nearest pixel: 300.6 becomes 301.
  image.mWidth = static_cast<int>(frame.size.width + 0.5);
  image.mHeight = static_cast<int>(frame.size.height + 0.5);
  if (image.mWidth <= 0 || image.mHeight <= 0)
    return false;
  try
  {
    // The size depends on the skin or the command line and may be more than memory allows, so
    // bad_alloc is turned into a plain failure.
    image.mPixels.assign(static_cast<size_t>(image.mWidth) * image.mHeight, 0);
  }
  catch (std::bad_alloc const&)
  {
    image.mPixels.clear();
    return false;
  }
  CGColorSpaceRef const space = CGColorSpaceCreateDeviceRGB();
  // The context draws straight into image.mPixels, so the vector must not be resized while the
  // context exists. The flags give 32-bit values with alpha in the top byte and blue in the
  // lowest, the layout that RGB and CountDifferingPixels use.
  CGContextRef const context =
      CGBitmapContextCreate(image.mPixels.data(), image.mWidth, image.mHeight, 8, image.mWidth * 4, space,
                            kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  // The context keeps its own reference to the colour space, so this one can be released even if
  // the context was not made.
  CGColorSpaceRelease(space);
  if (context == nullptr)
    return false;
  AK::DisplayWindow(window, context);
  CGContextRelease(context);
  return true;
}

namespace {

// Turns the fractional boxes reported during a paint into whole pixel boxes and appends them in
// drawing order. It holds a reference, so the vector must outlive it.
class CTextBoxRecorder : public Graphics::ITextDrawObserver
{
public:
  explicit CTextBoxRecorder(std::vector<SSnapshotTextBox>& boxes) : mBoxes(boxes) {}
  void OnTextDrawn(char const* text, double x, double y, double width, double height) override
  {
    SSnapshotTextBox box;
    box.mText = text != nullptr ? text : "";
    box.mX = static_cast<int>(std::floor(x));
    box.mY = static_cast<int>(std::floor(y));
    // The near edge is rounded down and the far edge up, so that the box covers each pixel
    // touched. With x 10.4 and width 5.2 the edges are 10 and 16, giving a width of 6.
    box.mWidth = static_cast<int>(std::ceil(x + width)) - box.mX;
    box.mHeight = static_cast<int>(std::ceil(y + height)) - box.mY;
    mBoxes.push_back(box);
  }

private:
  std::vector<SSnapshotTextBox>& mBoxes;
};

} // namespace

// Paints the window once more with a recorder attached and returns the boxes measured from the
// top-left corner.
bool CSkinSnapshot::PaintTextBoxes(std::vector<SSnapshotTextBox>& boxes)
{
  boxes.clear();
  CTextBoxRecorder recorder(boxes);
  Graphics::SetTextDrawObserver(&recorder);
  // The height of this picture is needed below to turn the boxes over: in a picture 100 high, a
  // box at 20 from the bottom and 12 high ends up at 100 - 32 = 68 from the top.
  SSnapshotImage image;
  bool const painted = Paint(image);
  // The recorder lives on this stack frame, so the observer is removed before the method returns,
  // whether or not the paint succeeded.
  Graphics::SetTextDrawObserver(nullptr);
  // The bitmap context's device space runs upward from the bottom row.
  for (SSnapshotTextBox& box : boxes)
    box.mY = image.mHeight - (box.mY + box.mHeight);
  return painted;
}

bool CSkinSnapshot::CanAllocatePicture(int& width, int& height)
{
  id const window = mParts->Window();
  if (window == nullptr)
    return false;
  CGRect const frame = ObjCSend<CGRect>(window, "frame");
  width = static_cast<int>(frame.size.width + 0.5);
  height = static_cast<int>(frame.size.height + 0.5);
  if (!AK::WindowPictureFits(window))
    return true;  // refused as too large, not for memory
  // The picture and the PNG writer's work beside it.
  std::unique_ptr<uint32_t[]> const trial(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height * 2]);
  return trial != nullptr;
}

bool CSkinSnapshot::WritePNG(char const* path)
{
  return AK::WriteWindowPNG(mParts->Window(), path);
}

void* CSkinSnapshot::GetWindow()
{
  return mParts->Window();
}

CGUISkinWidget& CSkinSnapshot::GetWidget()
{
  return *mParts->mWidget;
}

// Swapping empties the log, so an alert is handed out once and later calls return just the newer
// ones.
std::vector<std::string> CSkinSnapshot::TakeAlerts()
{
  std::vector<std::string> lines;
  lines.swap(mParts->mAlerts.mLines);
  return lines;
}


bool CSkinSnapshot::IsOpen()
{
  id const window = mParts->Window();
  return window != nullptr && ObjCSend<BOOL>(window, "isVisible");
}

// ---------------------------------------------------------------------------------------------------------

namespace {

struct SArguments
{
  std::string mSkin;
  std::string mOut;
  // Zero in both means that no --size was given, and Load then keeps the skin's own size.
  int mWidth = 0;
  int mHeight = 0;
  // Kept in command line order, so a name given twice is written twice and ends with the later
  // value.
  std::vector<std::pair<std::string, std::string>> mSets;
  std::string mEvents;
  std::vector<std::string> mPrints;
  std::string mBoxes;
  std::string mReport;
  bool mShow = false;
  bool mHelp = false;
};

char const* const kUsage =
    "usage: skin_snapshot SKIN OUT.png [--size WxH] [--set NAME=VALUE]... [--events FILE] [--print NAME...]\n"
    "                     [--boxes FILE] [--report FILE] [--show]\n"
    "       skin_snapshot --help\n";

// The options and the event verbs of --events.
char const* const kHelp =
    "Renders a CVML skin headless to OUT.png (500 ms on the manual clock after the load).\n"
    "  --size WxH          the window's content size (default: the skin's own)\n"
    "  --set NAME=VALUE    writes a parameter or text of the skin model, then 500 ms more\n"
    "  --events FILE       replays one event a line (below), then 500 ms more\n"
    "  --print NAME...     prints \"NAME VALUE \\\"TEXT\\\"\" for each name\n"
    "  --boxes FILE        one line per text drawn: LEFT TOP WIDTH HEIGHT TEXT\n"
    "  --report FILE       every message box shown (the load's too), one \"alert\" line each\n"
    "  --show              keeps the window up on the display until it is closed\n"
    "Events (X Y in pixels from the top-left corner; MOD: shift, alt, ctrl, held during the event):\n"
    "  move X Y [MOD...]        the pointer moves (a drag between down and up)\n"
    "  down X Y [MOD...]        the left button goes down\n"
    "  up X Y [MOD...]          the left button goes up\n"
    "  click X Y [MOD...]       down and up\n"
    "  double X Y [MOD...]      a double click\n"
    "  right X Y [MOD...]       a right click\n"
    "  wheel X Y N [MOD...]     N wheel steps\n"
    "  key NAME [MOD...]        a key: a character, return, enter, tab, space, escape, backspace, delete,\n"
    "                           up, down, left, right, home, end, pageup, pagedown\n"
    "  type TEXT                the characters of TEXT\n"
    "  menu PATH                chooses the item of the menu the event before it shows (0-based indices\n"
    "                           into the menu and its sub-menus joined by \"/\", separators counted)\n"
    "  menu dismiss             closes that menu without a choice\n"
    "  menu items [PATH]        prints \"menu TITLE, ...\" of the menu (of the sub-menu at PATH), then\n"
    "                           closes it\n"
    "  tooltip X Y              prints \"tooltip X Y: TEXT\"\n"
    "  tick MS                  advances the manual clock by MS\n"
    "Lines starting with # are skipped. Message boxes are answered with their first button and printed as\n"
    "\"alert MESSAGE: TEXT\", one line a box (line feeds become spaces); a script run stopped after the\n"
    "load is reported as the load's problems are. Exit status: 0, 1 for a failed load or run, 2 for bad use\n"
    "or a picture that cannot be made.\n";

// Fills arguments from the command line. The first bad option sets error and returns false; the
// skin and the picture are the two words that belong to no option.
bool ParseArguments(int argc, char const* const* argv, SArguments& arguments, std::string& error)
{
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i)
  {
    std::string const arg = argv[i];
    // An option that needs a value but stands last matches none of its branches and ends as an
    // unknown option.
    bool const hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h")
      arguments.mHelp = true;
    else if (arg == "--size" && hasValue)
    {
      std::string const size = argv[++i];
      size_t const x = size.find('x');
      if (x == std::string::npos || !ReadInt(size.substr(0, x), arguments.mWidth) ||
          !ReadInt(size.substr(x + 1), arguments.mHeight) || arguments.mWidth <= 0 || arguments.mHeight <= 0)
      {
        error = "bad size: " + size;
        return false;
      }
    }
    else if (arg == "--set" && hasValue)
    {
      std::string const set = argv[++i];
      // The first "=" splits, so "title=a=b" sets title to "a=b". An empty value is allowed, an
      // empty name is not.
      size_t const equals = set.find('=');
      if (equals == std::string::npos || equals == 0)
      {
        error = "bad --set: " + set;
        return false;
      }
      arguments.mSets.emplace_back(set.substr(0, equals), set.substr(equals + 1));
    }
    else if (arg == "--events" && hasValue)
      arguments.mEvents = argv[++i];
    else if (arg == "--boxes" && hasValue)
      arguments.mBoxes = argv[++i];
    else if (arg == "--report" && hasValue)
      arguments.mReport = argv[++i];
    else if (arg == "--print" && hasValue)
    {
      // Takes words up to the next one starting with "--". SKIN and OUT.png therefore have to
      // stand before --print or after a further option, or they would be taken as names.
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
        arguments.mPrints.push_back(argv[++i]);
    }
    else if (arg == "--show")
      arguments.mShow = true;
    else if (arg.size() > 1 && arg[0] == '-')
    {
      error = "unknown option " + arg;
      return false;
    }
    else
      positional.push_back(arg);
  }
  // Help needs no file names, but an option error found before this point still wins.
  if (arguments.mHelp)
    return true;
  if (positional.size() != 2)
  {
    error = "expected SKIN and OUT.png";
    return false;
  }
  arguments.mSkin = positional[0];
  arguments.mOut = positional[1];
  return true;
}

} // namespace

int RunSkinSnapshot(int argc, char const* const* argv, std::ostream& out, std::ostream& err)
{
  SArguments arguments;
  std::string error;
  if (!ParseArguments(argc, argv, arguments, error))
  {
    err << "skin_snapshot: " << error << "\n" << kUsage;
    return 2;
  }
  if (arguments.mHelp)
  {
    out << kUsage << kHelp;
    return 0;
  }
  char const* const display = std::getenv("DISPLAY");
  // Without a display the run goes on headless and still writes its files; just the window is left
  // out.
  bool const show = arguments.mShow && display != nullptr && display[0] != '\0';
  if (arguments.mShow && !show)
    err << "skin_snapshot: no display (DISPLAY is not set); the window is not shown\n";

  CSkinSnapshot snapshot(!show);
  // The names to print and to set are handed to Load, because they have to be published while the
  // skin loads for Print and Set to find them.
  std::vector<std::string> referenced = arguments.mPrints;
  for (auto const& set : arguments.mSets)
    referenced.push_back(set.first);
  // Every message box answered (the load's, then those of --set and the events), one "alert" line each.
  std::string report;
  // Called on the failing exits after the load as well, so the report also exists for a run that
  // failed. It returns true when no report was asked for.
  auto writeReport = [&] {
    if (arguments.mReport.empty())
      return true;
    std::ofstream file(arguments.mReport);
    file << report;
    // Closed before the test because buffered output may fail just when it is flushed.
    file.close();
    if (!file)
      err << "skin_snapshot: cannot write " << arguments.mReport << "\n";
    return static_cast<bool>(file);
  };
  bool const loaded = snapshot.Load(arguments.mSkin.c_str(), arguments.mWidth, arguments.mHeight, referenced);
  {
    std::istringstream boxes(snapshot.GetReport());
    for (std::string box; std::getline(boxes, box);)
      report += "alert " + box + "\n";
  }
  if (!loaded)
  {
    err << "skin_snapshot: cannot load " << arguments.mSkin << "\n" << snapshot.GetReport();
    writeReport();
    return 1;
  }
  for (auto const& set : arguments.mSets)
    if (!snapshot.Set(set.first.c_str(), set.second.c_str(), error))
    {
      err << "skin_snapshot: " << error << "\n";
      writeReport();
      return 1;
    }
  if (!arguments.mSets.empty())
    snapshot.Pump(CSkinSnapshot::kPumpMs);
  for (std::string const& alert : snapshot.TakeAlerts())
  {
    out << alert << "\n";
    report += alert + "\n";
  }
  if (!arguments.mEvents.empty())
  {
    std::ifstream events(arguments.mEvents);
    if (!events)
    {
      err << "skin_snapshot: cannot read " << arguments.mEvents << "\n";
      writeReport();
      return 1;
    }
    // Events write to a string first, since their output is needed twice: in full for out, and
    // filtered to the "alert " lines for the report. It is printed before the result is tested, so
    // a failed replay still shows what came before the bad line.
    std::ostringstream replayed;
    bool const replayedAll = snapshot.ReplayEvents(events, replayed, error);
    out << replayed.str();
    std::istringstream lines(replayed.str());
    for (std::string line; std::getline(lines, line);)
      if (line.compare(0, 6, "alert ") == 0)
        report += line + "\n";
    if (!replayedAll)
    {
      err << "skin_snapshot: " << error << "\n";
      writeReport();
      return 1;
    }
    snapshot.Pump(CSkinSnapshot::kPumpMs);
  }
  auto takeAlerts = [&] {
    for (std::string const& alert : snapshot.TakeAlerts())
    {
      out << alert << "\n";
      report += alert + "\n";
    }
  };
  takeAlerts();
  int pictureWidth = 0, pictureHeight = 0;
  // Tested ahead of WritePNG so that lack of memory gets its own message with the size and exit
  // status 2.
  if (!snapshot.CanAllocatePicture(pictureWidth, pictureHeight))
  {
    err << "skin_snapshot: a picture of " << pictureWidth << " x " << pictureHeight
        << " pixels cannot be allocated; " << arguments.mOut << " is not written\n";
    writeReport();
    return 2;
  }
  bool const written = snapshot.WritePNG(arguments.mOut.c_str());
  // What the display pass reported (an OpenGL render script stopped) is shown on the next pass of the loop.
  snapshot.Pump(CSkinSnapshot::kPumpMs);
  takeAlerts();
  // The report is written before the result of WritePNG is looked at, so it holds the messages of
  // the drawing even when the picture failed.
  if (!writeReport())
    return 1;
  if (!written)
  {
    err << "skin_snapshot: cannot write " << arguments.mOut << "\n";
    // Tells the two causes apart: 2 for a picture too large to be made, 1 for one that could not
    // be written, such as a bad path.
    return AK::WindowPictureFits(static_cast<id>(snapshot.GetWindow())) ? 1 : 2;
  }
  if (!arguments.mBoxes.empty())
  {
    // One line per text drawn: its box (left, top, width, height in the picture's pixels) and the text.
    std::vector<SSnapshotTextBox> boxes;
    std::ofstream file(arguments.mBoxes);
    if (!file || !snapshot.PaintTextBoxes(boxes))
    {
      err << "skin_snapshot: cannot write " << arguments.mBoxes << "\n";
      return 1;
    }
    for (SSnapshotTextBox const& box : boxes)
      file << box.mX << " " << box.mY << " " << box.mWidth << " " << box.mHeight << " " << box.mText << "\n";
  }
  // Gives the values as one string, so that the loop below can notice a change by comparing it
  // with the last output.
  auto printAll = [&] {
    std::string lines;
    for (std::string const& name : arguments.mPrints)
      lines += snapshot.Print(name.c_str()) + "\n";
    return lines;
  };
  std::string printed = printAll();
  out << printed;
  out.flush();
  if (show)
  {
    // Until the window is closed (message boxes are the user's to answer): printed values that change
    // are printed again.
    AK::ClearModalScripts();
    // Flushed at once so that a program reading the output through a pipe knows the window is up.
    out << "ready" << std::endl;
    while (snapshot.IsOpen())
    {
      // Waits up to 0.1 s and returns earlier when an event was handled, so closing the window
      // ends the loop promptly.
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
      std::string const now = printAll();
      // One changed value prints the whole group again, not just its own line.
      if (now != printed)
      {
        printed = now;
        out << printed << std::flush;
      }
    }
  }
  return 0;
}

} // namespace AppEngine
} // namespace Corvel
