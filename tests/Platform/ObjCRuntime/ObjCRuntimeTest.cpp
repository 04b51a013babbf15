/*
 * Builds two Objective-C classes at run time, a base and a subclass, and checks the runtime calls
 * on them: name lookup, message sends, instance variables, class switching, reference counting and
 * autorelease pools. The method bodies are plain C++ functions, which the fixture installs before
 * each test. The base's dealloc raises a shared counter that is reset with every set-up, so a test
 * can tell exactly when an object died. Objects are released inside the tests, because the classes
 * are disposed of straight afterwards.
 */
#include "Platform/ObjCRuntime/ObjCRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int gDeallocs = 0;

int BaseValue(id, SEL)
{
  return 1;
}
int DerivedValue(id self, SEL selector)
{
  // The lookup starts above the object's own class. For a direct instance of the subclass it finds
  // BaseValue, which gives 10 + 1 = 11.
  objc_super super{self, class_getSuperclass(object_getClass(self))};
  return 10 + ObjCSendSuper<int>(&super, selector);
}
int OtherValue(id, SEL)
{
  return 99;
}
void CountingDealloc(id self, SEL selector)
{
  ++gDeallocs;
  // NSObject is named outright here. The subclass inherits this method, so starting above the
  // object's own class would find this function again and recurse without end.
  objc_super super{self, objc_getClass("NSObject")};
  ObjCSendSuper(&super, selector);
}

// A base class and a subclass made at run time, disposed of after each test.
class ObjCRuntimeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gDeallocs = 0;
    mBase = objc_allocateClassPair(objc_getClass("NSObject"), "RuntimeTestBase", 0);
    ASSERT_NE(mBase, nullptr);
    // The 3 is the base-two logarithm of the alignment, 2^3 = 8 bytes. Variables have to be added
    // between allocation and registration, because registering fixes the instance layout.
    class_addIvar(mBase, "mLink", sizeof(void*), 3, "^v");
    class_addMethod(mBase, sel_registerName("value"), ObjCImp(BaseValue), "i@:");
    class_addMethod(mBase, sel_registerName("dealloc"), ObjCImp(CountingDealloc), "v@:");
    objc_registerClassPair(mBase);
    mDerived = objc_allocateClassPair(mBase, "RuntimeTestDerived", 0);
    class_addIvar(mDerived, "mExtra", sizeof(void*), 3, "^v");
    class_addMethod(mDerived, sel_registerName("value"), ObjCImp(DerivedValue), "i@:");
    objc_registerClassPair(mDerived);
  }
  void TearDown() override
  {
    // The subclass goes first, since it still refers to the base as its superclass.
    objc_disposeClassPair(mDerived);
    objc_disposeClassPair(mBase);
  }
  Class mBase = nullptr;
  Class mDerived = nullptr;
};

TEST_F(ObjCRuntimeTest, ClassesAreFoundByNameUntilDisposedOf)
{
  EXPECT_EQ(objc_getClass("RuntimeTestDerived"), mDerived);
  EXPECT_STREQ(class_getName(mDerived), "RuntimeTestDerived");
  EXPECT_EQ(objc_allocateClassPair(mBase, "RuntimeTestDerived", 0), nullptr) << "a name is taken once";
  Class temporary = objc_allocateClassPair(mBase, "RuntimeTestTemporary", 0);
  EXPECT_EQ(objc_getClass("RuntimeTestTemporary"), nullptr) << "not registered yet";
  objc_registerClassPair(temporary);
  EXPECT_EQ(objc_getClass("RuntimeTestTemporary"), temporary);
  objc_disposeClassPair(temporary);
  EXPECT_EQ(objc_getClass("RuntimeTestTemporary"), nullptr);
}

TEST_F(ObjCRuntimeTest, SendsFindTheSubclassMethodAndItsSuper)
{
  id object = class_createInstance(mDerived, 0);
  EXPECT_EQ(ObjCSend<int>(object, "value"), 11);
  EXPECT_EQ(ObjCSend<int>(nullptr, "value"), 0) << "nil answers zero";
  id plain = class_createInstance(objc_getClass("NSObject"), 0);
  // The extra parentheses keep the comma of the template argument list from splitting the macro's
  // arguments.
  EXPECT_NE((ObjCSend<BOOL, Class>(object, "isKindOfClass:", mBase)), NO);
  EXPECT_EQ((ObjCSend<BOOL, Class>(plain, "isKindOfClass:", mBase)), NO);
  EXPECT_NE((ObjCSend<BOOL, SEL>(object, "respondsToSelector:", sel_registerName("value"))), NO);
  EXPECT_EQ((ObjCSend<BOOL, SEL>(object, "respondsToSelector:", sel_registerName("missing"))), NO);
  objc_release(plain);
  objc_release(object);
}

TEST_F(ObjCRuntimeTest, AMethodTheClassHasIsNeverReplaced)
{
  // Adding fails when the class itself already has the selector, so BaseValue stays in place and
  // the send below still gives 1, not 99.
  EXPECT_FALSE(class_addMethod(mBase, sel_registerName("value"), ObjCImp(OtherValue), "i@:"));
  id object = class_createInstance(mBase, 0);
  EXPECT_EQ(ObjCSend<int>(object, "value"), 1);
  // A method added later to the class is seen by sends through its subclass at once.
  EXPECT_TRUE(class_addMethod(mBase, sel_registerName("later"), ObjCImp(OtherValue), "i@:"));
  id derived = class_createInstance(mDerived, 0);
  EXPECT_EQ(ObjCSend<int>(derived, "later"), 99);
  objc_release(object);
  objc_release(derived);
}

TEST_F(ObjCRuntimeTest, InstanceVariablesAndClassSwitching)
{
  id object = class_createInstance(mDerived, 0);
  int marker = 0;
  EXPECT_NE(object_setInstanceVariable(object, "mLink", &marker), nullptr);
  EXPECT_NE(object_setInstanceVariable(object, "mExtra", &gDeallocs), nullptr);
  void* value = nullptr;
  object_getInstanceVariable(object, "mLink", &value);
  EXPECT_EQ(value, &marker);
  object_getInstanceVariable(object, "mExtra", &value);
  EXPECT_EQ(value, &gDeallocs);
  // An unknown name gives a null result and also overwrites the out pointer, which held &gDeallocs
  // until here.
  EXPECT_EQ(object_getInstanceVariable(object, "mMissing", &value), nullptr);
  EXPECT_EQ(value, nullptr);
  EXPECT_NE(ivar_getOffset(class_getInstanceVariable(mDerived, "mExtra")),
            ivar_getOffset(class_getInstanceVariable(mDerived, "mLink")));
  EXPECT_FALSE(class_addIvar(mDerived, "mLate", sizeof(void*), 3, "^v")) << "registered classes take no variables";

  // The object was allocated with room for the subclass's variables, so it is large enough for the
  // base. The call returns the class it had before.
  EXPECT_EQ(object_setClass(object, mBase), mDerived);
  EXPECT_EQ(ObjCSend<int>(object, "value"), 1);
  object_getInstanceVariable(object, "mLink", &value);
  EXPECT_EQ(value, &marker) << "the base's variables stay where they were";
  EXPECT_EQ(object_setClass(nullptr, mBase), nullptr);
  objc_release(object);
}

TEST_F(ObjCRuntimeTest, LastReleaseSendsDealloc)
{
  id object = class_createInstance(mDerived, 0);
  objc_retain(object);
  // Creation counts as one reference and the retain as the second, so the object survives the
  // first release.
  EXPECT_EQ(objc_retainCount(object), 2);
  objc_release(object);
  EXPECT_EQ(gDeallocs, 0);
  objc_release(object);
  EXPECT_EQ(gDeallocs, 1);
}

TEST_F(ObjCRuntimeTest, AutoreleasePoolReleasesWhatWasAutoreleasedInIt)
{
  void* outer = objc_autoreleasePoolPush();
  objc_autorelease(class_createInstance(mBase, 0));
  void* inner = objc_autoreleasePoolPush();
  objc_autorelease(class_createInstance(mBase, 0));
  // Popping the inner pool releases only what was autoreleased after its push. The first object
  // waits for the outer pool.
  objc_autoreleasePoolPop(inner);
  EXPECT_EQ(gDeallocs, 1);
  objc_autoreleasePoolPop(outer);
  EXPECT_EQ(gDeallocs, 2);
}

TEST(ObjCRuntimeDeathTest, UnknownSelectorStopsWithItsName)
{
  id object = class_createInstance(objc_getClass("NSObject"), 0);
  // The statement runs in a child process whose error output must contain the selector's name. The
  // parent lives on and still has to release its object.
  EXPECT_DEATH(ObjCSend(object, "noSuchMessage"), "noSuchMessage");
  objc_release(object);
}

} // namespace
