// The module of the fixture "Test View.bundle": view factory classes registered at load, as a unit's Cocoa
// view bundle holds them.
//   CorvelTestViewFactoryPlain    answers both factory methods but does not conform to AUCocoaUIBase
//   CorvelTestViewFactoryNoView   conforms, answers interfaceVersion only
//   CorvelTestViewFactory         conforms; its views are CorvelTestUnitView, of the size asked for, or
//                                 320 x 200 for (0, 0)
// The plain factory's views are plain NSViews.

#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"
#include "Platform/ObjCRuntime/ObjCProtocols.h"

namespace {

unsigned InterfaceVersion(id, SEL)
{
  return 0;
}

NSRect ViewFrame(NSSize size)
{
  if (size.width <= 0 || size.height <= 0)
    return NSMakeRect(0, 0, 320, 200);
  return NSMakeRect(0, 0, size.width, size.height);
}

id PlainView(id, SEL, AudioUnit, NSSize size)
{
  return objc_autorelease(NSViewNew(NSClass("NSView"), ViewFrame(size)));
}

id UnitView(id, SEL, AudioUnit, NSSize size)
{
  return objc_autorelease(NSViewNew(objc_getClass("CorvelTestUnitView"), ViewFrame(size)));
}

Protocol* ViewFactoryProtocol()
{
  if (Protocol* protocol = objc_getProtocol("AUCocoaUIBase"))
    return protocol;
  Protocol* protocol = objc_allocateProtocol("AUCocoaUIBase");
  objc_registerProtocol(protocol);
  return protocol;
}

Class MakeFactory(char const* name, bool conforms, IMP makeView)
{
  Class factory = objc_allocateClassPair(NSClass("NSObject"), name, 0);
  if (factory == Nil)
    return Nil;
  class_addMethod(factory, sel_registerName("interfaceVersion"), ObjCImp(InterfaceVersion), "I@:");
  if (makeView != nullptr)
    class_addMethod(factory, sel_registerName("uiViewForAudioUnit:withSize:"), makeView, "@@:^{ComponentInstanceRecord=}{CGSize=dd}");
  if (conforms)
    class_addProtocol(factory, ViewFactoryProtocol());
  objc_registerClassPair(factory);
  return factory;
}

__attribute__((constructor)) void RegisterViewClasses()
{
  if (objc_getClass("CorvelTestUnitView") == Nil) {
    Class view = objc_allocateClassPair(NSClass("NSView"), "CorvelTestUnitView", 0);
    objc_registerClassPair(view);
  }
  MakeFactory("CorvelTestViewFactoryPlain", false, ObjCImp(PlainView));
  MakeFactory("CorvelTestViewFactoryNoView", true, nullptr);
  MakeFactory("CorvelTestViewFactory", true, ObjCImp(UnitView));
}

} // namespace
