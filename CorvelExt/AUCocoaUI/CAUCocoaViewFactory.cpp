// The module of a deliverable's Cocoa view bundle. Loading it registers two classes named after the bundle
// (CORVEL_COCOA_VIEW_NAME, one pair per build so that several builds live in one process):
//   <Name>_ViewFactory  conforms to AUCocoaUIBase; uiViewForAudioUnit:withSize: opens the unit's editor (the
//                       private editor property) in a new <Name>_View through the host view library and
//                       answers that view, autoreleased, at the editor's size (the size asked for is not
//                       used: the skin decides it), or nil with the reason on stderr;
//   <Name>_View         a flipped view that follows the editor's size and passes the editor's opacity to
//                       its window; it removes the editor's listeners and closes the editor when it leaves
//                       its superview or is freed.
// The editor object comes from the plug-in's module; only its interface is called from here.

#include <cstdio>
#include <string>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/AudioUnit/HostView/CAUEditorHostView.h"
#include "Platform/ObjCRuntime/ObjCProtocols.h"

#ifndef CORVEL_COCOA_VIEW_NAME
#error "CORVEL_COCOA_VIEW_NAME names the view bundle"
#endif

namespace CorvelExt {
namespace AUCocoaUI {

namespace {

constexpr char const* kBundleName = CORVEL_COCOA_VIEW_NAME;
constexpr char const* kFactoryClassName = CORVEL_COCOA_VIEW_NAME "_ViewFactory";
constexpr char const* kViewClassName = CORVEL_COCOA_VIEW_NAME "_View";
constexpr char const* kStateIvar = "_editorView";

// What a view holds while its editor is open.
struct SViewState
{
  Platform::AUHostView::CAUEditorHostView mHost;
  double mOpacity = 1.0;
};

Class gViewClass = Nil;

SViewState* StateOf(id view)
{
  void* state = nullptr;
  object_getInstanceVariable(view, kStateIvar, &state);
  return static_cast<SViewState*>(state);
}

void ApplyOpacity(id view, double opacity)
{
  if (id const window = ObjCSend<id>(view, "window"))
    ObjCSend<void, CGFloat>(window, "setAlphaValue:", opacity);
}

// Detaches the editor (listeners first, then Close) and frees the state; nothing when already done.
void CloseEditor(id view)
{
  SViewState* const state = StateOf(view);
  if (state == nullptr)
    return;
  object_setInstanceVariable(view, kStateIvar, nullptr);
  state->mHost.Detach();
  delete state;
}

BOOL ViewIsFlipped(id, SEL)
{
  return YES;
}

void ViewRemoveFromSuperview(id self, SEL selector)
{
  // The editor goes first: the superview's release may free the view.
  if (ObjCSend<id>(self, "superview") != nullptr)
    CloseEditor(self);
  objc_super const super{self, class_getSuperclass(gViewClass)};
  ObjCSendSuper(&super, selector);
}

void ViewDidMoveToWindow(id self, SEL selector)
{
  if (SViewState* const state = StateOf(self))
    ApplyOpacity(self, state->mOpacity);
  objc_super const super{self, class_getSuperclass(gViewClass)};
  ObjCSendSuper(&super, selector);
}

void ViewDealloc(id self, SEL selector)
{
  CloseEditor(self);
  objc_super const super{self, class_getSuperclass(gViewClass)};
  ObjCSendSuper(&super, selector);
}

unsigned FactoryInterfaceVersion(id, SEL)
{
  return 0;
}

id FactoryViewForAudioUnit(id, SEL, AudioUnit unit, NSSize)
{
  if (gViewClass == Nil)
    return nullptr;
  id const view = NSViewNew(gViewClass, NSMakeRect(0, 0, 0, 0));
  SViewState* const state = new SViewState;
  object_setInstanceVariable(view, kStateIvar, state);
  state->mHost.SetSizeHandler([view](int width, int height) {
    ObjCSend<void, NSSize>(view, "setFrameSize:", NSSize{CGFloat(width), CGFloat(height)});
  });
  state->mHost.SetOpacityHandler([view, state](double opacity) {
    state->mOpacity = opacity;
    ApplyOpacity(view, opacity);
  });
  std::string error;
  if (!state->mHost.Attach(unit, view, error)) {
    std::fprintf(stderr, "%s: %s\n", kBundleName, error.c_str());
    objc_release(view);  // frees the state
    return nullptr;
  }
  return objc_autorelease(view);
}

Protocol* CocoaUIProtocol()
{
  if (Protocol* const protocol = objc_getProtocol("AUCocoaUIBase"))
    return protocol;
  if (Protocol* const protocol = objc_allocateProtocol("AUCocoaUIBase")) {
    objc_registerProtocol(protocol);
    return protocol;
  }
  return objc_getProtocol("AUCocoaUIBase");
}

// At load. A class of the same name already registered (the same build's bundle loaded from another
// place) is left as it is: that module stays loaded and its classes answer.
__attribute__((constructor)) void RegisterCocoaViewClasses()
{
  if (objc_getClass(kViewClassName) != Nil || objc_getClass(kFactoryClassName) != Nil)
    return;
  Class const view = objc_allocateClassPair(NSClass("NSView"), kViewClassName, 0);
  Class const factory = objc_allocateClassPair(NSClass("NSObject"), kFactoryClassName, 0);
  if (view == Nil || factory == Nil)
    return;
  class_addIvar(view, kStateIvar, sizeof(void*), 3, "^v");
  class_addMethod(view, sel_registerName("isFlipped"), ObjCImp(ViewIsFlipped), "c@:");
  class_addMethod(view, sel_registerName("removeFromSuperview"), ObjCImp(ViewRemoveFromSuperview), "v@:");
  class_addMethod(view, sel_registerName("viewDidMoveToWindow"), ObjCImp(ViewDidMoveToWindow), "v@:");
  class_addMethod(view, sel_registerName("dealloc"), ObjCImp(ViewDealloc), "v@:");
  objc_registerClassPair(view);
  gViewClass = view;

  class_addMethod(factory, sel_registerName("interfaceVersion"), ObjCImp(FactoryInterfaceVersion), "I@:");
  class_addMethod(factory, sel_registerName("uiViewForAudioUnit:withSize:"), ObjCImp(FactoryViewForAudioUnit),
                  "@@:^{ComponentInstanceRecord=}{CGSize=dd}");
  class_addProtocol(factory, CocoaUIProtocol());
  objc_registerClassPair(factory);
}

} // namespace

} // namespace AUCocoaUI
} // namespace CorvelExt
