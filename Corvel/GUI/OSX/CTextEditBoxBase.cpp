/*
 * Keeps an NSTextField and a text value in step. Native editing notifications find their box
 * through an instance variable, and the handlers read the field with FieldText and store it with
 * SetValue; UpdateText goes the other way and writes the field only when the texts differ. Font,
 * colours and border are held in members, so they can be set before the view exists and are
 * applied by CreateNative. OnTextDidEndEditing and OnNativeInput watch the box's liveness, because
 * the code they call may delete it.
 */
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"

#include <cstring>
#include <string>

#include "Corvel/GUI/CResourcesManager.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/ICursor.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/Graphics/IFont.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

namespace {

char const* const kMemberName = "m_GUISysTextEditBoxBaseMember";
const int kReturnKey = 1;

// Null before CreateNative stores the box and after the destructor clears it; the callbacks below
// then do nothing, and the key handler answers NO.
CTextEditBoxBase* BoxOf(id self)
{
  void* box = nullptr;
  object_getInstanceVariable(self, kMemberName, &box);
  return static_cast<CTextEditBoxBase*>(box);
}

void TextDidBeginEditing(id self, SEL, id notification)
{
  if (CTextEditBoxBase* box = BoxOf(self))
    box->OnTextDidBeginEditing(notification);
}
void TextDidChange(id self, SEL, id notification)
{
  if (CTextEditBoxBase* box = BoxOf(self))
    box->OnTextDidChange(notification);
}
void TextDidEndEditing(id self, SEL, id notification)
{
  if (CTextEditBoxBase* box = BoxOf(self))
    box->OnTextDidEndEditing(notification);
}
BOOL PerformKeyEquivalent(id self, SEL, id event)
{
  CTextEditBoxBase* box = BoxOf(self);
  return box != nullptr ? box->OnPerformKeyEquivalent(event) : NO;
}

// Unpacks the components from the lowest byte up: 0x00C08040 gives 0x40, 0x80 and 0xC0.
Graphics::CColor SystemColor(int which)
{
  const uint32_t value = GetSystemColor(which);
  return Graphics::CColor(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                          static_cast<uint8_t>((value >> 16) & 0xFF));
}

void SendColor(id view, char const* selector, Graphics::CColor const& color)
{
  // Scales 0..255 to 0..1, so 51 becomes 0.2. The alpha is fixed at 1.0, fully opaque.
  id native = NSColorCalibrated(color.mRed / 255.0, color.mGreen / 255.0, color.mBlue / 255.0, 1.0);
  ObjCSend<void, id>(view, selector, native);
  objc_release(native);
}

} // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<char const*>* text)
    : mText(text),
      mValueListener(this, &CTextEditBoxBase::OnValueChanged),
      mUpdating(false),
      mChangeOnType(true),
      mTextColor(SystemColor(0)),
      mBackgroundColor(SystemColor(1)),
      mEditBackgroundColor(SystemColor(1)),
      mFont(nullptr),
      mBordered(true),
      mEdited(false)
{
  // The text is not owned and may be null, which is why its uses are guarded.
  if (mText != nullptr)
    mText->GetValueChangedEvent().AddListener(&mValueListener);
  ICursor* cursor = CResourcesManager::GetInstance().GetSystemCursor(12);
  SetCursor(cursor);
  delete cursor;
  SetSize(Core::C2DSize(75, 23));
  SetCanBecomeKeyView(true);
}

CTextEditBoxBase::~CTextEditBoxBase()
{
  // The native view may outlive the box if something else retains it, so its way back is cut
  // first.
  if (id view = static_cast<id>(GetNativeHandle()))
    object_setInstanceVariable(view, kMemberName, nullptr);
  // In CTextEditBox the value is destroyed after this part, so a listener left behind would be a
  // dangling one.
  if (mText != nullptr)
    mText->GetValueChangedEvent().RemoveAllListenersOf(&mValueListener);
  delete mFont;
}

Class CTextEditBoxBase::CreateObjCClass(Class baseClass, char const* className)
{
  Class cls = CWidget::CreateObjCClass(baseClass, className);
  if (cls == nullptr)
    return nullptr;
  // These methods take the place of NSTextField's own, so the field keeps its normal behaviour
  // only as far as the handlers pass the calls on to the base implementation.
  Private::OSXAddPointerVariable(cls, kMemberName, "^v");
  Private::OSXAddMethodWithObject(cls, "textDidBeginEditing:", TextDidBeginEditing);
  Private::OSXAddMethodWithObject(cls, "textDidChange:", TextDidChange);
  Private::OSXAddMethodWithObject(cls, "textDidEndEditing:", TextDidEndEditing);
  Private::OSXAddMethodBoolWithObject(cls, "performKeyEquivalent:", PerformKeyEquivalent);
  return cls;
}

bool CTextEditBoxBase::CreateNative(IWidget* parent)
{
  if (!CreateNativeView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSClass("NSTextField"),
                        "CTextEditBoxBase"))
    return false;
  id view = static_cast<id>(GetNativeHandle());
  // Until this is set, the class's callbacks find no box and return without effect.
  object_setInstanceVariable(view, kMemberName, this);
  Private::CAutoreleasePool pool;
  if (mFont != nullptr)
    ObjCSend<void, id>(view, "setFont:", reinterpret_cast<id>(mFont->GetNativeFont()));
  SendColor(view, "setTextColor:", mTextColor);
  SendColor(view, "setBackgroundColor:", mBackgroundColor);
  ObjCSend<void, BOOL>(view, "setBordered:", mBordered ? YES : NO);
  // Long text scrolls sideways in the single line instead of wrapping.
  ObjCSend<void, BOOL>(ObjCSend<id>(view, "cell"), "setScrollable:", YES);
  id text = Private::OSXNewString(mText != nullptr ? mText->GetValue() : "");
  ObjCSend<void, id>(view, "setStringValue:", text);
  objc_release(text);
  // The initial text is not a user's edit; ending an editing session without typing must not write
  // it back.
  mEdited = false;
  return true;
}

// Null means no view or no string, which is kept apart from an empty text.
char const* CTextEditBoxBase::FieldText()
{
  id view = static_cast<id>(GetNativeHandle());
  id string = view != nullptr ? ObjCSend<id>(view, "stringValue") : nullptr;
  return string != nullptr ? NSStringUTF8(string) : nullptr;
}

void CTextEditBoxBase::Redraw()
{
  CWidget::Redraw();
  UpdateText();
}

void CTextEditBoxBase::UpdateText()
{
  id view = static_cast<id>(GetNativeHandle());
  if (mUpdating || view == nullptr)
    return;
  // Stops a nested call from writing the field again while this one is still at work.
  mUpdating = true;
  char const* shown = FieldText();
  char const* value = mText != nullptr ? mText->GetValue() : nullptr;
  // Two nulls count as equal, but null and an empty text do not. Skipping equal text matters while
  // the user types, since setting the string again would disturb the insertion point.
  const bool same = (shown == nullptr && value == nullptr) ||
                    (shown != nullptr && value != nullptr && std::strcmp(shown, value) == 0);
  if (!same)
  {
    Private::CAutoreleasePool pool;
    id text = Private::OSXNewString(value);
    ObjCSend<void, id>(view, "setStringValue:", text);
    objc_release(text);
  }
  mUpdating = false;
}

void CTextEditBoxBase::SelectAll()
{
  if (id view = static_cast<id>(GetNativeHandle()))
    ObjCSend<void, id>(view, "selectText:", nullptr);
}

void CTextEditBoxBase::SetBordered(bool bordered)
{
  mBordered = bordered;
  if (id view = static_cast<id>(GetNativeHandle()))
    ObjCSend<void, BOOL>(view, "setBordered:", bordered ? YES : NO);
}

void CTextEditBoxBase::SetTextColor(Graphics::CColor const& color)
{
  // An equal colour needs no message: the view already shows it, or CreateNative will send it.
  if (color == mTextColor)
    return;
  mTextColor = color;
  if (id view = static_cast<id>(GetNativeHandle()))
    SendColor(view, "setTextColor:", color);
}

void CTextEditBoxBase::SetBackgroundColor(Graphics::CColor const& color)
{
  if (color == mBackgroundColor)
    return;
  mBackgroundColor = color;
  if (id view = static_cast<id>(GetNativeHandle()))
    SendColor(view, "setBackgroundColor:", color);
}

void CTextEditBoxBase::SetEditBackgroundColor(Graphics::CColor const& color)
{
  mEditBackgroundColor = color;
}

void CTextEditBoxBase::SetFont(Graphics::IFont const& font)
{
  delete mFont;
  // The box keeps its own clone, so the caller's font may go away, and CreateNative can still
  // apply it later.
  mFont = font.Clone();
  if (id view = static_cast<id>(GetNativeHandle()))
    ObjCSend<void, id>(view, "setFont:", reinterpret_cast<id>(mFont->GetNativeFont()));
}

void CTextEditBoxBase::OnTextDidBeginEditing(id notification)
{
  Private::COSXNativeNotificationEvent event(static_cast<id>(GetNativeHandle()), sel_registerName("textDidBeginEditing:"),
                                             notification);
  CallNativeDefault(event);
  // Opens the capture that OnTextDidEndEditing closes.
  if (mText != nullptr)
    mText->BeginCapture();
}

void CTextEditBoxBase::OnTextDidChange(id notification)
{
  Private::COSXNativeNotificationEvent event(static_cast<id>(GetNativeHandle()), sel_registerName("textDidChange:"),
                                             notification);
  CallNativeDefault(event);
  mEdited = true;
  // With mChangeOnType off, the value stays as it was while typing, and the set mEdited makes
  // OnTextDidEndEditing store the text once at the end.
  if (mChangeOnType && mText != nullptr)
  {
    char const* shown = FieldText();
    // Copied first, because listeners of the value may change the field while SetValue is still
    // using the characters. A null text is passed on as null, not as the empty copy.
    const std::string copy = shown != nullptr ? shown : "";
    mText->SetValue(shown != nullptr ? copy.c_str() : nullptr);
  }
}

void CTextEditBoxBase::OnTextDidEndEditing(id notification)
{
  // The value's listeners may delete the box (a window closed by its change).
  Core::CLiveness::CWatch const alive = WatchLiveness();
  if (mEdited)
  {
    // Cleared before SetValue, after which the box may no longer exist.
    mEdited = false;
    if (mText != nullptr)
    {
      char const* shown = FieldText();
      const std::string copy = shown != nullptr ? shown : "";
      mText->SetValue(shown != nullptr ? copy.c_str() : nullptr);
    }
  }
  if (alive.IsAlive() && mText != nullptr)
    mText->EndCapture();
  // Checked again, as ending the capture may also reach listeners that delete the box.
  if (!alive.IsAlive())
    return;
  Private::COSXNativeNotificationEvent event(static_cast<id>(GetNativeHandle()), sel_registerName("textDidEndEditing:"),
                                             notification);
  CallNativeDefault(event);
}

BOOL CTextEditBoxBase::OnPerformKeyEquivalent(id event)
{
  id view = static_cast<id>(GetNativeHandle());
  if (view == nullptr || event == nullptr)
    return NO;
  // The low 16 bits hold device-dependent details such as which Command key is down. For example,
  // 0x100108 becomes 0x100000, which equals the Command mask; Command with Shift does not match
  // and goes on to the base class.
  const NSEventModifierFlags flags = ObjCSend<NSEventModifierFlags>(event, "modifierFlags") & ~NSEventModifierFlags(0xFFFF);
  if (HasFocus() && flags == NSCommandKeyMask)
  {
    const std::string key = NSStringUTF8(ObjCSend<id>(event, "charactersIgnoringModifiers"));
    char const* action = key == "x" ? "cut:" : key == "c" ? "copy:" : key == "v" ? "paste:" : key == "a" ? "selectAll:" : nullptr;
    // A null target lets AppKit search the responder chain, where the field's active editor
    // handles the action. The result is NO when nobody takes it.
    if (action != nullptr)
      return ObjCSend<BOOL, SEL, id, id>(NSApp(), "sendAction:to:from:", sel_registerName(action), nullptr, view);
  }
  static SEL const selector = sel_registerName("performKeyEquivalent:");
  Class base = GetBaseClass();
  // Calls the base class's implementation directly; sending the message to the view would land in
  // this handler again and recurse without end.
  if (base != nullptr && class_respondsToSelector(base, selector))
    return reinterpret_cast<BOOL (*)(id, SEL, id)>(class_getMethodImplementation(base, selector))(view, selector, event);
  return NO;
}

void CTextEditBoxBase::OnNativeBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
  CWidget::OnNativeBecomeFirstResponder(event);
  CallNativeDefault(event);
}

void CTextEditBoxBase::OnNativeResignFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
  CWidget::OnNativeResignFirstResponder(event);
  CallNativeDefault(event);
}

void CTextEditBoxBase::OnNativeInput(Private::COSXNativeNSEvent& event)
{
  // Taken before the call, while the box certainly exists; afterwards only the watch may be asked.
  Core::CLiveness::CWatch const alive = WatchLiveness();
  CWidget::OnNativeInput(event);
  if (!alive.IsAlive())
    return;  // the key closed the box's window, which deleted the box
  id native = event.GetEvent();
  // Reacts to the release of the key, so holding Return down notifies once despite key repeat. The
  // type is tested before the event is read as a key event, and the notification comes last, so
  // nothing here uses the box after its listeners ran.
  if (native != nullptr && ObjCSend<NSEventType>(native, "type") == NSKeyUp &&
      Private::COSXKeyEvent(event).GetKeyCode() == kReturnKey)
    mReturnEvent.Notify();
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
