/*
 * Wraps two kinds of NSButton and turns their native action into C++ notifications. Each
 * constructor makes an action target around the widget's click command; CreateNative builds the
 * view, applies the stored settings and points the view's action at that target. A click then runs
 * OnClickCommand, which calls the overridable hook or the subclass's handler first and notifies
 * the event second. Caption, look and default flag are kept in the C++ object, while the checked
 * state is held by the view.
 */
#include "Corvel/GUI/OSX/CButton.h"

#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

namespace {

const NSInteger kMomentaryLight = 0, kPushOnPushOff = 1, kSwitch = 3, kRoundedBezel = 1;

id NativeOf(void* view)
{
  return static_cast<id>(view);
}

// Does nothing without a view, so SetText can call it at any time. The string is released here
// because OSXNewString hands over a reference.
void SetTitle(void* view, char const* text)
{
  if (view == nullptr)
    return;
  Private::CAutoreleasePool pool;
  id title = Private::OSXNewString(text);
  ObjCSend<void, id>(NativeOf(view), "setTitle:", title);
  objc_release(title);
}

} // namespace

CButton::CButton() : mClickCommand(this, &CButton::OnClickCommand), mActionTarget(nullptr), mDefault(false)
{
  mActionTarget = Private::OSXCreateActionTarget(&mClickCommand);
  SetSize(Core::C2DSize(80, 25));
  SetCanBecomeKeyView(true);
}

CButton::~CButton()
{
  // The view may outlive this part for a moment: it must not reach the target any more.
  if (id view = NativeOf(GetNativeHandle()))
    ObjCSend<void, id>(view, "setTarget:", nullptr);
  objc_release(mActionTarget);
  mActionTarget = nullptr;
}

bool CButton::CreateNative(IWidget* parent)
{
  if (!CreateNativeView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSClass("NSButton"), "CButton"))
    return false;
  id view = NativeOf(GetNativeHandle());
  ObjCSend<void, BOOL>(view, "setAllowsMixedState:", NO);
  ObjCSend<void, NSInteger>(view, "setButtonType:", kMomentaryLight);
  ObjCSend<void, SEL>(view, "setAction:", Private::GetActionSelector());
  ObjCSend<void, id>(view, "setTarget:", mActionTarget);
  ObjCSend<void, NSInteger>(view, "setBezelStyle:", kRoundedBezel);
  SetTitle(view, mCaption.GetText());
  // Repeated here because the role needs a window: a SetDefault(true) made before the view existed
  // only set the flag.
  if (mDefault)
    SetDefault(true);
  return true;
}

void CButton::SetText(char const* text)
{
  mCaption = text != nullptr ? text : "";
  SetTitle(GetNativeHandle(), mCaption.GetText());
}

// The role belongs to the window, which names one cell. Withdrawing it clears the window's default
// only if that is this button's cell, so SetDefault(false) on one button leaves another button's
// role alone.
void CButton::SetDefault(bool isDefault)
{
  id view = NativeOf(GetNativeHandle());
  id window = view != nullptr ? ObjCSend<id>(view, "window") : nullptr;
  if (window != nullptr)
  {
    id cell = ObjCSend<id>(view, "cell");
    if (isDefault)
      ObjCSend<void, id>(window, "setDefaultButtonCell:", cell);
    else if (ObjCSend<id>(window, "defaultButtonCell") == cell)
      ObjCSend<void, id>(window, "setDefaultButtonCell:", nullptr);
  }
  mDefault = isDefault;
}

// performClick: comes back through the action target to OnClickCommand, so both branches end in
// the same handling.
void CButton::Click()
{
  if (id view = NativeOf(GetNativeHandle()))
    ObjCSend<void, id>(view, "performClick:", nullptr);
  else if (IsEnabled())
    OnClickCommand();
}

void CButton::OnClicked() {}

void CButton::OnClickCommand()
{
  // OnClicked may delete this button, and mClickEvent with it. The watch is a local, so it can
  // still tell afterwards whether the member may be touched.
  Core::CLiveness::CWatch const alive = WatchLiveness();
  OnClicked();
  if (alive.IsAlive())
    mClickEvent.Notify();
}

CCheckBoxBase::CCheckBoxBase()
    : mClickCommand(this, &CCheckBoxBase::OnClickCommand), mActionTarget(nullptr), mPushButtonLook(false)
{
  mActionTarget = Private::OSXCreateActionTarget(&mClickCommand);
  SetSize(Core::C2DSize(18, 18));
  SetCanBecomeKeyView(true);
}

CCheckBoxBase::~CCheckBoxBase()
{
  if (id view = NativeOf(GetNativeHandle()))
    ObjCSend<void, id>(view, "setTarget:", nullptr);
  objc_release(mActionTarget);
  mActionTarget = nullptr;
}

bool CCheckBoxBase::CreateNative(IWidget* parent)
{
  if (!CreateNativeView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSClass("NSButton"),
                        "CCheckBoxBase"))
    return false;
  id view = NativeOf(GetNativeHandle());
  ObjCSend<void, BOOL>(view, "setAllowsMixedState:", NO);
  ApplyLook();
  SetTitle(view, mCaption.GetText());
  ObjCSend<void, SEL>(view, "setAction:", Private::GetActionSelector());
  ObjCSend<void, id>(view, "setTarget:", mActionTarget);
  Redraw();
  return true;
}

// Serves both CreateNative and SetPushButtonLook; without a view the choice just waits in
// mPushButtonLook.
void CCheckBoxBase::ApplyLook()
{
  id view = NativeOf(GetNativeHandle());
  if (view == nullptr)
    return;
  if (mPushButtonLook)
  {
    ObjCSend<void, NSInteger>(view, "setButtonType:", kPushOnPushOff);
    ObjCSend<void, NSInteger>(view, "setBezelStyle:", kRoundedBezel);
  }
  else
    ObjCSend<void, NSInteger>(view, "setButtonType:", kSwitch);
}

void CCheckBoxBase::SetPushButtonLook(bool on)
{
  mPushButtonLook = on;
  ApplyLook();
}

void CCheckBoxBase::SetText(char const* text)
{
  mCaption = text != nullptr ? text : "";
  SetTitle(GetNativeHandle(), mCaption.GetText());
}

// The view is the only holder of the checked state, so the answer is false until the view exists.
bool CCheckBoxBase::IsChecked()
{
  id view = NativeOf(GetNativeHandle());
  return view != nullptr && ObjCSend<NSInteger>(view, "state") == NSOnState;
}

void CCheckBoxBase::SetChecked(bool checked)
{
  if (id view = NativeOf(GetNativeHandle()))
    ObjCSend<void, NSInteger>(view, "setState:", checked ? NSOnState : NSOffState);
}

void CCheckBoxBase::OnClickCommand()
{
  // The handler may destroy the check box, so the watch is taken before the call and asked before
  // the event is used.
  Core::CLiveness::CWatch const alive = WatchLiveness();
  if (IButtonEventsHandler* handler = GetEventsHandler())
    handler->OnButtonClicked();
  if (alive.IsAlive())
    mStateChangedEvent.Notify();
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
