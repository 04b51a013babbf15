#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "Platform/AppKit/AppKit.h"

namespace {

struct SModule
{
  explicit SModule(char const* path) : mHandle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
  {
    if (mHandle != nullptr)
    {
      mGetWidgetClass = reinterpret_cast<char const* (*)()>(dlsym(mHandle, "TestModuleGetWidgetClass"));
      mFindClass = reinterpret_cast<Class (*)(char const*)>(dlsym(mHandle, "TestModuleFindClass"));
      mRegisteredCount = reinterpret_cast<unsigned long (*)()>(dlsym(mHandle, "TestModuleRegisteredCount"));
    }
  }
  void* mHandle;
  char const* (*mGetWidgetClass)() = nullptr;
  Class (*mFindClass)(char const*) = nullptr;
  unsigned long (*mRegisteredCount)() = nullptr;
};

TEST(ClassesModulesTest, TwoImagesMakeDisjointClassesAndDisposeOnlyTheirOwn)
{
  NSApplicationLoad();
  SModule a(CORVEL_TEST_CLASSES_MODULE_A);
  SModule b(CORVEL_TEST_CLASSES_MODULE_B);
  ASSERT_NE(a.mHandle, nullptr) << dlerror();
  ASSERT_NE(b.mHandle, nullptr) << dlerror();
  ASSERT_NE(a.mGetWidgetClass, nullptr);

  const std::string nameA = a.mGetWidgetClass();
  const std::string nameB = b.mGetWidgetClass();
  EXPECT_NE(nameA, nameB);
  for (std::string const& name : {nameA, nameB})
  {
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

} // namespace
