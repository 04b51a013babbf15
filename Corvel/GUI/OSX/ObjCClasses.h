#pragma once
// Run-time classes of the toolkit and the links from native objects to framework objects. Every class the
// toolkit registers is made at run time under a name carrying this image's suffix ("_0x..." from the
// image's load address), so that several images built from this code share one process without sharing a
// class. Classes stay registered while the image is loaded; the class registry disposes of them when the
// image is unloaded.

#include <string>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ICommand.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {

class CWidgetRoot;
class CWindowRoot;
class IWidget;

// Classes registered by this image, by name; disposed of when the image goes away.
class CObjCClassRegistry
{
public:
  // objc_registerClassPair, then records the class; false for a null class.
  bool RegisterClassPair(Class cls);
  std::size_t GetCount();
  ~CObjCClassRegistry();

private:
  friend CObjCClassRegistry& GetObjCClassRegistry();
  CObjCClassRegistry();
  struct SData;
  SData* mData;
};

CObjCClassRegistry& GetObjCClassRegistry();

namespace Private {

char const* GetObjCNameSuffix();
Core::CCharString MakeObjCName(char const* name);

// A new class pair (not registered) under the class of that name (NSObject for null); null for a null name.
Class OSXAllocateClass(char const* name, char const* superclassName);
bool OSXRegisterClass(Class cls);
Class OSXGetClass(char const* name);
char const* OSXGetClassName(Class cls);
id OSXSetObjectClass(id object, Class cls);

// The class of that decorated name under superclassName (AppKit subclasses: decorated name + "_" +
// superclass name; utility classes: decorated name), made by build on first use and registered.
Class OSXGetOrCreateClass(char const* name, char const* superclassName, bool appendSuperclassName,
                          void (*build)(Class cls));

// The object when it is non-null and of the class, else null.
id OSXCheckedCast(void* object, Class cls);
id OSXAsView(void* object);
id OSXAsWindow(void* object);
id OSXAsCursor(void* object);
id OSXAsEvent(void* object);

// Method installers, one per signature (see each for the selectors it serves).
bool OSXAddMethodWithObject(Class cls, char const* selector, void (*imp)(id, SEL, id));
bool OSXAddMethodReturningObjectAtPoint(Class cls, char const* selector, id (*imp)(id, SEL, CGPoint));
bool OSXAddMethodReturningBool(Class cls, char const* selector, BOOL (*imp)(id, SEL));
bool OSXAddMethodNoArgument(Class cls, char const* selector, void (*imp)(id, SEL));
bool OSXAddMethodWithBOOL(Class cls, char const* selector, void (*imp)(id, SEL, BOOL));
bool OSXAddMethodWithChar(Class cls, char const* selector, void (*imp)(id, SEL, char));
bool OSXAddMethodWithRect(Class cls, char const* selector, void (*imp)(id, SEL, CGRect));
bool OSXAddMethodBoolWithObject(Class cls, char const* selector, BOOL (*imp)(id, SEL, id));
bool OSXAddMethodReturningObject(Class cls, char const* selector, id (*imp)(id, SEL));
// Adds the pointer-sized, pointer-aligned instance variable.
bool OSXAddPointerVariable(Class cls, char const* name, char const* types);

// The decorated names of the link variables.
char const* GetWidgetMemberName();
char const* GetWindowMemberName();

// Links from native objects to framework objects.
void OSXSetWidgetLink(void* view, CWidgetRoot* widget);
CWidgetRoot* OSXGetWidgetFromView(void* view);
void OSXSetWindowLink(void* window, CWindowRoot* window_);
CWindowRoot* OSXGetWindowFromNSWindow(void* window);

// Adapted foreign views: the registry of views wrapped by an adapter widget.
IWidget* OSXFindAdaptedWidget(void* view);
void OSXAddAdaptedWidget(void* view, IWidget* adapter);
void OSXRemoveAdaptedWidget(void* view);

// "COSXActionTarget": a new instance whose "onAction:" runs the command (not owned).
id OSXCreateActionTarget(Core::ICommand* command);
// "CPopupMenu_CMenuItemTarget": a new instance whose "menuItemSelected:" runs the command (not owned) with
// the index of the chosen item in menu (not retained); the menu can be replaced.
id OSXCreateMenuItemTarget(Core::TIArgCommand<int>* command, id menu);
void OSXSetMenuItemTargetMenu(id target, id menu);
SEL GetMenuItemSelector();
// The subclass of the view class whose "isFlipped" answers YES.
Class OSXGetFlippedClass(Class superclass);
SEL GetActionSelector();

// Autorelease scope around Cocoa calls.
class CAutoreleasePool
{
public:
  CAutoreleasePool();
  ~CAutoreleasePool();
  CAutoreleasePool(CAutoreleasePool const&) = delete;
  CAutoreleasePool& operator=(CAutoreleasePool const&) = delete;

private:
  void* mPool;
};

// A new NSString (owned by the caller) of UTF-8 text; null gives the empty string.
id OSXNewString(char const* text);

} // namespace Private
} // namespace GUI
} // namespace Corvel
