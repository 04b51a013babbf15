// au-host snapshot --steps F: a headless session driven by a step file, one step a line ('#' starts a
// comment line). Menus, file dialogs and message boxes a click opens are answered by the answers queued
// before it, in order; boxes beyond them get the session's standing answers.
//
//   pump MS                 runs the main loop MS milliseconds on the manual clock
//   window host|key|newest  the window later clicks and pictures go to: the host's, the key window, or
//                           the newest other window that was placed and is still open and visible
//                           (when there is one)
//   menu TITLE              queues a menu answer: the item titled TITLE (its items are printed)
//   file PATH | file -      queues a file dialog answer: PATH, or a cancel
//   alert N                 queues a message box answer: button N (0 = first)
//   choose TITLE            queues a dialog answer: its pop-up set to the item TITLE, then its "OK" ("Ok")
//   click X Y [right|ctrl]  a click at X, Y from the window's top-left corner, after the pointer entered the
//                           window and moved there as a real pointer does; prints its time and any queued
//                           answer left unused
//   drag X Y DX DY          the pointer enters, moves onto X, Y, presses the left button, drags by DX, DY
//                           in four moves and releases
//   cc CH CC VALUE          a controller message (channel 1..16) rendered in one block of silence
//   render IN.wav OUT.wav   resets the unit, then renders IN through it into OUT (32-bit float WAV)
//   state F                 the unit's state now, to F
//   png F                   the window as PNG

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/AudioUnit/Host/AUHostCommands.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/AudioUnit/Host/CAUStateFile.h"

namespace Platform {
namespace AUHost {

namespace AUHostStepsVerb {

namespace AK = Platform::AppKit;

constexpr UInt32 kBlock = 512;

// A queued answer to a modal window.
struct SAnswer
{
  enum EKind { kMenu, kAlert, kChoice } mKind = kMenu;
  std::string mTitle;
  int mButton = 0;
  bool mUsed = false;
};

std::string MenuText(std::vector<AK::SMenuItemInfo> const& items)
{
  std::string text;
  for (AK::SMenuItemInfo const& item : items) {
    if (!text.empty())
      text += " | ";
    if (item.mSeparator) {
      text += "---";
      continue;
    }
    text += item.mTitle;
    if (!item.mEnabled)
      text += " (disabled)";
    if (item.mChecked)
      text += " (checked)";
    if (item.mHasSubmenu)
      text += " >";
  }
  return text;
}

// The views under view, depth first.
void CollectViews(id view, std::vector<id>& views)
{
  views.push_back(view);
  for (id subview : NSViewSubviews(view))
    CollectViews(subview, views);
}

// A dialog with a pop-up and an "OK" ("Ok") button: the pop-up set to title, then the button clicked.
bool AnswerChoice(id window, std::string const& title)
{
  std::vector<id> views;
  CollectViews(ObjCSend<id>(window, "contentView"), views);
  id popUp = nullptr, ok = nullptr;
  for (id view : views) {
    AK::SButtonInfo button;
    if (AK::GetButtonInfo(view, button) && (button.mTitle == "OK" || button.mTitle == "Ok"))
      ok = view;
    else if (popUp == nullptr && ObjCSend<BOOL, SEL>(view, "respondsToSelector:", sel_registerName("numberOfItems")))
      popUp = view;
  }
  if (popUp == nullptr || ok == nullptr)
    return false;
  const NSInteger count = ObjCSend<NSInteger>(popUp, "numberOfItems");
  std::string items;
  NSInteger chosen = -1;
  for (NSInteger i = 0; i < count; ++i) {
    ObjCSend<void, NSInteger>(popUp, "selectItemAtIndex:", i);
    id const text = ObjCSend<id>(popUp, "titleOfSelectedItem");
    const std::string item = text != nullptr ? NSStringUTF8(text) : "";
    items += (i > 0 ? " | " : "") + item;
    if (item == title && chosen < 0)
      chosen = i;
  }
  std::printf("choice: %s\n", items.c_str());
  if (chosen < 0)
    return false;
  ObjCSend<void, NSInteger>(popUp, "selectItemAtIndex:", chosen);
  ObjCSend<void, id>(ok, "performClick:", nullptr);
  return true;
}

void Answer(id window, void* context)
{
  SAnswer& answer = *static_cast<SAnswer*>(context);
  answer.mUsed = true;
  std::vector<AK::SMenuItemInfo> items;
  AK::SAlertInfo alert;
  if (AK::GetMenuInfo(window, items)) {
    std::printf("menu: %s\n", MenuText(items).c_str());
    for (size_t i = 0; i < items.size(); ++i)
      if (answer.mKind == SAnswer::kMenu && !items[i].mSeparator && items[i].mTitle == answer.mTitle &&
          AK::ChooseMenuItem(window, {static_cast<int>(i)})) {
        std::printf("chose: %s\n", answer.mTitle.c_str());
        return;
      }
    std::printf("not chosen: %s\n", answer.mTitle.c_str());
    AK::DismissMenu(window);
  } else if (answer.mKind == SAnswer::kChoice) {
    if (AnswerChoice(window, answer.mTitle)) {
      std::printf("chose: %s\n", answer.mTitle.c_str());
    } else {
      std::printf("not chosen: %s\n", answer.mTitle.c_str());
      NSAppStopModalWithCode(NSModalResponseAbort);
    }
  } else if (AK::GetAlertInfo(window, alert)) {
    std::printf("alert %s: %s\n", alert.mMessageText.c_str(), alert.mInformativeText.c_str());
    if (answer.mKind != SAnswer::kAlert)
      std::printf("not answered as expected: a box instead of the menu %s\n", answer.mTitle.c_str());
    AK::ClickAlertButton(window, answer.mKind == SAnswer::kAlert ? answer.mButton : 0);
  } else {
    std::printf("unexpected window; abandoned\n");
    NSAppStopModalWithCode(NSModalResponseAbort);
  }
  std::fflush(stdout);
}

// Windows other than the host's as they are placed (moved or resized) and closed, newest last. Each is
// held (retained) while listed: a window released without a close notification (an error box's, once
// answered) stays a valid object, no longer visible.
std::vector<id> gPlacedWindows;

void ForgetPlacedWindow(id window)
{
  const auto found = std::find(gPlacedWindows.begin(), gPlacedWindows.end(), window);
  if (found == gPlacedWindows.end())
    return;
  gPlacedWindows.erase(found);
  objc_release(window);
}

void ForgetPlacedWindows()
{
  std::vector<id> windows;
  windows.swap(gPlacedWindows);
  for (id window : windows)
    objc_release(window);
}

void WindowPlaced(id, SEL, id notification)
{
  id const window = ObjCSend<id>(notification, "object");
  std::vector<AK::SMenuItemInfo> items;
  if (window == nullptr || AK::GetMenuInfo(window, items))
    return;
  objc_retain(window);
  ForgetPlacedWindow(window);
  gPlacedWindows.push_back(window);
}

void WindowClosing(id, SEL, id notification)
{
  ForgetPlacedWindow(ObjCSend<id>(notification, "object"));
}

id NewWindowRecorder()
{
  Class recorder = objc_getClass("AUHostWindowRecorder");
  if (recorder == Nil) {
    recorder = objc_allocateClassPair(NSClass("NSObject"), "AUHostWindowRecorder", 0);
    class_addMethod(recorder, sel_registerName("windowPlaced:"), ObjCImp(WindowPlaced), "v@:@");
    class_addMethod(recorder, sel_registerName("windowClosing:"), ObjCImp(WindowClosing), "v@:@");
    objc_registerClassPair(recorder);
  }
  id const object = ObjCSend<id>(class_createInstance(recorder, 0), "init");
  id const center = NSNotificationCenterDefault();
  for (char const* name : {"NSWindowDidMoveNotification", "NSWindowDidResizeNotification"})
    ObjCSend<void, id, SEL, id, id>(center, "addObserver:selector:name:object:", object,
                                    sel_registerName("windowPlaced:"), NSNotificationName(name), nullptr);
  ObjCSend<void, id, SEL, id, id>(center, "addObserver:selector:name:object:", object,
                                  sel_registerName("windowClosing:"),
                                  NSNotificationName("NSWindowWillCloseNotification"), nullptr);
  return object;
}

// One line of a step file, its arguments read and checked: the file is read whole before the plug-in
// loads, so a bad line ends the run before any step was taken.
struct SStep
{
  int mLine = 0;
  std::string mText;
  std::string mVerb;
  std::string mRest;          // the words after the verb
  double mNumbers[4] = {};    // pump: ms; click: x, y; drag: x, y, dx, dy; cc: channel, controller, value
  std::string mWords[2];      // click: the button; render: in, out
};

bool ParseStep(SStep& step)
{
  std::istringstream words(step.mRest);
  double* const n = step.mNumbers;
  std::string const& verb = step.mVerb;
  if (verb == "pump") {
    int ms = 0;
    if (!(words >> ms) || ms < 0)
      return false;
    n[0] = ms;
    return true;
  }
  if (verb == "window")
    return step.mRest == "host" || step.mRest == "key" || step.mRest == "newest";
  if (verb == "menu" || verb == "alert" || verb == "choose" || verb == "file" || verb == "state" || verb == "png")
    return !step.mRest.empty();
  if (verb == "click") {
    if (!(words >> n[0] >> n[1]))
      return false;
    words >> step.mWords[0];
    return step.mWords[0].empty() || step.mWords[0] == "right" || step.mWords[0] == "ctrl";
  }
  if (verb == "drag")
    return bool(words >> n[0] >> n[1] >> n[2] >> n[3]);
  if (verb == "cc") {
    int channel = 0, controller = 0, value = 0;
    if (!(words >> channel >> controller >> value) || channel < 1 || channel > 16 || controller < 0 ||
        controller > 127 || value < 0 || value > 127)
      return false;
    n[0] = channel;
    n[1] = controller;
    n[2] = value;
    return true;
  }
  if (verb == "render")
    return bool(words >> step.mWords[0] >> step.mWords[1]);
  return false;
}

// The steps of the file at path; false with a message (the file and line) when it cannot be followed.
bool ReadSteps(std::string const& path, std::vector<SStep>& steps)
{
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "au-host: cannot read the step file %s\n", path.c_str());
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    std::istringstream words(line);
    SStep step;
    if (!(words >> step.mVerb) || step.mVerb[0] == '#')
      continue;
    std::getline(words >> std::ws, step.mRest);
    step.mLine = number;
    step.mText = line;
    if (!ParseStep(step)) {
      std::fprintf(stderr, "au-host: %s:%d: bad step: %s\n", path.c_str(), number, line.c_str());
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

class CStepRunner
{
public:
  CStepRunner(CAUHostInstance& instance, CEditorSteps const& context)
      : mInstance(instance), mContext(context), mWindow(static_cast<id>(context.window)),
        mRecorder(NewWindowRecorder())
  {
  }
  CStepRunner(CStepRunner const&) = delete;
  CStepRunner& operator=(CStepRunner const&) = delete;
  ~CStepRunner()
  {
    ObjCSend<void, id>(NSNotificationCenterDefault(), "removeObserver:", mRecorder);
    objc_release(mRecorder);
    ForgetPlacedWindows();
  }

  int Run(std::string const& path, std::vector<SStep> const& steps)
  {
    for (SStep const& step : steps) {
      std::printf("> %s\n", step.mText.c_str());
      std::fflush(stdout);
      const int status = Step(step);
      mContext.pump(0);
      if (status == 2)
        std::fprintf(stderr, "au-host: %s:%d: bad step: %s\n", path.c_str(), step.mLine, step.mText.c_str());
      if (status != 0)
        return status;
    }
    return 0;
  }

private:
  int Step(SStep const& step)
  {
    std::string const& verb = step.mVerb;
    std::string const& rest = step.mRest;
    if (verb == "pump") {
      mContext.pump(int(step.mNumbers[0]));
      return 0;
    }
    if (verb == "window") {
      id window = nullptr;
      if (rest == "host")
        window = static_cast<id>(mContext.window);
      else if (rest == "key")
        window = ObjCSend<id>(NSApp(), "keyWindow");
      else if (rest == "newest") {
        for (id placed : gPlacedWindows)
          if (placed != mContext.window && ObjCSend<BOOL>(placed, "isVisible"))
            window = placed;
      }
      if (window == nullptr) {
        std::printf("window: none\n");
        return 0;
      }
      mWindow = window;
      const NSSize size = ObjCSend<NSRect>(ObjCSend<id>(mWindow, "contentView"), "frame").size;
      id const title = ObjCSend<id>(mWindow, "title");
      std::printf("window: \"%s\" %.0f x %.0f\n", title != nullptr ? NSStringUTF8(title) : "", size.width,
                  size.height);
      return 0;
    }
    if (verb == "menu" || verb == "alert" || verb == "choose") {
      mPending.emplace_back();
      SAnswer& answer = mPending.back();
      answer.mKind = verb == "menu" ? SAnswer::kMenu : verb == "alert" ? SAnswer::kAlert : SAnswer::kChoice;
      answer.mTitle = rest;
      answer.mButton = std::atoi(rest.c_str());
      mQueue.push_back(&answer);
      return 0;
    }
    if (verb == "file") {
      mFiles.push_back(rest);
      mQueue.push_back(&mFiles.back());
      return 0;
    }
    if (verb == "click")
      return Click(step.mNumbers[0], step.mNumbers[1], step.mWords[0]);
    if (verb == "drag")
      return Drag(step.mNumbers[0], step.mNumbers[1], step.mNumbers[2], step.mNumbers[3]);
    if (verb == "cc")
      return ControllerMessage(int(step.mNumbers[0]), int(step.mNumbers[1]), int(step.mNumbers[2]));
    if (verb == "render")
      return RenderFile(step.mWords[0], step.mWords[1]);
    if (verb == "state") {
      CFPropertyListRef state = nullptr;
      UInt32 size = sizeof state;
      if (AudioUnitGetProperty(mInstance.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                               &size) != noErr ||
          state == nullptr) {
        std::fprintf(stderr, "au-host: the plug-in gave no state\n");
        return 1;
      }
      std::string error;
      const bool saved = SaveStateFile(rest, static_cast<CFDictionaryRef>(state), error);
      CFRelease(state);
      if (!saved)
        std::fprintf(stderr, "au-host: %s\n", error.c_str());
      return saved ? 0 : 1;
    }
    if (verb == "png") {
      if (!AK::WriteWindowPNG(mWindow, rest.c_str())) {
        std::fprintf(stderr, "au-host: cannot write %s\n", rest.c_str());
        return AK::WindowPictureFits(mWindow) ? 1 : 2;
      }
      return 0;
    }
    return 2;
  }

  int Click(double x, double y, std::string const& button)
  {
    // The queued answers first, then the standing ones.
    AK::ClearModalScripts();
    AK::ResetFilePanelInfo();
    for (void* answer : mQueue) {
      bool isFile = false;
      for (std::string const& file : mFiles)
        isFile = isFile || answer == &file;
      if (!isFile) {
        AK::PushModalScript(Answer, answer);
        continue;
      }
      std::string const& path = *static_cast<std::string*>(answer);
      AK::PushFilePanelAnswer(path == "-" ? nullptr : path.c_str());
    }
    mContext.topUp();
    const NSRect content = ObjCSend<NSRect>(ObjCSend<id>(mWindow, "contentView"), "frame");
    const NSPoint point{x, content.size.height - y};
    const bool right = button == "right";
    const NSEventModifierFlags flags = button == "ctrl" ? NSEventModifierFlags(NSControlKeyMask) : 0;
    const auto start = std::chrono::steady_clock::now();
    // The pointer enters at the window's corner and moves onto the point before it presses.
    AK::PostMouseEvent(mWindow, NSMouseMoved, NSPoint{0.0, content.size.height}, 0, flags);
    AK::PostMouseEvent(mWindow, NSMouseMoved, point, 0, flags);
    mContext.pump(0);
    AK::PostMouseEvent(mWindow, right ? NSRightMouseDown : NSLeftMouseDown, point, 1, flags);
    AK::PostMouseEvent(mWindow, right ? NSRightMouseUp : NSLeftMouseUp, point, 1, flags);
    mContext.pump(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("click %.0f %.0f: %.3f s\n", x, y, seconds);
    for (SAnswer const& answer : mPending)
      if (!answer.mUsed)
        std::printf("unused answer: %s\n", answer.mTitle.c_str());
    AK::SFilePanelInfo panel;
    if (AK::GetLastFilePanelInfo(panel))
      std::printf("file dialog: \"%s\" in %s\n", panel.mTitle.c_str(), panel.mDirectory.c_str());
    else if (!mFiles.empty())
      std::printf("unused file answer\n");
    AK::ResetFilePanelInfo();
    AK::ClearModalScripts();
    mContext.topUp();
    mQueue.clear();
    mPending.clear();
    mFiles.clear();
    std::fflush(stdout);
    return 0;
  }

  int Drag(double x, double y, double dx, double dy)
  {
    const NSRect content = ObjCSend<NSRect>(ObjCSend<id>(mWindow, "contentView"), "frame");
    auto at = [&content](double px, double py) { return NSPoint{px, content.size.height - py}; };
    AK::PostMouseEvent(mWindow, NSMouseMoved, NSPoint{0.0, content.size.height}, 0, 0);
    AK::PostMouseEvent(mWindow, NSMouseMoved, at(x, y), 0, 0);
    mContext.pump(0);
    AK::PostMouseEvent(mWindow, NSLeftMouseDown, at(x, y), 1, 0);
    mContext.pump(0);
    for (int step = 1; step <= 4; ++step) {
      AK::PostMouseEvent(mWindow, NSLeftMouseDragged, at(x + dx * step / 4.0, y + dy * step / 4.0), 0, 0);
      mContext.pump(0);
    }
    AK::PostMouseEvent(mWindow, NSLeftMouseUp, at(x + dx, y + dy), 1, 0);
    mContext.pump(0);
    std::printf("drag %.0f %.0f by %.0f %.0f\n", x, y, dx, dy);
    std::fflush(stdout);
    return 0;
  }

  int ControllerMessage(int channel, int controller, int value)
  {
    AudioUnit const unit = mInstance.Unit();
    if (MusicDeviceMIDIEvent(unit, 0xB0 | UInt32(channel - 1), UInt32(controller), UInt32(value), 0) != noErr) {
      std::fprintf(stderr, "au-host: the plug-in refused the controller message\n");
      return 1;
    }
    mInstance.ConnectInputs([](UInt32, UInt32, UInt32 frames, Float32* out) {
      for (UInt32 i = 0; i < frames; ++i)
        out[i] = 0.0f;
    });
    std::vector<std::vector<Float32>> buffers;
    mInstance.Transport().samplePosition = mInstance.GetSampleTime();
    if (mInstance.RenderBlock(0, kBlock, buffers) != noErr) {
      std::fprintf(stderr, "au-host: render failed\n");
      return 1;
    }
    return 0;
  }

  int RenderFile(std::string const& in, std::string const& out)
  {
    SF_INFO inInfo{};
    SNDFILE* input = sf_open(in.c_str(), SFM_READ, &inInfo);
    if (input == nullptr) {
      std::fprintf(stderr, "au-host: cannot read audio file %s\n", in.c_str());
      return 2;
    }
    AudioUnit const unit = mInstance.Unit();
    AudioStreamBasicDescription format{};
    mInstance.GetStreamFormat(kAudioUnitScope_Output, 0, format);
    const int channels = int(format.mChannelsPerFrame);
    SF_INFO outInfo{};
    outInfo.channels = channels;
    outInfo.samplerate = inInfo.samplerate;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* output = channels > 0 ? sf_open(out.c_str(), SFM_WRITE, &outInfo) : nullptr;
    if (output == nullptr) {
      sf_close(input);
      std::fprintf(stderr, "au-host: cannot write %s\n", out.c_str());
      return 1;
    }
    std::vector<float> block(size_t(kBlock) * size_t(inInfo.channels));
    mInstance.ConnectInputs([&](UInt32 bus, UInt32 channel, UInt32 frames, Float32* samples) {
      for (UInt32 i = 0; i < frames; ++i)
        samples[i] = bus == 0 && int(channel) < inInfo.channels ? block[size_t(i) * size_t(inInfo.channels) + channel]
                                                               : 0.0f;
    });
    AudioUnitReset(unit, kAudioUnitScope_Global, 0);
    std::vector<std::vector<Float32>> buffers;
    std::vector<float> interleaved(size_t(kBlock) * size_t(channels));
    int status = 0;
    for (sf_count_t position = 0; position < inInfo.frames && status == 0;) {
      const UInt32 frames = UInt32(std::min<sf_count_t>(kBlock, inInfo.frames - position));
      std::fill(block.begin(), block.end(), 0.0f);
      sf_readf_float(input, block.data(), frames);
      mInstance.Transport().samplePosition = double(position);
      if (mInstance.RenderBlock(0, frames, buffers) != noErr) {
        std::fprintf(stderr, "au-host: render failed\n");
        status = 1;
        break;
      }
      for (int c = 0; c < channels; ++c)
        for (UInt32 i = 0; i < frames; ++i)
          interleaved[size_t(i) * size_t(channels) + size_t(c)] = size_t(c) < buffers.size() ? buffers[size_t(c)][i]
                                                                                             : 0.0f;
      if (sf_writef_float(output, interleaved.data(), frames) != sf_count_t(frames)) {
        std::fprintf(stderr, "au-host: cannot write %s\n", out.c_str());
        status = 1;
      }
      position += frames;
    }
    sf_close(input);
    if (sf_close(output) != 0 && status == 0) {
      std::fprintf(stderr, "au-host: cannot write %s\n", out.c_str());
      status = 1;
    }
    return status;
  }

  CAUHostInstance& mInstance;
  CEditorSteps const& mContext;
  id mWindow;
  id mRecorder;
  std::list<SAnswer> mPending;
  std::list<std::string> mFiles;
  std::vector<void*> mQueue;  // the queued answers in order: SAnswer or file path
};

} // namespace AUHostStepsVerb

bool CheckEditorSteps(std::string const& path)
{
  std::vector<AUHostStepsVerb::SStep> steps;
  return AUHostStepsVerb::ReadSteps(path, steps);
}

int RunEditorSteps(std::string const& path, CAUHostInstance& instance, CEditorSteps const& context)
{
  std::vector<AUHostStepsVerb::SStep> steps;
  if (!AUHostStepsVerb::ReadSteps(path, steps))
    return 2;
  AUHostStepsVerb::CStepRunner runner(instance, context);
  return runner.Run(path, steps);
}

} // namespace AUHost
} // namespace Platform
