/*
 * Drives buttons, a pop-up, text fields and tool tips in a headless window through Objective-C
 * messages and posted events, then checks the state they report. Classes registered at run time
 * serve as action target, field subclass and tool-tip owner. The first two log into the fixture's
 * recorder through a raw pointer kept in an instance variable, which has to be set before any
 * message reaches them. The menu is modal, so its answer is queued as a script before the click
 * that opens it.
 */
#include "Platform/AppKit/Controls.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>


namespace ControlsTestUnit {
namespace {

using namespace Platform::AppKit;

// Records the actions and text notifications it receives.
struct SRecorder
{
  // Entries stay in order of arrival, so comparing the whole vector checks order and count
  // together.
  std::vector<std::string> mLog;
};

Class RecorderClass()
{
  // The static runs the registration once per process; allocating a second class pair under the
  // same name would give nil.
  static Class cls = [] {
    Class made = objc_allocateClassPair(NSClass("NSObject"), "ControlsTestRecorder", 0);
    // Instance variables can be added only between allocating and registering the class. The 3 is
    // the base-2 logarithm of the alignment, 8 bytes, and "^v" encodes a void pointer.
    class_addIvar(made, "_log", sizeof(void*), 3, "^v");
    // The plus turns the lambda into a plain function pointer, which works only without captures;
    // that is why the recorder is reached through self.
    class_addMethod(made, sel_registerName("act:"), ObjCImp(+[](id self, SEL, id) {
                      void* recorder = nullptr;
                      object_getInstanceVariable(self, "_log", &recorder);
                      static_cast<SRecorder*>(recorder)->mLog.push_back("act");
                    }),
                    "v@:@");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

// A text field subclass that logs its notification messages before the field's own.
Class LoggingFieldClass()
{
  static Class cls = [] {
    Class made = objc_allocateClassPair(NSClass("NSTextField"), "ControlsTestField", 0);
    class_addIvar(made, "_log", sizeof(void*), 3, "^v");
    // One implementation serves all three selectors and logs whichever it was called with. It does
    // not call the superclass's method.
    for (char const* name : {"textDidBeginEditing:", "textDidChange:", "textDidEndEditing:"})
      class_addMethod(made, sel_registerName(name), ObjCImp(+[](id self, SEL selector, id) {
                        void* recorder = nullptr;
                        object_getInstanceVariable(self, "_log", &recorder);
                        static_cast<SRecorder*>(recorder)->mLog.push_back(sel_getName(selector));
                      }),
                      "v@:@");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

class ControlsTest : public ::testing::Test
{
protected:
  ControlsTest()
  {
    SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 200, 100), NSTitledWindowMask);
    mContent = ObjCSend<id>(mWindow, "contentView");
    mTarget = class_createInstance(RecorderClass(), 0);
    // The target keeps a bare pointer to a member of the fixture. That holds because the
    // destructor body releases the target before the members are destroyed.
    object_setInstanceVariable(mTarget, "_log", &mRecorder);
  }
  ~ControlsTest() override
  {
    // The window goes first, while the target given to its controls is still alive.
    objc_release(mWindow);
    objc_release(mTarget);
  }

  id AddView(Class cls, NSRect frame)
  {
    id view = NSViewNew(cls, frame);
    ObjCSend<void, id>(mContent, "addSubview:", view);
    // The content view keeps the view alive from here on, so callers get a borrowed pointer and
    // must not release it.
    objc_release(view);
    return view;
  }

  id mWindow;
  id mContent;
  id mTarget;
  SRecorder mRecorder;
};

struct SButtonCase
{
  char const* mName;
  NSInteger mType;
  std::vector<NSControlStateValue> mStates;  // after each of two clicks
};

TEST_F(ControlsTest, ButtonTypesToggleAsTheyShould)
{
  const SButtonCase cases[] = {{"momentary", 0, {NSOffState, NSOffState}},
                               {"push on/push off", 1, {NSOnState, NSOffState}},
                               {"switch", 3, {NSOnState, NSOffState}}};
  for (SButtonCase const& row : cases)
  {
    id button = AddView(NSClass("NSButton"), NSMakeRect(0, 0, 80, 25));
    ObjCSend<void, NSInteger>(button, "setButtonType:", row.mType);
    ObjCSend<void, SEL>(button, "setAction:", sel_registerName("act:"));
    ObjCSend<void, id>(button, "setTarget:", mTarget);
    // The recorder lasts for the whole test; without this the second row would count four actions
    // instead of two.
    mRecorder.mLog.clear();
    for (NSControlStateValue expected : row.mStates)
    {
      ObjCSend<void, id>(button, "performClick:", nullptr);
      EXPECT_EQ(ObjCSend<NSControlStateValue>(button, "state"), expected) << row.mName;
    }
    EXPECT_EQ(mRecorder.mLog.size(), 2u) << row.mName;
    ObjCSend<void, BOOL>(button, "setEnabled:", NO);
    ObjCSend<void, id>(button, "performClick:", nullptr);
    EXPECT_EQ(mRecorder.mLog.size(), 2u) << row.mName << ": a disabled button ignores clicks";
    ObjCSend(button, "removeFromSuperview");
  }
}

TEST_F(ControlsTest, ReturnClicksTheDefaultButtonCellOnly)
{
  id button = AddView(NSClass("NSButton"), NSMakeRect(0, 0, 80, 25));
  ObjCSend<void, SEL>(button, "setAction:", sel_registerName("act:"));
  ObjCSend<void, id>(button, "setTarget:", mTarget);
  // Without a default cell Return must log nothing, which shows that the later "act" comes from
  // setting the cell.
  PostKeyEvent(mWindow, NSKeyDown, "\r", 36, 0);
  EXPECT_TRUE(mRecorder.mLog.empty());
  ObjCSend<void, id>(mWindow, "setDefaultButtonCell:", ObjCSend<id>(button, "cell"));
  PostKeyEvent(mWindow, NSKeyDown, "a", 0, 0);
  PostKeyEvent(mWindow, NSKeyDown, "\r", 36, 0);
  EXPECT_EQ(mRecorder.mLog, (std::vector<std::string>{"act"}));
  ObjCSend(button, "removeFromSuperview");
  EXPECT_EQ(ObjCSend<id>(mWindow, "defaultButtonCell"), nullptr);  // the button went away
}

TEST_F(ControlsTest, TextFieldEditsSendTheNotifications)
{
  id field = AddView(LoggingFieldClass(), NSMakeRect(0, 0, 100, 22));
  // Set before the field can receive a key, because its notification methods use the pointer
  // unchecked.
  object_setInstanceVariable(field, "_log", &mRecorder);
  ObjCSend<BOOL, id>(mWindow, "makeFirstResponder:", field);
  PostKeyEvent(mWindow, NSKeyDown, "h", 0, 0);
  PostKeyEvent(mWindow, NSKeyDown, "i", 0, 0);
  PostKeyEvent(mWindow, NSKeyDown, "\x7f", 51, 0);
  PostKeyEvent(mWindow, NSKeyDown, "\t", 48, 0);
  // Three keys change the text, "h", "hi" and back to "h", so three changes are logged between a
  // single begin and the end that Tab causes.
  EXPECT_EQ(mRecorder.mLog, (std::vector<std::string>{"textDidBeginEditing:", "textDidChange:", "textDidChange:",
                                                      "textDidChange:", "textDidEndEditing:"}));
  STextFieldInfo info;
  ASSERT_TRUE(GetTextFieldInfo(field, info));
  EXPECT_EQ(info.mText, "h");
  EXPECT_FALSE(info.mEditing);
}

TEST_F(ControlsTest, PopUpButtonTracksItsMenu)
{
  id popUp = AddView(NSClass("NSPopUpButton"), NSMakeRect(0, 0, 120, 25));
  id menu = ObjCSend<id>(popUp, "menu");
  for (char const* title : {"One", "Two"})
  {
    id item = NSMenuItemNew(title, sel_registerName("act:"), "");
    ObjCSend<void, id>(item, "setTarget:", mTarget);
    ObjCSend<void, id>(menu, "addItem:", item);
    objc_release(item);
  }
  EXPECT_EQ(ObjCSend<NSInteger>(popUp, "numberOfItems"), 2);
  // Queued before performClick:, because the choice must already be made when that call returns
  // and the log is checked. The path {1} picks the second item, "Two".
  PushModalScript([](id window, void*) { ChooseMenuItem(window, {1}); }, nullptr);
  ObjCSend<void, id>(popUp, "performClick:", nullptr);
  EXPECT_EQ(mRecorder.mLog, (std::vector<std::string>{"act"}));
  EXPECT_EQ(ObjCSend<NSInteger>(popUp, "indexOfSelectedItem"), 1);
  void* pool = objc_autoreleasePoolPush();
  // A pop-up's object value is the index of its selected item, so 0 moves the selection from "Two"
  // back to "One".
  ObjCSend<void, id>(popUp, "setObjectValue:", NSNumberWithInt(0));
  objc_autoreleasePoolPop(pool);
  ObjCSend(popUp, "synchronizeTitleAndSelectedItem");
  EXPECT_EQ(GetPopUpButtonTitle(popUp), "One");
}

// Answers the user data as text (a C string), nil for none.
Class ToolTipOwnerClass()
{
  static Class cls = [] {
    Class made = objc_allocateClassPair(NSClass("NSObject"), "ControlsTestToolTipOwner", 0);
    // The encoding must match the lambda: object result, self, selector, view, 64-bit tag, a point
    // of two doubles and the user data pointer.
    class_addMethod(made, sel_registerName("view:stringForToolTip:point:userData:"),
                    ObjCImp(+[](id, SEL, id, NSInteger, NSPoint, void* data) -> id {
                      return data != nullptr ? objc_autorelease(NSStringNew(static_cast<char const*>(data))) : nullptr;
                    }),
                    "@@:@q{CGPoint=dd}^v");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

TEST_F(ControlsTest, ToolTipRectanglesAnswerThroughTheirOwner)
{
  void* pool = objc_autoreleasePoolPush();
  id view = AddView(NSClass("NSView"), NSMakeRect(0, 0, 100, 50));
  id owner = class_createInstance(ToolTipOwnerClass(), 0);
  // Only this address is handed over as user data, so the text has static storage and outlives the
  // rectangle.
  static char const kText[] = "Gain";
  const NSInteger first = ObjCSend<NSInteger, NSRect, id, void*>(view, "addToolTipRect:owner:userData:",
                                                                 NSMakeRect(0, 0, 10, 10), owner, (void*)kText);
  const NSInteger second = ObjCSend<NSInteger, NSRect, id, void*>(view, "addToolTipRect:owner:userData:",
                                                                  NSMakeRect(20, 0, 10, 10), owner, nullptr);
  EXPECT_EQ(GetToolTipCount(view), 2);
  std::string text;
  bool isNil = false;
  // The rectangles cover x from 0 to 10 and from 20 to 30: 5 hits the first, 25 the second and 15
  // the gap. A hit whose owner answers nil still returns true and is told apart by isNil.
  ASSERT_TRUE(GetToolTipAt(view, NSPoint{5, 5}, text, &isNil));
  EXPECT_EQ(text, "Gain");
  ASSERT_TRUE(GetToolTipAt(view, NSPoint{25, 5}, text, &isNil));
  EXPECT_TRUE(isNil);
  EXPECT_FALSE(GetToolTipAt(view, NSPoint{15, 5}, text));
  ObjCSend<void, NSInteger>(view, "removeToolTip:", first);
  ObjCSend<void, NSInteger>(view, "removeToolTip:", second);
  EXPECT_EQ(GetToolTipCount(view), 0);
  objc_release(owner);
  objc_autoreleasePoolPop(pool);
}

// Hovering over a rectangle shows the owner's text after the delay; leaving it or a press hides it.
TEST_F(ControlsTest, HoveringARectangleShowsItsTextAfterTheDelay)
{
  void* pool = objc_autoreleasePoolPush();
  SetToolTipDelay(0.05);
  id view = AddView(NSClass("NSView"), NSMakeRect(0, 0, 100, 50));
  id owner = class_createInstance(ToolTipOwnerClass(), 0);
  static char const kText[] = "Gain";
  ObjCSend<NSInteger, NSRect, id, void*>(view, "addToolTipRect:owner:userData:", NSMakeRect(0, 0, 40, 40), owner,
                                         (void*)kText);
  // Turns the run loop in slices of 10 ms, at most 100 of them or about a second, so that the
  // delay can run out. Giving up returns an empty string, which fails the comparison.
  auto waitForTip = [] {
    for (int i = 0; i < 100 && GetShownToolTip().empty(); ++i)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    return GetShownToolTip();
  };
  PostMouseEvent(mWindow, NSMouseMoved, NSPoint{10, 10}, 0, 0);
  EXPECT_EQ(GetShownToolTip(), "") << "not before the delay";
  EXPECT_EQ(waitForTip(), "Gain");
  // x = 80 is outside the 40-wide rectangle but still inside the 100-wide view.
  PostMouseEvent(mWindow, NSMouseMoved, NSPoint{80, 10}, 0, 0);
  EXPECT_EQ(GetShownToolTip(), "") << "the pointer left the rectangle";
  PostMouseEvent(mWindow, NSMouseMoved, NSPoint{20, 20}, 0, 0);
  EXPECT_EQ(waitForTip(), "Gain");
  PostMouseEvent(mWindow, NSLeftMouseDown, NSPoint{20, 20}, 1, 0);
  EXPECT_EQ(GetShownToolTip(), "") << "a press hides it";
  PostMouseEvent(mWindow, NSLeftMouseUp, NSPoint{20, 20}, 1, 0);
  ObjCSend(view, "removeFromSuperview");
  objc_release(owner);
  // The delay is not tied to a window or view, so the short one must not carry over into later
  // tests.
  SetToolTipDelay(0.5);
  objc_autoreleasePoolPop(pool);
}

// Keys as the window system gives them: the platform's function-key characters carry the function flag.
void Key(id window, char const* characters, NSEventModifierFlags flags = 0)
{
  // Every key is sent with key code 0, so the controls have to tell keys apart by their characters
  // and flags.
  PostKeyEvent(window, NSKeyDown, characters, 0, flags);
  PostKeyEvent(window, NSKeyUp, characters, 0, flags);
}
// These are AppKit's function-key characters from the private use area in UTF-8; EF 9C 82 is
// U+F702, the left arrow. All five share their first two bytes, which the caret test relies on.
char const* const kLeft = "\xEF\x9C\x82";
char const* const kRight = "\xEF\x9C\x83";
char const* const kHome = "\xEF\x9C\xA9";
char const* const kEnd = "\xEF\x9C\xAB";
char const* const kForwardDelete = "\xEF\x9C\xA8";

TEST_F(ControlsTest, TextFieldsMoveTheCaretAndDeleteWholeCharacters)
{
  id field = AddView(NSClass("NSTextField"), NSMakeRect(0, 0, 100, 22));
  ObjCSend<BOOL, id>(mWindow, "makeFirstResponder:", field);
  // In the first row the typing gives three characters, two Lefts put the caret after "a", and
  // BackSpace removes just that. In the last row the second Left and the third Right have nowhere
  // to go, so "r" lands after "q".
  const struct
  {
    std::vector<char const*> mKeys;
    // Where a "b" follows an escape the literal is split, since the hex escape would otherwise
    // take it in as another digit.
    char const* mText;
  } cases[] = {
      {{"a", "\xC3\xA4", "b", kLeft, kLeft, "\x7f"}, "\xC3\xA4" "b"},  // the caret moves; BackSpace takes "a"
      {{"x", "y", kLeft, "\xD0\x96"}, "x\xD0\x96y"},                 // typed at the caret
      {{"a", "\xE4\xB8\xAD", "\x7f"}, "a"},                         // BackSpace takes the whole character
      {{"a", "b", "c", kHome, kForwardDelete, kEnd, "d"}, "bcd"},
      {{"e", "\xCC\x81", "f", kLeft, "\x7f"}, "f"},                   // e + combining acute is one character
      {{"q", kLeft, kLeft, kRight, kRight, kRight, "r"}, "qr"},       // no private-use characters inserted
  };
  for (auto const& c : cases)
  {
    id empty = NSStringNew("");
    ObjCSend<void, id>(field, "setStringValue:", empty);
    objc_release(empty);
    // Keys that start with the two shared bytes get the function flag. A shorter key such as "a"
    // simply compares unequal, because compare() clamps the length.
    for (char const* key : c.mKeys)
      Key(mWindow, key, std::string(key).compare(0, 2, "\xEF\x9C") == 0 ? NSFunctionKeyMask : NSEventModifierFlags{0});
    STextFieldInfo info;
    ASSERT_TRUE(GetTextFieldInfo(field, info));
    EXPECT_EQ(info.mText, c.mText);
  }
}

TEST_F(ControlsTest, ADisabledTextFieldTakesNoTextAndNoFocus)
{
  id field = AddView(NSClass("NSTextField"), NSMakeRect(0, 0, 100, 22));
  ObjCSend<BOOL, id>(mWindow, "makeFirstResponder:", field);
  Key(mWindow, "a");
  // The field is disabled in the middle of an edit: "a" must survive, the edit must end, and
  // neither typing nor a paste may get in afterwards.
  ObjCSend<void, BOOL>(field, "setEnabled:", NO);
  EXPECT_EQ(ObjCSend<BOOL>(field, "isEnabled"), NO);
  Key(mWindow, "b");
  Key(mWindow, "v", NSControlKeyMask);
  STextFieldInfo info;
  ASSERT_TRUE(GetTextFieldInfo(field, info));
  EXPECT_EQ(info.mText, "a");
  EXPECT_FALSE(info.mEditing);
  EXPECT_EQ(ObjCSend<BOOL>(field, "acceptsFirstResponder"), NO);
}

// Return reaches the default button even from a text field; Tab and Shift-Tab walk the fields top to
// bottom; Control-A, C, V and X edit the focused field; Escape goes up to the window.
TEST_F(ControlsTest, DialogKeysReachTheDefaultButtonTheKeyViewLoopAndTheFieldsCommands)
{
  void* pool = objc_autoreleasePoolPush();
  // Window coordinates grow upwards, so the field at y = 70 lies above the one at y = 40 and comes
  // first for Tab.
  id top = AddView(NSClass("NSTextField"), NSMakeRect(10, 70, 100, 22));
  id bottom = AddView(NSClass("NSTextField"), NSMakeRect(10, 40, 100, 22));
  id button = AddView(NSClass("NSButton"), NSMakeRect(10, 5, 80, 25));
  ObjCSend<void, SEL>(button, "setAction:", sel_registerName("act:"));
  ObjCSend<void, id>(button, "setTarget:", mTarget);
  ObjCSend<void, id>(mWindow, "setDefaultButtonCell:", ObjCSend<id>(button, "cell"));
  ObjCSend<BOOL, id>(mWindow, "makeFirstResponder:", top);
  Key(mWindow, "a");
  Key(mWindow, "b");
  Key(mWindow, "\t");
  EXPECT_EQ(ObjCSend<id>(mWindow, "firstResponder"), bottom);
  Key(mWindow, "z");
  Key(mWindow, "\x19");  // Shift-Tab
  EXPECT_EQ(ObjCSend<id>(mWindow, "firstResponder"), top);
  Key(mWindow, "c", NSControlKeyMask);  // all of "ab" is selected after Tab
  Key(mWindow, "\t");
  Key(mWindow, "v", NSControlKeyMask);  // replaces the selected "z"
  // Nothing is selected after the first paste, so this one goes in at the caret and "ab" becomes
  // "abab".
  Key(mWindow, "v", NSCommandKeyMask);
  // Select all, cut and paste bring the same "abab" back; if the selection or the cut failed, the
  // text would come out different.
  Key(mWindow, "a", NSControlKeyMask);
  Key(mWindow, "x", NSControlKeyMask);
  Key(mWindow, "v", NSControlKeyMask);
  STextFieldInfo info;
  ASSERT_TRUE(GetTextFieldInfo(bottom, info));
  EXPECT_EQ(info.mText, "abab");
  EXPECT_TRUE(mRecorder.mLog.empty());
  Key(mWindow, "\r");
  EXPECT_EQ(mRecorder.mLog, (std::vector<std::string>{"act"}));
  ASSERT_TRUE(GetTextFieldInfo(bottom, info));
  EXPECT_FALSE(info.mEditing) << "the edit ended before the button acted";
  objc_autoreleasePoolPop(pool);
}

} // namespace
} // namespace ControlsTestUnit
