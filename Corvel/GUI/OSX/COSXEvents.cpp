/*
 * Reads NSEvents as framework key codes, characters, modifier states, positions and wheel steps,
 * and passes native messages on to a superclass. The CallDefault variants share PrepareSuper and
 * differ in the argument and result types of the send, which must match the message's real
 * signature. Key codes come from the event's type first, then from its flags or its single
 * character. The mouse events hold a pointer to their native event, which must outlive them.
 */
#include "Corvel/GUI/OSX/COSXEvents.h"

#include <cmath>
#include <vector>

#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {
namespace Private {

namespace {

// The code points of UTF-8 text; a malformed sequence counts as one code point.
std::vector<uint32_t> CodePoints(char const* text)
{
  std::vector<uint32_t> points;
  auto const* p = reinterpret_cast<unsigned char const*>(text);
  while (p != nullptr && *p != 0)
  {
    uint32_t c = *p;
    // The lead byte tells how many continuation bytes follow, and the mask below keeps its payload
    // bits. For 0xC3 0xA9, extra is 1, c becomes 0xC3 & 0x1F = 3, and the loop gives (3 << 6) |
    // 0x29 = 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra > 0)
      c &= 0x3Fu >> extra;
    ++p;
    // Stops at the first byte that is no continuation, the terminator included, so a cut-off
    // sequence does not run past the end.
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
      c = (c << 6) | (*p & 0x3F);
    points.push_back(c);
  }
  return points;
}

std::vector<uint32_t> Characters(id event, char const* selector)
{
  id string = ObjCSend<id>(event, selector);
  return CodePoints(string != nullptr ? NSStringUTF8(string) : "");
}

NSEventModifierFlags Modifiers(id event)
{
  return event != nullptr ? ObjCSend<NSEventModifierFlags>(event, "modifierFlags") : 0;
}

int KeyCodeOfCharacter(uint32_t c, NSEventModifierFlags flags)
{
  // Values from 0xF700 up are the code points AppKit uses for function keys, which have no
  // character of their own.
  switch (c)
  {
  case 13: return kKeyReturn;
  case 32: return kKeySpace;
  case 9: return kKeyTab;
  case 27: return kKeyEscape;
  case 0xF735: return kKeyAlt;
  case 0xF700: return kKeyUp;
  case 0xF701: return kKeyDown;
  case 0xF702: return kKeyLeft;
  case 0xF703: return kKeyRight;
  case 0xF72C: return kKeyPageUp;
  case 0xF72D: return kKeyPageDown;
  case 127:
  // The function-key flag decides for both values: 127 without it is Back, with it Delete.
  case 0xF728: return (flags & kFunctionKeyMask) != 0 ? kKeyDelete : kKeyBack;
  default: break;
  }
  // Function keys without a framework code give kKeyNone; falling through would report them as
  // typed characters.
  if ((c >= 0xF736 && c <= 0xF73B) || (c >= 0xF73F && c <= 0xF747))
    return kKeyNone;
  return kKeyCharacter;
}

} // namespace

int OSXGetKeyCode(id event)
{
  event = OSXAsEvent(event);
  if (event == nullptr)
    return kKeyNone;
  const NSEventType type = ObjCSend<NSEventType>(event, "type");
  const NSEventModifierFlags flags = Modifiers(event);
  // A modifier change carries no characters, so the flags answer. Option wins when Shift is down
  // too, and a release that leaves neither down gives kKeyNone.
  if (type == NSFlagsChanged)
  {
    if ((flags & kOptionMask) != 0)
      return kKeyAlt;
    return (flags & kShiftMask) != 0 ? kKeyShift : kKeyNone;
  }
  if (type != NSKeyDown && type != NSKeyUp)
    return kKeyNone;
  const std::vector<uint32_t> characters = Characters(event, "charactersIgnoringModifiers");
  // A dead key gives an empty string and so no key code.
  if (characters.size() != 1)
    return kKeyNone;
  return KeyCodeOfCharacter(characters[0], flags);
}

int OSXGetCharacter(id event)
{
  event = OSXAsEvent(event);
  if (event == nullptr)
    return -1;
  const std::vector<uint32_t> characters = Characters(event, "characters");
  if (characters.size() != 1)
    return -1;
  // Only the low byte counts: 0x41 gives 65, 0xE9 gives -23.
  return static_cast<signed char>(static_cast<unsigned char>(characters[0] & 0xFF));
}

bool OSXIsModifierKeyDown(id event, int key)
{
  if (event == nullptr)
    return false;
  // An unknown id gets mask 0, which the next line turns into false.
  const NSEventModifierFlags mask = key == 0 ? kOptionMask : key == 1 ? kShiftMask : key == 2 ? kControlMask : 0;
  return mask != 0 && (Modifiers(event) & mask) != 0;
}

bool COSXNativeEvent::PrepareSuper(void* superclass, objc_super& super) const
{
  Class cls = static_cast<Class>(superclass);
  // A super send of a selector the superclass lacks would raise an unrecognised-selector
  // exception, so callers send only on true.
  if (mSelector == nullptr || cls == nullptr || mReceiver == nullptr || !class_respondsToSelector(cls, mSelector))
    return false;
  super.receiver = mReceiver;
  super.super_class = cls;
  return true;
}

void COSXNativeEvent::CallDefault(void* superclass)
{
  objc_super super;
  if (PrepareSuper(superclass, super))
    ObjCSendSuper<void>(&super, mSelector);
}

void COSXNativeBoolReturnEvent::CallDefault(void* superclass)
{
  objc_super super;
  if (PrepareSuper(superclass, super))
    mResult = ObjCSendSuper<BOOL>(&super, mSelector);
}

void COSXNativeBoolEvent::CallDefault(void* superclass)
{
  objc_super super;
  if (PrepareSuper(superclass, super))
    ObjCSendSuper<void, BOOL>(&super, mSelector, mArgument);
}

COSXNativeNSEvent::COSXNativeNSEvent(id receiver, SEL selector, id event)
    : COSXNativeEvent(receiver, selector), mEvent(OSXAsEvent(event)), mForward(true)
{
}

void COSXNativeNSEvent::CallDefault(void* superclass)
{
  objc_super super;
  // After SetForward(false) the superclass never sees the event.
  if (mForward && mEvent != nullptr && PrepareSuper(superclass, super))
    ObjCSendSuper<void, id>(&super, mSelector, mEvent);
}

void COSXNativeDrawEvent::CallDefault(void* superclass)
{
  objc_super super;
  if (PrepareSuper(superclass, super))
    ObjCSendSuper<void, CGRect>(&super, mSelector, mRect);
}

void COSXNativeHitTestEvent::CallDefault(void* superclass)
{
  objc_super super;
  // mResult stays null when the superclass has no such method.
  if (PrepareSuper(superclass, super))
    mResult = ObjCSendSuper<id, CGPoint>(&super, mSelector, mPoint);
}

void COSXNativeNotificationEvent::CallDefault(void* superclass)
{
  objc_super super;
  if (PrepareSuper(superclass, super))
    ObjCSendSuper<void, id>(&super, mSelector, mNotification);
}

void COSXNativeShouldCloseEvent::CallDefault(void* superclass)
{
  objc_super super;
  if (PrepareSuper(superclass, super))
    ObjCSendSuper<BOOL, id>(&super, mSelector, mSender);
}

Core::C2DPoint COSXMouseEvent::GetPosition() const
{
  id event = mNative->GetEvent();
  id view = OSXAsView(mNative->GetReceiver());
  if (event == nullptr || view == nullptr)
    return Core::C2DPoint(0, 0);
  const CGPoint location = ObjCSend<CGPoint>(event, "locationInWindow");
  // A null source view means window coordinates, which is what locationInWindow gives.
  const CGPoint local = ObjCSend<CGPoint, CGPoint, id>(view, "convertPoint:fromView:", location, nullptr);
  return OSXPointFromView(view, local);
}

bool COSXMouseEvent::IsModifierKeyDown(int key) const
{
  return OSXIsModifierKeyDown(mNative->GetEvent(), key);
}

bool COSXMouseEvent::IsButtonDown(int button) const
{
  if (mNative->GetEvent() == nullptr)
    return false;
  switch (button)
  {
  case kLeftButton: return mLeftDown;
  case kRightButton: return mRightDown;
  case kOtherButton: return mOtherDown;
  default: return false;
  }
}

bool COSXMouseEvent::IsAnyButtonDown() const
{
  // Ids that match no button answer false, so trying a few extra does no harm.
  for (int button = 0; button <= 3; ++button)
    if (IsButtonDown(button))
      return true;
  return false;
}

int COSXMouseWheelEvent::GetWheelDelta() const
{
  id event = mNative->GetEvent();
  if (event == nullptr)
    return 0;
  // Small scrolls vanish and signs are kept: 0.6 gives 0, -2.7 gives -2.
  const double delta = std::trunc(ObjCSend<CGFloat>(event, "deltaY"));
  // Converting a double outside int's range is undefined, so large values are clamped. The negated
  // test also catches NaN, which fails both comparisons and gives 0.
  if (!(std::fabs(delta) < 2147483647.0))
    return delta > 0 ? 2147483647 : delta < 0 ? -2147483647 : 0;
  return static_cast<int>(delta);
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
