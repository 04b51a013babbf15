/*
 * Creates a frame window in headless AppKit and checks the native window behind it: its class, its
 * style mask and its close button.
 */
#include "Corvel/GUI/OSX/CFrameWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"

namespace CFrameWindowTestUnit {
namespace {

TEST(CFrameWindowTest, IsATitledClosableWindowOfTheWindowClass)
{
  Platform::AppKit::SetHeadless(true);
  Corvel::GUI::CFrameWindow window;
  window.SetSize(Corvel::Core::C2DSize(320, 200));
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  id native = static_cast<id>(window.GetNativeHandle());
  ASSERT_NE(native, nullptr);
  EXPECT_FALSE(class_isSubclassOf(object_getClass(native), NSClass("NSPanel")));
  EXPECT_EQ(ObjCSend<NSWindowStyleMask>(native, "styleMask"), NSTitledWindowMask | NSClosableWindowMask);
  const std::string name = Corvel::GUI::Private::OSXGetClassName(object_getClass(native));
  // A search limited to start position 0 can match only at the very beginning, so the result 0
  // means that the class name starts with this prefix; a suffix may follow.
  EXPECT_EQ(name.rfind(Corvel::GUI::Private::MakeObjCName("CWindow").GetText(), 0), 0u) << name;
  id close = ObjCSend<id, NSWindowButton>(native, "standardWindowButton:", NSWindowCloseButton);
  EXPECT_NE(ObjCSend<BOOL>(close, "isEnabled"), NO);
}

} // namespace
} // namespace CFrameWindowTestUnit
