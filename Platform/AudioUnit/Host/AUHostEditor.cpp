// au-host snapshot and edit: the plug-in's editor opened as a host opens it, through the unit's Cocoa view
// (the view bundle and factory class its Cocoa view property names), in a headless window pumped on the
// manual clock and written as PNG, or in a window on the display until the user closes it. The window follows
// the view's size. Both print the editor's size, the message boxes (snapshot) and every parameter event the
// host receives; at the end the view is removed from the window, which closes the editor.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Bundles.h"
#include "Platform/AudioUnit/Host/AUHostCommands.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/CoreFoundation/CFBundle.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "Platform/ObjCRuntime/ObjCProtocols.h"

namespace Platform {
namespace AUHost {

namespace AUHostEditorVerb {

namespace CF = Platform::CoreFoundation;
namespace AK = Platform::AppKit;

// The pump of a snapshot on the manual clock, in steps of 10 ms.
constexpr int kSnapshotPumpMs = 500;
constexpr int kReportPumpMs = 100;
// Message boxes answered in a row before the answers are topped up.
constexpr int kStandingAnswers = 8;

// Message boxes of a headless run: answered with their first button, recorded.
struct SBoxes
{
  std::vector<std::string> mLines;
  bool mError = false;
};

void AnswerBox(id window, void* context)
{
  SBoxes& boxes = *static_cast<SBoxes*>(context);
  AK::SAlertInfo info;
  if (AK::GetAlertInfo(window, info)) {
    boxes.mLines.push_back("alert " + info.mMessageText + ": " + info.mInformativeText);
    const std::string& title = info.mMessageText;
    const std::string suffix = " Error";
    if (title == "Error" || info.mStyle == NSCriticalAlertStyle ||
        (title.size() > suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0))
      boxes.mError = true;
    AK::ClickAlertButton(window, 0);
    return;
  }
  std::vector<AK::SMenuItemInfo> items;
  if (AK::GetMenuInfo(window, items)) {
    AK::DismissMenu(window);
    return;
  }
  NSAppStopModalWithCode(NSModalResponseAbort);
}

// Parameter events as the host receives them, printed on the main thread.
class CEventPrinter
{
public:
  explicit CEventPrinter(AudioUnit unit) : mUnit(unit)
  {
    UInt32 size = 0;
    Boolean writable = false;
    if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                                 &writable) != noErr)
      return;
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    if (ids.empty() || AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                            ids.data(), &size) != noErr)
      return;
    for (AudioUnitParameterID id : ids) {
      AudioUnitParameterInfo info{};
      UInt32 infoSize = sizeof info;
      if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info,
                               &infoSize) != noErr)
        continue;
      mNames[id] = info.cfNameString ? info.cfNameString->mText : std::string(info.name, strnlen(info.name, 52));
      if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
        CFRelease(info.cfNameString);
    }
  }

  // From the instance's event observer (any thread): the value is read as the event arrives.
  void Receive(AudioUnitEvent const& event)
  {
    if (event.mEventType == kAudioUnitEvent_PropertyChange)
      return;
    SEvent received{event.mEventType, event.mArgument.mParameter.mParameterID, 0.0f};
    if (event.mEventType == kAudioUnitEvent_ParameterValueChange)
      AudioUnitGetParameter(mUnit, received.mID, kAudioUnitScope_Global, 0, &received.mValue);
    std::lock_guard<std::mutex> guard(mLock);
    mPending.push_back(received);
  }

  void Flush()
  {
    std::vector<SEvent> events;
    {
      std::lock_guard<std::mutex> guard(mLock);
      events.swap(mPending);
    }
    for (SEvent const& event : events) {
      const std::string name = "\"" + NameOf(event.mID) + "\"";
      if (event.mType == kAudioUnitEvent_BeginParameterChangeGesture)
        std::printf("begin gesture %s\n", name.c_str());
      else if (event.mType == kAudioUnitEvent_EndParameterChangeGesture)
        std::printf("end gesture %s\n", name.c_str());
      else
        std::printf("value %s %.9g \"%s\"\n", name.c_str(), event.mValue, TextOf(event.mID, event.mValue).c_str());
    }
    std::fflush(stdout);
  }

private:
  struct SEvent
  {
    UInt32 mType;
    AudioUnitParameterID mID;
    AudioUnitParameterValue mValue;
  };

  std::string NameOf(AudioUnitParameterID id) const
  {
    auto const found = mNames.find(id);
    return found != mNames.end() ? found->second : std::to_string(id);
  }

  std::string TextOf(AudioUnitParameterID id, AudioUnitParameterValue value) const
  {
    AudioUnitParameterStringFromValue request{id, &value, nullptr};
    UInt32 size = sizeof request;
    if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                             &request, &size) != noErr ||
        !request.outString)
      return std::string();
    std::string text = request.outString->mText;
    CFRelease(request.outString);
    return text;
  }

  AudioUnit mUnit;
  std::map<AudioUnitParameterID, std::string> mNames;
  std::mutex mLock;
  std::vector<SEvent> mPending;
};

// The UTF-8 text of a string; empty for null or a failing conversion.
std::string TextOf(CFTypeRef object)
{
  if (object == nullptr || CFGetTypeID(object) != kCFStringTypeID)
    return std::string();
  CFStringRef const string = static_cast<CFStringRef>(object);
  std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(string)) * 4 + 1, '\0');
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
    return std::string();
  return std::string(buffer.data());
}

// The file-system path of a view bundle's URL (percent escapes replaced); empty when there is none.
std::string PathOf(CFTypeRef object)
{
  if (object == nullptr || CFGetTypeID(object) != kCFURLTypeID)
    return std::string();
  CFStringRef const escaped = CFURLCopyPath(static_cast<CFURLRef>(object));
  CFStringRef const none = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
  CFStringRef const path =
      escaped != nullptr ? CFURLCreateStringByReplacingPercentEscapes(kCFAllocatorDefault, escaped, none) : nullptr;
  std::string text = TextOf(path);
  for (CFTypeRef made : {static_cast<CFTypeRef>(path), static_cast<CFTypeRef>(none), static_cast<CFTypeRef>(escaped)})
    if (made != nullptr)
      CFRelease(made);
  return text;
}

// The unit's Cocoa view, retained, made as a host makes it: the Cocoa view property gives the view bundle's
// URL and factory class names; the bundle is loaded and the first named class that conforms to AUCocoaUIBase
// and whose instances answer interfaceVersion and uiViewForAudioUnit:withSize: makes the view. Null with the
// reason in error.
id OpenCocoaView(AudioUnit unit, std::string& error)
{
  UInt32 size = 0;
  Boolean writable = false;
  OSStatus status = AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size,
                                             &writable);
  if (status != noErr || size < sizeof(CFURLRef) + sizeof(CFStringRef)) {
    error = "the plug-in has no editor (no Cocoa view: error " + std::to_string(status) + ")";
    return nullptr;
  }
  // A URL and (size - 8) / 8 class names, every object the caller's.
  std::vector<CFTypeRef> items(1 + (size - sizeof(CFURLRef)) / sizeof(CFStringRef), nullptr);
  std::vector<unsigned char> buffer(std::max<size_t>(size, items.size() * sizeof(CFTypeRef)), 0);
  status = AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, buffer.data(), &size);
  if (status != noErr) {
    error = "the plug-in has no editor (its Cocoa view cannot be read: error " + std::to_string(status) + ")";
    return nullptr;
  }
  std::memcpy(items.data(), buffer.data(), items.size() * sizeof(CFTypeRef));

  SEL const interfaceVersion = sel_registerName("interfaceVersion");
  SEL const viewForUnit = sel_registerName("uiViewForAudioUnit:withSize:");
  const std::string path = PathOf(items[0]);
  id const bundle = NSBundleWithPath(path.c_str());
  // Asked after the load: the bundle may be what registers the protocol.
  Protocol* const cocoaUI = objc_getProtocol("AUCocoaUIBase");
  id view = nullptr;
  error = bundle == nullptr ? "the Cocoa view bundle " + path + " cannot be loaded"
                            : "the Cocoa view bundle " + path + " has no usable view factory";
  void* const pool = objc_autoreleasePoolPush();
  for (size_t i = 1; i < items.size() && bundle != nullptr && view == nullptr; ++i) {
    const std::string name = TextOf(items[i]);
    id const className = NSStringNew(name.c_str());
    Class const factoryClass = ObjCSend<Class, id>(bundle, "classNamed:", className);
    objc_release(className);
    if (factoryClass == Nil || cocoaUI == nullptr || !Platform::ObjC::ClassConformsToProtocol(factoryClass, cocoaUI) ||
        !Platform::ObjC::ClassInstancesRespondToSelector(factoryClass, interfaceVersion) ||
        !Platform::ObjC::ClassInstancesRespondToSelector(factoryClass, viewForUnit))
      continue;
    id const factory = ObjCSend<id>(class_createInstance(factoryClass, 0), "init");
    view = objc_retain(ObjCSend<id, AudioUnit, NSSize>(factory, viewForUnit, unit, NSSize{0, 0}));
    objc_release(factory);
    if (view == nullptr)
      error = "the view factory " + name + " gives no view";
  }
  objc_autoreleasePoolPop(pool);
  for (CFTypeRef item : items)
    if (item != nullptr)
      CFRelease(item);
  return view;
}

int PixelsOf(double value)
{
  return static_cast<int>(std::lround(value));
}

// The window fits the view, its top-left corner 40 pixels from the screen's.
void FitWindow(id window, id view)
{
  NSSize const size = ObjCSend<NSRect>(view, "frame").size;
  const NSRect screen = NSScreenMainFrame();
  const double top = screen.origin.y + screen.size.height - 40;
  const NSRect frame = NSMakeRect(screen.origin.x + 40, top - PixelsOf(size.height), PixelsOf(size.width),
                                  PixelsOf(size.height));
  ObjCSend<void, NSRect, BOOL>(window, "setFrame:display:", frame, YES);
}

// Observes the view's frame changes and fits the window to them.
constexpr char const* kObserverWindow = "_window";

void ViewFrameDidChange(id self, SEL, id notification)
{
  void* window = nullptr;
  object_getInstanceVariable(self, kObserverWindow, &window);
  if (window != nullptr)
    FitWindow(static_cast<id>(window), ObjCSend<id>(notification, "object"));
}

id NewFrameObserver(id window)
{
  Class observer = objc_getClass("AUHostViewFrameObserver");
  if (observer == Nil) {
    observer = objc_allocateClassPair(NSClass("NSObject"), "AUHostViewFrameObserver", 0);
    class_addIvar(observer, kObserverWindow, sizeof(void*), 3, "@");
    class_addMethod(observer, sel_registerName("viewFrameDidChange:"), ObjCImp(ViewFrameDidChange), "v@:@");
    objc_registerClassPair(observer);
  }
  id const object = ObjCSend<id>(class_createInstance(observer, 0), "init");
  object_setInstanceVariable(object, kObserverWindow, window);
  return object;
}

class CEditorSession
{
public:
  CEditorSession(bool headless, std::string out, std::string steps)
      : mHeadless(headless), mOut(std::move(out)), mSteps(std::move(steps))
  {
  }

  int Run(CAUHostInstance& instance)
  {
    mInstance = &instance;
    AudioUnit const unit = instance.Unit();
    CEventPrinter events(unit);
    instance.SetEventObserver([&events](AudioUnitEvent const& event) { events.Receive(event); });
    const int status = Show(unit, events);
    instance.SetEventObserver(nullptr);
    events.Flush();
    return status;
  }

private:
  int Show(AudioUnit unit, CEventPrinter& events)
  {
    id const window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(100, 100, 100, 100),
                                  NSTitledWindowMask | NSClosableWindowMask);
    id const title = NSStringNew("au-host");
    ObjCSend<void, id>(window, "setTitle:", title);
    objc_release(title);
    TopUpAnswers();
    std::string error;
    id const view = OpenCocoaView(unit, error);
    PrintBoxes();
    events.Flush();
    int status = 0;
    if (view == nullptr) {
      std::fprintf(stderr, "au-host: %s\n", error.c_str());
      status = 1;
    } else {
      FitWindow(window, view);
      id const observer = NewFrameObserver(window);
      ObjCSend<void, BOOL>(view, "setPostsFrameChangedNotifications:", YES);
      ObjCSend<void, id, SEL, id, id>(NSNotificationCenterDefault(), "addObserver:selector:name:object:", observer,
                                      sel_registerName("viewFrameDidChange:"), NSViewFrameDidChangeNotification, view);
      ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", view);
      NSSize const size = ObjCSend<NSRect>(view, "frame").size;
      std::printf("editor size: %d x %d\n", PixelsOf(size.width), PixelsOf(size.height));
      std::fflush(stdout);
      status = mHeadless ? Snapshot(window, events) : Edit(window, events);
      ObjCSend<void, id>(NSNotificationCenterDefault(), "removeObserver:", observer);
      objc_release(observer);
      // Leaving the window closes the editor.
      ObjCSend(view, "removeFromSuperview");
      objc_release(view);
    }
    PrintBoxes();
    events.Flush();
    ObjCSend(window, "close");
    objc_release(window);
    AK::ClearModalScripts();
    return status != 0 ? status : (mBoxes.mError ? 1 : 0);
  }

  int Snapshot(id window, CEventPrinter& events)
  {
    // On screen as a host shows it (in memory only).
    ObjCSend<void, id>(window, "orderFront:", nullptr);
    for (int done = 0; done < kSnapshotPumpMs; done += 10) {
      TopUpAnswers();
      CF::AdvanceManualClock(0.010);
      CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
      PrintBoxes();
      events.Flush();
    }
    if (!mSteps.empty()) {
      auto pump = [&](int ms) {
        for (int done = 0; done < std::max(ms, 1); done += 10) {
          TopUpAnswers();
          CF::AdvanceManualClock(ms > 0 ? 0.010 : 0.0);
          CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
          PrintBoxes();
          events.Flush();
        }
      };
      const int status = RunEditorSteps(mSteps, *mInstance, {window, pump, [this] { TopUpAnswers(); }});
      if (status != 0)
        return status;
    }
    const bool written = AK::WriteWindowPNG(window, mOut.c_str());
    // What the display pass reported (an OpenGL render script stopped) is shown on the next passes of the loop.
    for (int done = 0; done < kReportPumpMs; done += 10) {
      TopUpAnswers();
      CF::AdvanceManualClock(0.010);
      CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    }
    if (!written) {
      std::fprintf(stderr, "au-host: cannot write %s\n", mOut.c_str());
      return AK::WindowPictureFits(window) ? 1 : 2;
    }
    return 0;
  }

  // Until the window is closed (message boxes are the user's to answer).
  int Edit(id window, CEventPrinter& events)
  {
    if (AK::IsHeadless()) {
      std::fprintf(stderr, "au-host: edit needs a display (it cannot be opened)\n");
      return 2;
    }
    AK::ClearModalScripts();
    ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    while (ObjCSend<BOOL>(window, "isVisible")) {
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
      events.Flush();
    }
    return 0;
  }

  void TopUpAnswers()
  {
    if (!mHeadless)
      return;
    while (AK::GetModalScriptCount() < kStandingAnswers)
      AK::PushModalScript(AnswerBox, &mBoxes);
  }

  void PrintBoxes()
  {
    for (std::string const& line : mBoxes.mLines)
      std::printf("%s\n", line.c_str());
    mBoxes.mLines.clear();
    std::fflush(stdout);
  }

  bool mHeadless;
  std::string mOut;
  std::string mSteps;
  CAUHostInstance* mInstance = nullptr;
  SBoxes mBoxes;
};

} // namespace AUHostEditorVerb

int EditorCommand(std::string const& verb, std::vector<std::string> const& args)
{
  using namespace AUHostEditorVerb;
  const bool headless = verb == "snapshot";
  std::string out, steps;
  std::vector<std::string> renderArgs;
  for (size_t i = 0; i < args.size(); ++i) {
    // --play is render's input; render's own --in and --out are not options of these verbs.
    if (args[i] == "--in" || args[i] == "--sidechain" || args[i] == "--automate" || (!headless && args[i] == "--out")) {
      std::fprintf(stderr, "au-host: unknown option %s\n", args[i].c_str());
      return 2;
    }
    renderArgs.push_back(args[i] == "--play" ? "--in" : args[i]);
  }
  if (!headless) {
    char const* const display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
      std::fprintf(stderr, "au-host: edit needs a display (DISPLAY is not set)\n");
      return 2;
    }
  }
  bool outGiven = false;
  for (size_t i = 0; i + 1 < renderArgs.size(); ++i)
    if (headless && renderArgs[i] == "--out")
      outGiven = true;
  if (headless && !outGiven) {
    std::fprintf(stderr, "au-host: snapshot needs --out F.png\n");
    return 2;
  }
  // A step file that cannot be followed is refused before the plug-in loads.
  for (size_t i = 0; i + 1 < renderArgs.size(); ++i)
    if (headless && renderArgs[i] == "--steps" && !CheckEditorSteps(renderArgs[i + 1]))
      return 2;
  if (headless) {
    AK::SetHeadless(true);
    CF::SetManualClock(true, 100.0);
  }
  CRenderSession session;
  session.option = [&out, &steps, headless](std::vector<std::string> const& options, size_t& i) {
    if (!headless || (options[i] != "--out" && options[i] != "--steps") || i + 1 >= options.size())
      return false;
    (options[i] == "--out" ? out : steps) = options[i + 1];
    ++i;
    return true;
  };
  session.run = [&](CAUHostInstance& instance) {
    CEditorSession run(headless, out, steps);
    return run.Run(instance);
  };
  const int status = RenderCommand(renderArgs, &session);
  if (headless)
    CF::SetManualClock(false);
  return status;
}

} // namespace AUHost
} // namespace Platform
