// A module built twice (two files) to load two images of the toolkit's class code into one process.
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace {

BOOL AnswerYes(id, SEL)
{
  return YES;
}

void Build(Class cls)
{
  Corvel::GUI::Private::OSXAddMethodReturningBool(cls, "isOpaque", AnswerYes);
}

} // namespace

#define EXPORTED extern "C" __attribute__((visibility("default")))

// Gets or creates this image's "CWidget" view class; answers its name.
EXPORTED char const* TestModuleGetWidgetClass()
{
  return class_getName(Corvel::GUI::Private::OSXGetOrCreateClass("CWidget", "NSView", true, Build));
}

EXPORTED Class TestModuleFindClass(char const* name)
{
  return Corvel::GUI::Private::OSXGetClass(name);
}

EXPORTED unsigned long TestModuleRegisteredCount()
{
  return Corvel::GUI::GetObjCClassRegistry().GetCount();
}

// Adopts a foreign view with this image's adapter; answers whether an adapter took it.
EXPORTED bool TestModuleAdopt(id view)
{
  return Corvel::GUI::CWidgetAdapter::GetOrCreate(view) != nullptr;
}
