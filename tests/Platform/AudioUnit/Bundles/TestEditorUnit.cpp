// A small Audio Unit with an editor on the private editor property, packaged like a deliverable, for the
// host view and au-host's editor verbs. The unit applies its "Gain" parameter (0..2) to every channel; the
// editor is one 240 x 120 view filled with a colour of the gain, and a vertical drag on it changes the gain
// by 0.01 a pixel (up raises it), sending begin gesture, values and end gesture to the host.
// The Cocoa view property names TestEditorUnitCocoaUI.bundle in the bundle's Resources (a deliverable's view
// bundle module built under that name); without that folder it answers fnfErr.
// TEST_EDITOR_ALERT set: opening the editor shows an "Error" box with that text. TEST_EDITOR_RECORD_VERSION
// set: the record carries that version.

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "CorvelExt/AUPlugin/CAUEditorRecord.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/AUBase.h"

namespace {

using Corvel::Core::ICommand;

// Builds one effect instance whose editor pointer a host reads through a global-scope property.
// Asking for that property also stores the unit in sUnit, which the view's plain C callbacks use
// to reach the gain, so the property has to be read before the view can draw or drag anything
// real. A drag then runs from ViewMouseDown through ViewMouseDragged to ViewMouseUp, and each step
// calls Send, which stores a new gain and notifies the host. ProcessBufferLists reads the same
// stored gain when audio is rendered.
class CListeners : public Corvel::Core::IEventProvider
{
public:
  void AddListener(ICommand* listener) override { mListeners.push_back(listener); }
  void AddListenerForward(ICommand* listener) override { AddListener(listener); }
  // Removes the first match and leaves later duplicates registered. With destroy set, the listener
  // is deleted even when it was not in the list, and the caller's pointer is cleared so that it
  // does not dangle.
  void RemoveListener(ICommand*& listener, bool destroy) override
  {
    auto const found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
      mListeners.erase(found);
    if (destroy) {
      delete listener;
      listener = nullptr;
    }
  }
  // Unlike RemoveListener this takes out all duplicates, and it never deletes the listener.
  void RemoveAllListenersOf(ICommand* listener) override
  {
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
  }

private:
  std::vector<ICommand*> mListeners;
};

// Declared early because sUnit needs the name before the class can be defined; the class itself
// holds a CTestEditor by value.
class CTestEditorUnit;

// The view bundle beside this module: <module folder>/../Resources/TestEditorUnitCocoaUI.bundle; empty when
// that folder is missing.
std::string ViewBundlePath()
{
  // Looking up the address of this very function gives the path of the module that contains it,
  // not that of the host program.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void const*>(&ViewBundlePath), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  std::string path = info.dli_fname;
  // Keeps the slash: /x/Contents/MacOS/U.so becomes
  // /x/Contents/MacOS/../Resources/TestEditorUnitCocoaUI.bundle. Without a slash, npos + 1 wraps
  // to 0 and the path is relative to the working directory.
  path = path.substr(0, path.find_last_of('/') + 1) + "../Resources/TestEditorUnitCocoaUI.bundle";
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? path : std::string();
}

// The unit whose editor is being dragged (one editor a process in these tests).
CTestEditorUnit* sUnit = nullptr;

// The unit owns this object as a member and hosts get a bare pointer to it. Open creates the view
// or moves it, and Close drops it; the three event providers exist so that hosts can register, but
// nothing here fires them.
class CTestEditor : public Corvel::Audio::Plugin::IPluginGUI
{
public:
  ~CTestEditor() override { Close(); }
  bool Serialize(Corvel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const&) override { return true; }
  void SetConnections(Corvel::Audio::Plugin::IPluginGUIConnections const*) override {}
  bool Open(void* parentView) override;
  // Detaches the view before giving up the reference held in mView. Clearing the pointer makes a
  // second call, such as the destructor's after a host's own Close, do nothing.
  void Close() override
  {
    if (mView == nullptr)
      return;
    ObjCSend(mView, "removeFromSuperview");
    objc_release(mView);
    mView = nullptr;
  }
  // AppKit stores the opposite sense, so visible true is sent as hidden NO.
  void SetVisible(bool visible) override { ObjCSend<void, BOOL>(mView, "setHidden:", visible ? NO : YES); }
  void SetRect(Corvel::Core::C2DRectangle const&) override {}
  void Redraw() override {}
  // Has to agree with the frame that Open gives the view.
  Corvel::Core::C2DSize GetSize() override { return Corvel::Core::C2DSize(240, 120); }
  char const* GetText() override { return ""; }
  void* GetNativeView() override { return mView; }
  Corvel::Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  Corvel::Core::IEventProvider& GetEditEvent() override { return mEdit; }
  double GetWindowOpacity() override { return 1.0; }
  Corvel::Core::IEventProvider& GetWindowOpacityChangedEvent() override { return mOpacityChanged; }
  void BeginModelUpdate() override {}
  void EndModelUpdate() override {}

private:
  // Null while closed; otherwise holds one reference that Close releases.
  id mView = nullptr;
  CListeners mSizeChanged;
  CListeners mEdit;
  CListeners mOpacityChanged;
};

class CTestEditorUnit : public AUEffectBase
{
public:
  // CreateElements comes first because the lines after it fetch global element 0. The parameter
  // starts at 1.0, the default that GetParameterInfo reports.
  explicit CTestEditorUnit(ComponentInstance instance) : AUEffectBase(instance, true)
  {
    CreateElements();
    Globals().GetElement(0)->UseIndexedParameters(1);
    Globals().GetElement(0)->SetParameter(0, 1.0f);
  }
  // Clears the shared pointer only if it still names this instance, so destroying an older unit
  // does not cut off a newer one. The body runs before mEditor is destroyed, so the callbacks
  // already see null while the view is being closed.
  ~CTestEditorUnit() override
  {
    if (sUnit == this)
      sUnit = nullptr;
  }

  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override
  {
    if (scope != kAudioUnitScope_Global || id != 0)
      return kAudioUnitErr_InvalidParameter;
    std::strcpy(info.name, "Gain");
    info.minValue = 0.0f;
    info.maxValue = 2.0f;
    info.defaultValue = 1.0f;
    info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    return noErr;
  }

  // Reports sizes that match what GetProperty copies out for the same two properties; other
  // requests go to the base class.
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                           Boolean& writable) override
  {
    if (scope == kAudioUnitScope_Global && id == CorvelExt::AUPlugin::kAUEditorProperty) {
      size = sizeof(CorvelExt::AUPlugin::CAUEditorRecord);
      writable = false;
      return noErr;
    }
    if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_CocoaUI) {
      // The same test as in GetProperty, so both calls agree on whether a Cocoa view exists.
      if (ViewBundlePath().empty())
        return fnfErr;
      size = sizeof(AudioUnitCocoaViewInfo);
      writable = false;
      return noErr;
    }
    return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
  }

  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override
  {
    if (scope == kAudioUnitScope_Global && id == CorvelExt::AUPlugin::kAUEditorProperty) {
      char const* const version = std::getenv("TEST_EDITOR_RECORD_VERSION");
      // The record carries the address of a member, so it is valid only while this instance lives,
      // and the receiver must not delete it.
      CorvelExt::AUPlugin::CAUEditorRecord record{
          CorvelExt::AUPlugin::kAUEditorRecordMagic,
          version != nullptr ? static_cast<uint32_t>(std::atoi(version)) : CorvelExt::AUPlugin::kAUEditorRecordVersion,
          &mEditor};
      std::memcpy(data, &record, sizeof record);
      // The last instance asked for its record becomes the target of the mouse and draw callbacks.
      sUnit = this;
      return noErr;
    }
    if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_CocoaUI) {
      const std::string path = ViewBundlePath();
      if (path.empty())
        return fnfErr;
      // Needed just to build the URL, hence the release below. The URL and the class name are not
      // released here: their references go to the caller with the struct.
      CFStringRef const text = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
      AudioUnitCocoaViewInfo view{};
      view.mCocoaAUViewBundleLocation =
          CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
      view.mCocoaAUViewClass[0] =
          CFStringCreateWithCString(kCFAllocatorDefault, "TestEditorUnitCocoaUI_ViewFactory", kCFStringEncodingUTF8);
      CFRelease(text);
      std::memcpy(data, &view, sizeof view);
      return noErr;
    }
    return AUEffectBase::GetProperty(id, scope, element, data);
  }

  // Reads the gain once, so it is constant over the block. The loop stops at the smaller buffer
  // count, and because each sample is read before it is written, input and output may share
  // memory.
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, AudioBufferList const& input, AudioBufferList& output,
                              UInt32 frames) override
  {
    const Float32 gain = Globals().GetElement(0)->GetParameter(0);
    for (UInt32 b = 0; b < output.mNumberBuffers && b < input.mNumberBuffers; ++b) {
      auto const* in = static_cast<Float32 const*>(input.mBuffers[b].mData);
      auto* out = static_cast<Float32*>(output.mBuffers[b].mData);
      for (UInt32 i = 0; i < frames; ++i)
        out[i] = in[i] * gain;
    }
    return noErr;
  }

  Float32 Gain() { return Globals().GetElement(0)->GetParameter(0); }

  // A change from the editor: the value is set, then the host hears of it.
  void Send(UInt32 type, Float32 gain)
  {
    // The gesture events pass 0.0 as a placeholder, which must not overwrite the stored gain.
    if (type == kAudioUnitEvent_ParameterValueChange)
      Globals().GetElement(0)->SetParameter(0, gain);
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter = AudioUnitParameter{GetComponentInstance(), 0, kAudioUnitScope_Global, 0};
    // Null for both sender arguments means that no listener is left out of the notification.
    AUEventListenerNotify(nullptr, nullptr, &event);
  }

private:
  CTestEditor mEditor;
};

// The editor's view: drawRect: fills it, mouse events drag the gain.
Float32 sDragGain = 0.0f;
// Pointer height at mouse down. Drags are measured from this fixed start and not from the previous
// event, so clamping and rounding do not add up along the way.
CGFloat sDragY = 0.0;

// Maps gain 0..2 to green 0..1, so gain 1.0 draws green 0.5. Without a unit it draws as for gain
// 0.
void ViewDrawRect(id self, SEL, NSRect)
{
  const Float32 gain = sUnit != nullptr ? sUnit->Gain() : 0.0f;
  CGContextRef const context = NSGraphicsContextCurrentPort();
  CGContextSetRGBFillColor(context, 0.2, std::min(1.0f, gain / 2.0f), 0.8, 1.0);
  CGContextFillRect(context, ObjCSend<CGRect>(self, "bounds"));
}

// Remembers the start values before opening the gesture, so the drag is based on the gain the host
// knew beforehand.
void ViewMouseDown(id, SEL, id event)
{
  if (sUnit == nullptr)
    return;
  sDragGain = sUnit->Gain();
  sDragY = ObjCSend<NSPoint>(event, "locationInWindow").y;
  sUnit->Send(kAudioUnitEvent_BeginParameterChangeGesture, 0.0f);
}

// Window y grows upwards, so moving up raises the gain. From gain 1.0, a move from y 50 to y 80
// gives 1.0 + 30 * 0.01 = 1.3; a move of 150 up gives 2.5, which is clamped to 2.0.
void ViewMouseDragged(id self, SEL, id event)
{
  if (sUnit == nullptr)
    return;
  const CGFloat y = ObjCSend<NSPoint>(event, "locationInWindow").y;
  sUnit->Send(kAudioUnitEvent_ParameterValueChange,
              std::max(0.0f, std::min(2.0f, sDragGain + static_cast<Float32>((y - sDragY) * 0.01))));
  ObjCSend<void, BOOL>(self, "setNeedsDisplay:", YES);
}

// Sends the value at the release point before ending the gesture, so the last value still lies
// inside it. A click without movement therefore also sends one value change.
void ViewMouseUp(id self, SEL selector, id event)
{
  ViewMouseDragged(self, selector, event);
  if (sUnit != nullptr)
    sUnit->Send(kAudioUnitEvent_EndParameterChangeGesture, 0.0f);
}

// A class name can be registered once in a process, so later calls find the existing class instead
// of building it again.
Class ViewClass()
{
  Class view = objc_getClass("TestEditorUnitView");
  if (view == nullptr) {
    view = objc_allocateClassPair(NSClass("NSView"), "TestEditorUnitView", 0);
    class_addMethod(view, sel_registerName("drawRect:"), ObjCImp(ViewDrawRect), "v@:{CGRect=dddd}");
    class_addMethod(view, sel_registerName("mouseDown:"), ObjCImp(ViewMouseDown), "v@:@");
    class_addMethod(view, sel_registerName("mouseDragged:"), ObjCImp(ViewMouseDragged), "v@:@");
    class_addMethod(view, sel_registerName("mouseUp:"), ObjCImp(ViewMouseUp), "v@:@");
    objc_registerClassPair(view);
  }
  return view;
}

// A null parent is refused before anything changes. The first call creates the view, and a later
// one moves the same view to the new parent, so there is never a second view to release.
bool CTestEditor::Open(void* parentView)
{
  if (parentView == nullptr)
    return false;
  if (mView == nullptr)
    mView = NSViewNew(ViewClass(), NSMakeRect(0, 0, 240, 120));
  else
    ObjCSend(mView, "removeFromSuperview");
  ObjCSend<void, id>(static_cast<id>(parentView), "addSubview:", mView);
  if (char const* const text = std::getenv("TEST_EDITOR_ALERT")) {
    id const alert = NSAlertNew();
    id const message = NSStringNew("Error");
    id const informative = NSStringNew(text);
    ObjCSend<void, id>(alert, "setMessageText:", message);
    ObjCSend<void, id>(alert, "setInformativeText:", informative);
    id const button = NSStringNew("OK");
    ObjCSend<id, id>(alert, "addButtonWithTitle:", button);
    objc_release(button);
    objc_release(message);
    objc_release(informative);
    // Blocks until the box is answered; by then the view is already in its parent.
    ObjCSend<NSModalResponse>(alert, "runModal");
    objc_release(alert);
  }
  return true;
}

} // namespace

// C linkage and default visibility keep the plain name in the module's symbol table, where a host
// looks it up.
extern "C" __attribute__((visibility("default"))) OSStatus CAUPlugEntry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CTestEditorUnit>::Dispatch(params, storage);
}
