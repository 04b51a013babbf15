/*
 * Makes Objective-C classes at run time and ties native AppKit objects to framework objects. A
 * request for a class decorates the name, looks it up in the runtime and, when it is new,
 * allocates a class pair, lets a build callback add variables and methods, and registers it with a
 * registry that later disposes of it. Instances carry framework pointers in instance variables:
 * setters write them, and the handlers read them back when AppKit sends an action. Views that
 * cannot carry such a variable are matched to their adapters through a separate map with its own
 * lock.
 */
#include "Corvel/GUI/OSX/ObjCClasses.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/GUI/OSX/CInputDispatch.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CModuleInfo.h"

namespace Corvel {
namespace GUI {

// Kept behind a pointer so that the header needs neither the lock nor the map. The map holds the
// class handles that the destructor hands back to the runtime.
struct CObjCClassRegistry::SData
{
  SData() : mClasses(16) { mClasses.max_load_factor(1.0f); }
  System::CCriticalSection mLock;
  std::unordered_map<std::string, Class> mClasses;  // guarded by mLock
};

CObjCClassRegistry::CObjCClassRegistry() : mData(new SData)
{
}

// Gives each recorded class back to the runtime. The runtime expects that no instances of a class
// are left when it is disposed of.
CObjCClassRegistry::~CObjCClassRegistry()
{
  {
    Core::CAutoLock lock(mData->mLock);
    for (auto& entry : mData->mClasses)
      objc_disposeClassPair(entry.second);
    mData->mClasses.clear();
  }
  // The lock is a member of mData, so the inner block has to end, and release it, before this
  // delete.
  delete mData;
}

// The runtime registration comes first and outside the lock; the lock covers the map alone. The
// key is the class's own name, so recording a second class of the same name would replace the
// first entry and the count would stay the same.
bool CObjCClassRegistry::RegisterClassPair(Class cls)
{
  if (cls == nullptr)
    return false;
  objc_registerClassPair(cls);
  Core::CAutoLock lock(mData->mLock);
  mData->mClasses[class_getName(cls)] = cls;
  return true;
}

std::size_t CObjCClassRegistry::GetCount()
{
  Core::CAutoLock lock(mData->mLock);
  return mData->mClasses.size();
}

CObjCClassRegistry& GetObjCClassRegistry()
{
  // Destroyed when the image is unloaded (or the process ends), disposing of its classes.
  static CObjCClassRegistry registry;
  return registry;
}

namespace Private {

namespace {

struct SAdaptedViews
{
  SAdaptedViews() : mViews(16) { mViews.max_load_factor(1.0f); }
  System::CCriticalSection mLock;
  std::unordered_map<void*, IWidget*> mViews;  // guarded by mLock
};

// The function-local static is built on the first call, so initialisers in other source files can
// use the map whatever order they run in.
SAdaptedViews& AdaptedViews()
{
  static SAdaptedViews views;
  return views;
}

// Made at load time so the registry exists before any class is asked for.
SAdaptedViews& gAdaptedViewsAtLoad = AdaptedViews();

// Selectors are interned by name, so these equal the ones AddMethod registers from the same text.
// The strings must stay identical to those in BuildActionTarget and BuildMenuItemTarget, or the
// targets will not respond to the action.
SEL const gActionSelector = sel_registerName("onAction:");
SEL const gMenuItemSelector = sel_registerName("menuItemSelected:");

// Builds the runtime's type encoding: return type, then "@:" for the implicit self and selector,
// then the argument. With "v" and "@" this gives "v@:@", a void method taking one object; an empty
// argument type gives "v@:". The result is false when the class itself already has a method for
// the selector; an inherited one is overridden.
bool AddMethod(Class cls, char const* selector, IMP imp, char const* returnType, char const* argumentType)
{
  std::string types = returnType;
  types += "@:";
  types += argumentType;
  return class_addMethod(cls, sel_registerName(selector), imp, types.c_str());
}

} // namespace

// Passes the address of this very function to find the image that contains it, so each loaded
// image gets its own suffix. The text is made once and the pointer stays valid for as long as the
// static string lives.
char const* GetObjCNameSuffix()
{
  static std::string const suffix = [] {
    System::CModuleInfo module(reinterpret_cast<void const*>(&GetObjCNameSuffix));
    std::string text;
    text.reserve(50);
    char buffer[50];
    std::snprintf(buffer, sizeof(buffer), "_%p", module.GetHandle());
    text = buffer;
    return text;
  }();
  return suffix.c_str();
}

Core::CCharString MakeObjCName(char const* name)
{
  Core::CCharString decorated(name != nullptr ? name : "");
  decorated.Append(GetObjCNameSuffix(), false);
  return decorated;
}

// The result can still take instance variables, which is no longer possible after registration.
// The runtime returns null when the name is already in use, so callers look the name up first.
Class OSXAllocateClass(char const* name, char const* superclassName)
{
  if (name == nullptr)
    return nullptr;
  NSApplicationLoad();
  Class superclass = objc_getClass(superclassName != nullptr ? superclassName : "NSObject");
  return objc_allocateClassPair(superclass, name, 0);
}

bool OSXRegisterClass(Class cls)
{
  return GetObjCClassRegistry().RegisterClassPair(cls);
}

Class OSXGetClass(char const* name)
{
  return name != nullptr ? objc_getClass(name) : nullptr;
}

char const* OSXGetClassName(Class cls)
{
  return class_getName(cls);
}

// Changes the class of a live object in place. Its storage is not resized, so cls must not need
// more instance variables than the object was allocated with.
id OSXSetObjectClass(id object, Class cls)
{
  if (object == nullptr)
    return nullptr;
  object_setClass(object, cls);
  return object;
}

// Looks up and creates under one lock, so two threads asking for the same name cannot both try to
// allocate it. The mutex is recursive because build may ask for another class on the same thread.
// A lock per image is enough, since the suffix keeps the names of different images apart. An
// existing class is returned as it is, without running build again.
Class OSXGetOrCreateClass(char const* name, char const* superclassName, bool appendSuperclassName,
                          void (*build)(Class cls))
{
  static std::recursive_mutex lock;
  Core::CCharString fullName = MakeObjCName(name);
  if (appendSuperclassName)
  {
    fullName.Append("_", false);
    fullName.Append(superclassName, false);
  }
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (Class existing = objc_getClass(fullName.GetText()))
    return existing;
  Class cls = OSXAllocateClass(fullName.GetText(), superclassName);
  if (cls == nullptr)
    return nullptr;
  // Must run between allocation and registration: class_addIvar fails on a class that is already
  // registered.
  if (build != nullptr)
    build(cls);
  OSXRegisterClass(cls);
  return cls;
}

// Sends a message to the object, so a non-null pointer must refer to a live Objective-C object.
// Instances of subclasses pass as well.
id OSXCheckedCast(void* object, Class cls)
{
  id candidate = static_cast<id>(object);
  if (candidate == nullptr || cls == nullptr)
    return nullptr;
  return ObjCSend<BOOL, Class>(candidate, "isKindOfClass:", cls) != NO ? candidate : nullptr;
}

id OSXAsView(void* object)
{
  static Class const cls = NSClass("NSView");
  return OSXCheckedCast(object, cls);
}

id OSXAsWindow(void* object)
{
  static Class const cls = NSClass("NSWindow");
  return OSXCheckedCast(object, cls);
}

id OSXAsCursor(void* object)
{
  static Class const cls = NSClass("NSCursor");
  return OSXCheckedCast(object, cls);
}

id OSXAsEvent(void* object)
{
  static Class const cls = NSClass("NSEvent");
  return OSXCheckedCast(object, cls);
}

bool OSXAddMethodWithObject(Class cls, char const* selector, void (*imp)(id, SEL, id))
{
  return AddMethod(cls, selector, ObjCImp(imp), "v", "@");
}

bool OSXAddMethodReturningObjectAtPoint(Class cls, char const* selector, id (*imp)(id, SEL, CGPoint))
{
  return AddMethod(cls, selector, ObjCImp(imp), "@", "{CGPoint=dd}");
}

bool OSXAddMethodReturningBool(Class cls, char const* selector, BOOL (*imp)(id, SEL))
{
  return AddMethod(cls, selector, ObjCImp(imp), "c", "");
}

bool OSXAddMethodNoArgument(Class cls, char const* selector, void (*imp)(id, SEL))
{
  return AddMethod(cls, selector, ObjCImp(imp), "v", "");
}

bool OSXAddMethodWithBOOL(Class cls, char const* selector, void (*imp)(id, SEL, BOOL))
{
  return AddMethod(cls, selector, ObjCImp(imp), "v", "B");
}

bool OSXAddMethodWithChar(Class cls, char const* selector, void (*imp)(id, SEL, char))
{
  return AddMethod(cls, selector, ObjCImp(imp), "v", "c");
}

bool OSXAddMethodWithRect(Class cls, char const* selector, void (*imp)(id, SEL, CGRect))
{
  return AddMethod(cls, selector, ObjCImp(imp), "v", "{CGRect={CGPoint=dd}{CGSize=dd}}");
}

bool OSXAddMethodBoolWithObject(Class cls, char const* selector, BOOL (*imp)(id, SEL, id))
{
  return AddMethod(cls, selector, ObjCImp(imp), "c", "@");
}

bool OSXAddMethodReturningObject(Class cls, char const* selector, id (*imp)(id, SEL))
{
  return AddMethod(cls, selector, ObjCImp(imp), "@", "");
}

bool OSXAddPointerVariable(Class cls, char const* name, char const* types)
{
  // The runtime takes the alignment as a power of two: 3 means 2^3 = 8 bytes, the size of a 64-bit
  // pointer.
  return class_addIvar(cls, name, sizeof(void*), 3, types);
}

char const* GetWidgetMemberName()
{
  static Core::CCharString const name = MakeObjCName("m_GUIWidgetBaseMember");
  return name.GetText();
}

char const* GetWindowMemberName()
{
  static Core::CCharString const name = MakeObjCName("m_GUIWindowBaseMember");
  return name.GetText();
}

void OSXSetWidgetLink(void* view, CWidgetRoot* widget)
{
  if (view != nullptr)
    object_setInstanceVariable(static_cast<id>(view), GetWidgetMemberName(), widget);
}

// Accepts views of other classes too: the lookup yields no variable when neither the view's class
// nor a superclass declares it, and the result is then null, just as for a link that was never set
// or was cleared.
CWidgetRoot* OSXGetWidgetFromView(void* view)
{
  if (view == nullptr)
    return nullptr;
  void* linked = nullptr;
  if (object_getInstanceVariable(static_cast<id>(view), GetWidgetMemberName(), &linked) != nullptr &&
      linked != nullptr)
    return static_cast<CWidgetRoot*>(linked);
  return nullptr;
}

void OSXSetWindowLink(void* window, CWindowRoot* windowRoot)
{
  if (window != nullptr)
    object_setInstanceVariable(static_cast<id>(window), GetWindowMemberName(), windowRoot);
}

CWindowRoot* OSXGetWindowFromNSWindow(void* window)
{
  if (window == nullptr)
    return nullptr;
  void* linked = nullptr;
  object_getInstanceVariable(static_cast<id>(window), GetWindowMemberName(), &linked);
  return static_cast<CWindowRoot*>(linked);
}

// The lock covers the lookup and not the use of the result, so the adapter's lifetime is up to the
// caller.
IWidget* OSXFindAdaptedWidget(void* view)
{
  SAdaptedViews& views = AdaptedViews();
  Core::CAutoLock lock(views.mLock);
  auto it = views.mViews.find(view);
  return it != views.mViews.end() ? it->second : nullptr;
}

// Adding a view that is already present replaces its adapter. The entry stays until it is removed
// by the same pointer.
void OSXAddAdaptedWidget(void* view, IWidget* adapter)
{
  SAdaptedViews& views = AdaptedViews();
  Core::CAutoLock lock(views.mLock);
  views.mViews[view] = adapter;
}

void OSXRemoveAdaptedWidget(void* view)
{
  SAdaptedViews& views = AdaptedViews();
  Core::CAutoLock lock(views.mLock);
  views.mViews.erase(view);
}

namespace {

void ActionTargetOnAction(id self, SEL, id)
{
  void* command = nullptr;
  object_getInstanceVariable(self, "m_callbackMember", &command);
  // A target whose command was never set, or was reset to null, ignores the action.
  if (command == nullptr)
    return;
  CInputDispatchScope scope(nullptr);
  static_cast<Core::ICommand*>(command)->Execute();
}

void BuildActionTarget(Class cls)
{
  OSXAddPointerVariable(cls, "m_callbackMember", "^{ICommand=^^?}");
  OSXAddMethodWithObject(cls, "onAction:", ActionTargetOnAction);
}

// "menuItemSelected:": runs the command with the index of the chosen item in the target's menu.
void MenuItemTargetSelected(id self, SEL, id sender)
{
  void* command = nullptr;
  void* menu = nullptr;
  object_getInstanceVariable(self, "m_callbackMember", &command);
  object_getInstanceVariable(self, "m_hMenuMember", &menu);
  if (command == nullptr || menu == nullptr)
    return;
  // AppKit answers -1 when the item is not in the menu, and the command receives that value
  // unchanged. Both variables must be set to get this far.
  const NSInteger index = ObjCSend<NSInteger, id>(static_cast<id>(menu), "indexOfItem:", sender);
  CInputDispatchScope scope(nullptr);
  static_cast<Core::TIArgCommand<int>*>(command)->Execute(static_cast<int>(index));
}

void BuildMenuItemTarget(Class cls)
{
  OSXAddPointerVariable(cls, "m_callbackMember", "^{TIArgCommand<int>=^^?}");
  OSXAddPointerVariable(cls, "m_hMenuMember", "@");
  OSXAddMethodWithObject(cls, "menuItemSelected:", MenuItemTargetSelected);
}

BOOL AnswerYes(id, SEL)
{
  return YES;
}

void BuildFlipped(Class cls)
{
  OSXAddMethodReturningBool(cls, "isFlipped", AnswerYes);
}

} // namespace

// The instance is created with a retain count of one and is not autoreleased, so the caller has to
// release it. The command must outlive the target or at least its last action.
id OSXCreateActionTarget(Core::ICommand* command)
{
  Class cls = OSXGetOrCreateClass("COSXActionTarget", "NSObject", false, BuildActionTarget);
  id target = class_createInstance(cls, 0);
  object_setInstanceVariable(target, "m_callbackMember", command);
  return target;
}

id OSXCreateMenuItemTarget(Core::TIArgCommand<int>* command, id menu)
{
  Class cls = OSXGetOrCreateClass("CPopupMenu_CMenuItemTarget", "NSObject", false, BuildMenuItemTarget);
  id target = class_createInstance(cls, 0);
  object_setInstanceVariable(target, "m_callbackMember", command);
  object_setInstanceVariable(target, "m_hMenuMember", menu);
  return target;
}

void OSXSetMenuItemTargetMenu(id target, id menu)
{
  if (target != nullptr)
    object_setInstanceVariable(target, "m_hMenuMember", menu);
}

SEL GetMenuItemSelector()
{
  return gMenuItemSelector;
}

// Makes one subclass per superclass by putting both names into the class name: for NSView,
// "OSXGUIUtils_Flipped", the image suffix, then "_NSView".
Class OSXGetFlippedClass(Class superclass)
{
  if (superclass == nullptr)
    return nullptr;
  return OSXGetOrCreateClass("OSXGUIUtils_Flipped", class_getName(superclass), true, BuildFlipped);
}

SEL GetActionSelector()
{
  return gActionSelector;
}

// Push and pop must pair up in reverse order, which nested scopes give by themselves; an instance
// belongs on the stack.
CAutoreleasePool::CAutoreleasePool()
{
  NSApplicationLoad();
  mPool = objc_autoreleasePoolPush();
}

CAutoreleasePool::~CAutoreleasePool()
{
  objc_autoreleasePoolPop(mPool);
}

id OSXNewString(char const* text)
{
  // Drains temporaries made during the conversion. The string itself is owned rather than
  // autoreleased, so it survives the pool.
  CAutoreleasePool pool;
  return NSStringNew(text != nullptr ? text : "");
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
