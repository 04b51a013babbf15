/*
 * Checks how Objective-C classes are built at run time and how the small helper objects made from
 * such classes behave. A builder function installs methods or a variable on a new class, and the
 * tests then send messages to instances to see which implementation answers. The created classes
 * stay in a shared registry, so each test uses class names of its own.
 */
#include "Corvel/GUI/OSX/ObjCClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ObjCClassesTestUnit {
namespace {

using namespace Corvel::GUI::Private;

// Counts runs of BuildBase, including those made through BuildDerived. Its address also serves as
// a unique pointer value in the link test, where it is compared but not read.
int gBuilds = 0;

BOOL AnswerYes(id, SEL)
{
  return YES;
}
BOOL AnswerNo(id, SEL)
{
  return NO;
}

void BuildBase(Class cls)
{
  ++gBuilds;
  OSXAddMethodReturningBool(cls, "isOpaque", AnswerYes);
}

// A derived builder runs the base builder first, then adds its own methods.
void BuildDerived(Class cls)
{
  BuildBase(cls);
  // The selector is already on the class from BuildBase, so this add leaves AnswerYes in place,
  // and the test expects isOpaque to differ from NO.
  OSXAddMethodReturningBool(cls, "isOpaque", AnswerNo);
  OSXAddMethodReturningBool(cls, "acceptsFirstResponder", AnswerYes);
}

TEST(ObjCClassesTest, SuffixCarriesTheImageAddress)
{
  std::string suffix = GetObjCNameSuffix();
  // More than three characters means at least one digit follows the _0x prefix.
  ASSERT_GT(suffix.size(), 3u);
  EXPECT_EQ(suffix.substr(0, 3), "_0x");
  EXPECT_EQ(std::string(MakeObjCName("CWidget").GetText()), "CWidget" + suffix);
}

TEST(ObjCClassesTest, AskedTwiceGivesOneClassAndInstallsNothingAgain)
{
  gBuilds = 0;
  // The registry outlives a single test, so the check is on growth by one and not on a total.
  const std::size_t before = Corvel::GUI::GetObjCClassRegistry().GetCount();
  Class first = OSXGetOrCreateClass("TestWidget", "NSView", true, BuildBase);
  Class second = OSXGetOrCreateClass("TestWidget", "NSView", true, BuildBase);
  EXPECT_EQ(first, second);
  EXPECT_EQ(gBuilds, 1);
  EXPECT_EQ(Corvel::GUI::GetObjCClassRegistry().GetCount(), before + 1);
  // The full name is the asked name, the image suffix, an underscore and the superclass, as in
  // TestWidget_0x..._NSView.
  EXPECT_EQ(std::string(OSXGetClassName(first)), std::string("TestWidget") + GetObjCNameSuffix() + "_NSView");
  EXPECT_EQ(OSXGetClass(OSXGetClassName(first)), first);
  EXPECT_EQ(OSXGetClass(nullptr), nullptr);
  EXPECT_EQ(OSXAllocateClass(nullptr, "NSView"), nullptr);
}

TEST(ObjCClassesTest, SelectorAddedByTheBaseBuilderKeepsTheBaseMethod)
{
  Class cls = OSXGetOrCreateClass("TestDerivedWidget", "NSView", true, BuildDerived);
  id view = NSViewNew(cls, NSMakeRect(0, 0, 10, 10));
  EXPECT_NE(ObjCSend<BOOL>(view, "isOpaque"), NO);
  EXPECT_NE(ObjCSend<BOOL>(view, "acceptsFirstResponder"), NO);
  objc_release(view);
}

TEST(ObjCClassesTest, LinksFromViewsAndWindows)
{
  // The variable is added in the builder because the runtime accepts new instance variables only
  // before a class is registered.
  Class cls = OSXGetOrCreateClass("TestLinkedWidget", "NSView", true, [](Class c) {
    OSXAddPointerVariable(c, GetWidgetMemberName(), "^{CWidgetBase=}");
  });
  id linked = NSViewNew(cls, NSMakeRect(0, 0, 1, 1));
  id plain = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 1, 1));
  auto* marker = reinterpret_cast<Corvel::GUI::CWidgetRoot*>(&gBuilds);
  OSXSetWidgetLink(linked, marker);
  // A plain NSView has no variable to hold the link, so this call must leave no trace, and the
  // next one must accept a null view.
  OSXSetWidgetLink(plain, marker);
  OSXSetWidgetLink(nullptr, marker);
  EXPECT_EQ(OSXGetWidgetFromView(linked), marker);
  EXPECT_EQ(OSXGetWidgetFromView(plain), nullptr) << "a plain AppKit view carries no link";
  EXPECT_EQ(OSXGetWidgetFromView(nullptr), nullptr);
  auto* adapter = reinterpret_cast<Corvel::GUI::IWidget*>(&gBuilds);
  // Adapted widgets are found by view without needing the link variable, so a plain view works
  // here.
  OSXAddAdaptedWidget(plain, adapter);
  EXPECT_EQ(OSXFindAdaptedWidget(plain), adapter);
  OSXRemoveAdaptedWidget(plain);
  EXPECT_EQ(OSXFindAdaptedWidget(plain), nullptr);
  objc_release(linked);
  objc_release(plain);
}

TEST(ObjCClassesTest, UtilityClasses)
{
  struct SCount : Corvel::Core::ICommand
  {
    void Execute() override { ++mRuns; }
    int mRuns = 0;
  } command;
  id target = OSXCreateActionTarget(&command);
  ObjCSend<void, id>(target, GetActionSelector(), nullptr);
  EXPECT_EQ(command.mRuns, 1);
  id empty = OSXCreateActionTarget(nullptr);
  // Messaging a target without a command must leave the count of the first one at 1.
  ObjCSend<void, id>(empty, GetActionSelector(), nullptr);  // nothing to run
  EXPECT_EQ(command.mRuns, 1);
  objc_release(target);
  objc_release(empty);

  Class flipped = OSXGetFlippedClass(NSClass("NSView"));
  EXPECT_EQ(flipped, OSXGetFlippedClass(NSClass("NSView")));
  id view = NSViewNew(flipped, NSMakeRect(0, 0, 5, 5));
  EXPECT_NE(ObjCSend<BOOL>(view, "isFlipped"), NO);
  objc_release(view);

  // The menu item target runs its command with the index of the sender in its menu, once it has both.
  struct SIndex : Corvel::Core::TIArgCommand<int>
  {
    void Execute(int index) override { mIndexes.push_back(index); }
    std::vector<int> mIndexes;
  } chosen;
  {
    CAutoreleasePool pool;
    id menu = NSMenuNew();
    id other = NSMenuNew();
    id title = OSXNewString("x");
    id key = OSXNewString("");
    ObjCSend<id, id, SEL, id>(menu, "addItemWithTitle:action:keyEquivalent:", title, GetMenuItemSelector(), key);
    // The separator takes index 1, which puts the second titled item at index 2.
    ObjCSend<void, id>(menu, "addItem:", NSMenuItemSeparator());
    id second = ObjCSend<id, id, SEL, id>(menu, "addItemWithTitle:action:keyEquivalent:", title, GetMenuItemSelector(), key);
    id menuTarget = OSXCreateMenuItemTarget(&chosen, menu);
    EXPECT_STREQ(OSXGetClassName(object_getClass(menuTarget)), MakeObjCName("CPopupMenu_CMenuItemTarget").GetText());
    ObjCSend<void, id>(menuTarget, GetMenuItemSelector(), second);
    OSXSetMenuItemTargetMenu(menuTarget, other);
    ObjCSend<void, id>(menuTarget, GetMenuItemSelector(), second);  // not an item of that menu: -1
    OSXSetMenuItemTargetMenu(menuTarget, nullptr);
    ObjCSend<void, id>(menuTarget, GetMenuItemSelector(), second);  // no menu: nothing
    // Three messages give two runs, since the one sent without a menu records nothing.
    EXPECT_EQ(chosen.mIndexes, (std::vector<int>{2, -1}));
    objc_release(menuTarget);
    objc_release(title);
    objc_release(key);
    objc_release(other);
    objc_release(menu);
  }

  // A null text gives an empty string object, not a null one.
  id text = OSXNewString(nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(NSStringUTF8(text), "");
  objc_release(text);
}

} // namespace
} // namespace ObjCClassesTestUnit
