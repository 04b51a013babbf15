/*
 * Opening reads the unit's Cocoa view description, loads the bundle it names, tries the listed
 * classes in turn and puts the first view obtained into the parent. Open begins with Close, so one
 * view is held at a time and the stored size is back at (0, 0) before a factory is asked. From
 * then on the size flows one way, from the view to mSize to the size-changed event, at opening and
 * on each Idle. mView holds no reference of its own: the parent's subview list keeps the view
 * alive until Close takes it out.
 */
#include "Corvel/Audio/AUHost/CAUEditorAdapter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Bundles.h"
#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/CoreFoundation/CFBundle.h"
#include "Platform/ObjCRuntime/ObjCProtocols.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

namespace {

// The UTF-8 text of a string; empty for null or a failing conversion.
std::string TextOf(CFStringRef string)
{
  // The strings come from the unit's property as untyped pointers, so the type is tested before
  // any string call is made on them.
  if (string == nullptr || CFGetTypeID(string) != kCFStringTypeID)
    return std::string();
  // CFStringGetLength counts UTF-16 units, and none needs more than 4 bytes in UTF-8; a name of 5
  // units gets 5 * 4 + 1 = 21 bytes, terminator included.
  std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(string)) * 4 + 1, '\0');
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
    return std::string();
  return std::string(buffer.data());
}

// The bundle URL's path with every percent escape replaced; empty when the URL has none or an escape is bad.
std::string UnescapedPath(CFURLRef url)
{
  if (url == nullptr || CFGetTypeID(url) != kCFURLTypeID)
    return std::string();
  CFStringRef escaped = CFURLCopyPath(url);
  CFStringRef none = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
  CFStringRef path = escaped != nullptr ? CFURLCreateStringByReplacingPercentEscapes(kCFAllocatorDefault, escaped, none)
                                        : nullptr;
  std::string text = TextOf(path);
  // The copied path, the replacement string and the result all belong to this function. CFRelease
  // does not accept null, hence a test for each.
  if (path != nullptr)
    CFRelease(path);
  if (none != nullptr)
    CFRelease(none);
  if (escaped != nullptr)
    CFRelease(escaped);
  return text;
}

// The factory's view for the unit at size, when the class is a usable view factory; else null.
id MakeView(Class factoryClass, AudioUnit unit, Core::C2DSize const& size)
{
  static SEL const interfaceVersion = sel_registerName("interfaceVersion");
  static SEL const viewForUnit = sel_registerName("uiViewForAudioUnit:withSize:");
  // All tests come before an instance is made, so an unsuitable class is never instantiated.
  // interfaceVersion is only looked for, not called.
  if (factoryClass == Nil ||
      !Platform::ObjC::ClassConformsToProtocol(factoryClass, objc_getProtocol("AUCocoaUIBase")) ||
      !Platform::ObjC::ClassInstancesRespondToSelector(factoryClass, interfaceVersion) ||
      !Platform::ObjC::ClassInstancesRespondToSelector(factoryClass, viewForUnit))
    return nullptr;
  id factory = ObjCSend<id>(class_createInstance(factoryClass, 0), "init");
  id view = ObjCSend<id, AudioUnit, NSSize>(factory, viewForUnit, unit,
                                             NSSize{CGFloat(size.GetWidth()), CGFloat(size.GetHeight())});
  // Gives up the reference from class_createInstance. The view is autoreleased by Cocoa
  // convention, so the caller needs a pool in place and must have the view retained before that
  // pool drains.
  objc_release(factory);
  return view;
}

} // namespace

// Reading the property hands over references, so even this yes-or-no query fetches the whole value
// and releases the URL and each class name in it. A size of 24 with 8-byte pointers gives (24 - 8)
// / 8 + 1 = 3 objects.
bool CAUEditorAdapter::HasCocoaView(AudioUnit unit)
{
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size, &writable) !=
        noErr || size == 0)
    return false;
  std::vector<unsigned char> buffer(size, 0);
  UInt32 read = size;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, buffer.data(), &read) !=
      noErr)
    return false;
  // The answer's objects belong to the caller.
  const size_t count = size >= sizeof(CFURLRef) ? (size - sizeof(CFURLRef)) / sizeof(CFStringRef) + 1 : 0;
  for (size_t i = 0; i < count; ++i) {
    CFTypeRef object = nullptr;
    std::memcpy(&object, buffer.data() + i * sizeof(CFTypeRef), sizeof object);
    if (object != nullptr)
      CFRelease(object);
  }
  return true;
}

CAUEditorAdapter::CAUEditorAdapter(AudioUnit unit) : mUnit(unit) {}

CAUEditorAdapter::~CAUEditorAdapter()
{
  Close();
}

bool CAUEditorAdapter::Open(void* parentView)
{
  // Closing first also resets mSize, so MakeView below passes (0, 0) as the wanted size and the
  // view's own size is taken up afterwards.
  Close();
  GUI::Private::CAutoreleasePool pool;
  mParent = parentView;
  mView = nullptr;

  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size, &writable) !=
        noErr || size == 0)
    return false;
  // A URL and (size - 8) / 8 class names; read into a buffer of whole pointers.
  const size_t count = size >= sizeof(CFURLRef) ? (size - sizeof(CFURLRef)) / sizeof(CFStringRef) : 0;
  // Slot 0 is the URL and the class names start at slot 1. With 8-byte pointers a size of 24 gives
  // count 2 and three slots.
  std::vector<CFTypeRef> items(1 + count, nullptr);
  // Never smaller than the slots, so the copy into items stays inside the buffer.
  std::vector<unsigned char> buffer(std::max<size_t>(size, items.size() * sizeof(CFTypeRef)), 0);
  UInt32 read = size;
  if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, buffer.data(), &read) !=
      noErr)
    return false;
  std::memcpy(items.data(), buffer.data(), items.size() * sizeof(CFTypeRef));
  CFURLRef url = static_cast<CFURLRef>(items[0]);

  id view = nullptr;
  // Stops at the first class that yields a view. A bundle that does not load or an empty class
  // name leaves the class Nil, which MakeView answers with null.
  for (size_t i = 1; i < items.size() && view == nullptr; ++i) {
    const std::string path = UnescapedPath(url);
    id bundle = NSBundleWithPath(path.c_str());
    const std::string className = TextOf(static_cast<CFStringRef>(items[i]));
    id name = NSStringNew(className.c_str());
    Class factoryClass = bundle != nullptr && !className.empty() ? ObjCSend<Class, id>(bundle, "classNamed:", name)
                                                                 : Nil;
    objc_release(name);
    view = MakeView(factoryClass, mUnit, mSize);
  }
  // Released only after the loop, as each pass reads the URL and a name, and before the failure
  // return, so both outcomes drop them.
  for (CFTypeRef item : items)
    if (item != nullptr)
      CFRelease(item);

  if (view == nullptr)
    return false;
  mView = view;
  // The size is announced before the view joins the parent, so a listener can already have resized
  // the window when the view appears.
  FollowViewSize();
  ObjCSend<void, id>(static_cast<id>(mParent), "addSubview:", view);
  return true;
}

void CAUEditorAdapter::Close()
{
  GUI::Private::CAutoreleasePool pool;
  mParent = nullptr;
  if (mView != nullptr) {
    // The member is cleared before the view is removed: the parent's reference may be the last
    // one, and the pointer must not be used after that.
    id view = static_cast<id>(mView);
    mView = nullptr;
    ObjCSend<void>(view, "removeFromSuperview");
  }
  // Skipped when the size is already (0, 0), so repeated calls, such as the one at the start of
  // Open, raise no event.
  if (mSize.GetWidth() != 0 || mSize.GetHeight() != 0) {
    mSize = Core::C2DSize(0, 0);
    mSizeChangedEvent.Notify();
  }
}

void CAUEditorAdapter::Idle()
{
  if (!mFollowSize || mView == nullptr)
    return;
  GUI::Private::CAutoreleasePool pool;
  // With autoresizing off, a change of the parent's size no longer stretches the unit's view,
  // which would otherwise be read back below as a new size.
  ObjCSend<void, BOOL>(static_cast<id>(mParent), "setAutoresizesSubviews:", NO);
  FollowViewSize();
}

void CAUEditorAdapter::FollowViewSize()
{
  const Core::C2DSize size = GUI::GetWidgetSize(mView);
  if (size.GetWidth() != mSize.GetWidth() || size.GetHeight() != mSize.GetHeight()) {
    mSize = size;
    mSizeChangedEvent.Notify();
  }
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
