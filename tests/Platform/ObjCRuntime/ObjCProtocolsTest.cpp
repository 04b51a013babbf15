/*
 * Builds a protocol and three classes at run time to check how adoption is recorded and inherited.
 * The runtime's own query looks at one class's list, while the helper and the conformsToProtocol:
 * message must also find what a superclass adopted. Names are shared across the process, so
 * registration comes before lookup and disposal before a name is used again.
 */
#include "Platform/ObjCRuntime/ObjCProtocols.h"

#include <gtest/gtest.h>

namespace ObjCProtocolsTestUnit {
namespace {

using namespace Platform::ObjC;

// Matches the encoding "c@:" (a char result, then object and selector). It is never called here;
// only its presence is tested.
BOOL Answer(id, SEL)
{
  return YES;
}

TEST(ObjCProtocolsTest, ConformanceIsAdoptedOrInherited)
{
  Protocol* made = objc_allocateProtocol("ProtocolsTestShape");
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(nullptr, objc_allocateProtocol("ProtocolsTestShape")) << "one protocol per name";
  EXPECT_EQ(nullptr, objc_getProtocol("ProtocolsTestShape")) << "found only once registered";
  objc_registerProtocol(made);
  Protocol* shape = objc_getProtocol("ProtocolsTestShape");
  ASSERT_EQ(made, shape);
  EXPECT_STREQ("ProtocolsTestShape", protocol_getName(shape));

  Class base = objc_allocateClassPair(objc_getClass("NSObject"), "ProtocolsTestBase", 0);
  class_addMethod(base, sel_registerName("area"), ObjCImp(Answer), "c@:");
  EXPECT_TRUE(class_addProtocol(base, shape));
  EXPECT_FALSE(class_addProtocol(base, shape));
  objc_registerClassPair(base);
  Class derived = objc_allocateClassPair(base, "ProtocolsTestDerived", 0);
  objc_registerClassPair(derived);
  Class other = objc_allocateClassPair(objc_getClass("NSObject"), "ProtocolsTestOther", 0);
  objc_registerClassPair(other);

  EXPECT_TRUE(class_conformsToProtocol(base, shape));
  EXPECT_FALSE(class_conformsToProtocol(derived, shape)) << "the class's own list only";
  EXPECT_TRUE(ClassConformsToProtocol(derived, shape));
  EXPECT_FALSE(ClassConformsToProtocol(other, shape));
  EXPECT_FALSE(ClassConformsToProtocol(derived, nullptr));

  id object = class_createInstance(derived, 0);
  // The object's class adopted nothing itself, so YES must come from its superclass.
  EXPECT_EQ(YES, ObjCSend<BOOL>(object, "conformsToProtocol:", shape));
  objc_release(object);

  EXPECT_TRUE(ClassInstancesRespondToSelector(derived, sel_registerName("area")));
  EXPECT_FALSE(ClassInstancesRespondToSelector(other, sel_registerName("area")));

  // The subclass goes before the base it refers to.
  objc_disposeClassPair(other);
  objc_disposeClassPair(derived);
  objc_disposeClassPair(base);
  // Reusing the name shows that disposal dropped the old class along with its adopted protocols.
  Class again = objc_allocateClassPair(objc_getClass("NSObject"), "ProtocolsTestBase", 0);
  EXPECT_FALSE(class_conformsToProtocol(again, shape)) << "a new class adopts nothing";
  objc_disposeClassPair(again);
}

} // namespace
} // namespace ObjCProtocolsTestUnit
