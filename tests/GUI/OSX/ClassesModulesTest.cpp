/*
 * Loads two builds of one class-making module with dlopen() and checks that their Objective-C
 * classes, which live in one runtime shared by the process, neither collide nor outlast the image
 * that made them. SModule opens a library and looks up its entry points; the tests call through
 * these and compare the answers with what objc_getClass() finds. The tests call dlclose() by hand,
 * since unloading is the step whose effects they check.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "Platform/AppKit/AppKit.h"

namespace ClassesModulesTestUnit {
namespace {

// RTLD_LOCAL keeps a module's symbols out of the global lookup, and dlsym() on each handle finds
// that image's own functions. After a failed load all pointers stay null. There is no destructor:
// a test closes the handle itself and must not call the pointers afterwards.
struct SModule
{
  explicit SModule(char const* path) : mHandle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
  {
    if (mHandle != nullptr)
    {
      mGetWidgetClass = reinterpret_cast<char const* (*)()>(dlsym(mHandle, "TestModuleGetWidgetClass"));
      mFindClass = reinterpret_cast<Class (*)(char const*)>(dlsym(mHandle, "TestModuleFindClass"));
      mRegisteredCount = reinterpret_cast<unsigned long (*)()>(dlsym(mHandle, "TestModuleRegisteredCount"));
      mAdopt = reinterpret_cast<bool (*)(id)>(dlsym(mHandle, "TestModuleAdopt"));
    }
  }
  void* mHandle;
  char const* (*mGetWidgetClass)() = nullptr;
  Class (*mFindClass)(char const*) = nullptr;
  unsigned long (*mRegisteredCount)() = nullptr;
  bool (*mAdopt)(id) = nullptr;
};

TEST(ClassesModulesTest, TwoImagesMakeDisjointClassesAndDisposeOnlyTheirOwn)
{
  NSApplicationLoad();
  SModule a(CORVEL_TEST_CLASSES_MODULE_A);
  SModule b(CORVEL_TEST_CLASSES_MODULE_B);
  ASSERT_NE(a.mHandle, nullptr) << dlerror();
  ASSERT_NE(b.mHandle, nullptr) << dlerror();
  ASSERT_NE(a.mGetWidgetClass, nullptr);

  // Copied into strings, as the text belongs to the class and goes away with it, while the names
  // are still needed after dlclose().
  const std::string nameA = a.mGetWidgetClass();
  const std::string nameB = b.mGetWidgetClass();
  EXPECT_NE(nameA, nameB);
  for (std::string const& name : {nameA, nameB})
  {
    // rfind() limited to position 0 is a test for a prefix; the suffix checked next is 7
    // characters long.
    EXPECT_EQ(name.rfind("CWidget_0x", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 7), "_NSView") << name;
  }
  EXPECT_EQ(std::string(a.mGetWidgetClass()), nameA) << "asked again, the same class";
  EXPECT_EQ(a.mRegisteredCount(), 1u);
  EXPECT_EQ(b.mRegisteredCount(), 1u);
  Class classA = a.mFindClass(nameA.c_str());
  Class classB = b.mFindClass(nameB.c_str());
  ASSERT_NE(classA, nullptr);
  ASSERT_NE(classB, nullptr);
  EXPECT_NE(classA, classB);
  EXPECT_NE(a.mFindClass("NSView"), nullptr) << "looked up, not registered by the image";

  dlclose(a.mHandle);
  EXPECT_EQ(objc_getClass(nameA.c_str()), nullptr) << "unloading disposes of the image's classes";
  EXPECT_EQ(objc_getClass(nameB.c_str()), classB) << "the other image's classes stay";
  EXPECT_NE(objc_getClass("NSView"), nullptr);
  dlclose(b.mHandle);
  EXPECT_EQ(objc_getClass(nameB.c_str()), nullptr);
}

// An adopted view runs on a class of the image. Unloading has to restore the view's class before
// it disposes of the adapter class, or the view would be left pointing at a class that is gone.
// Two views show that each adopted one is restored, not just the latest.
TEST(ClassesModulesTest, UnloadingGivesAdoptedViewsTheirClassBackFirst)
{
  NSApplicationLoad();
  id first = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 10, 10));
  id second = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 10, 10));
  {
    SModule module(CORVEL_TEST_CLASSES_MODULE_A);
    ASSERT_NE(module.mHandle, nullptr) << dlerror();
    ASSERT_NE(module.mAdopt, nullptr);
    ASSERT_TRUE(module.mAdopt(first));
    ASSERT_TRUE(module.mAdopt(second));
    const std::string adapted = class_getName(object_getClass(first));
    EXPECT_EQ(adapted.rfind("GUIWidgetAdapter_0x", 0), 0u) << adapted;
    dlclose(module.mHandle);
    EXPECT_EQ(objc_getClass(adapted.c_str()), nullptr) << "the image's classes are gone";
  }
  EXPECT_EQ(object_getClass(first), NSClass("NSView"));
  EXPECT_EQ(object_getClass(second), NSClass("NSView"));
  objc_release(first);  // the view's own dealloc runs
  objc_release(second);
}

} // namespace
} // namespace ClassesModulesTestUnit
