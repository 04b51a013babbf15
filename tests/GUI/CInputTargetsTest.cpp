/*
 * Checks the objects that stand between an input event and whoever handles it. A plain mouse or
 * keyboard target absorbs events until it has a delegate and then hands each one on, while the
 * native targets pass events to a window procedure, here a test host that counts them. One table
 * of member pointers drives the mouse handlers in both cases, and SendAllKeys does the same for
 * the keyboard. Recorders note the handler names in call order, so a lost, doubled or swapped call
 * shows up. The translated and dummy events are checked on their own.
 */
#include "Corvel/GUI/CInputTargets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvel/GUI/Private/CEvents.h"
#include "GUI/LightWidgetTestSupport.h"

namespace CInputTargetsTestUnit {
namespace {

using namespace LightWidgetTestSupport;
using namespace Corvel::GUI;

// A pointer to a member of the interface is called virtually, so one table serves the plain, the
// recording and the native targets alike.
typedef void (IMouseTarget::*MouseHandler)(IMouseEvent const&);

struct SMouseHandler
{
  // Has to match the string that CRecordingMouseTarget records for the same handler, since the
  // forwarding test compares the two.
  char const* mName;
  MouseHandler mHandler;
  bool mPassedToPlatform;  // by the native mouse target
};

// The tests call the handlers row by row and the forwarding test compares the recorded names by
// index, so the table order is also the expected call order. A handler left out here is not tested
// at all. The four rows with false must leave the window procedure's count unchanged.
SMouseHandler const kMouseHandlers[] = {
  {"OnLeftButtonDown", &IMouseTarget::OnLeftButtonDown, true},
  {"OnLeftButtonUp", &IMouseTarget::OnLeftButtonUp, true},
  {"OnLeftClick", &IMouseTarget::OnLeftClick, true},
  {"OnLeftDoubleClick", &IMouseTarget::OnLeftDoubleClick, true},
  {"OnRightButtonDown", &IMouseTarget::OnRightButtonDown, true},
  {"OnRightButtonUp", &IMouseTarget::OnRightButtonUp, true},
  {"OnRightClick", &IMouseTarget::OnRightClick, false},
  {"OnRightDoubleClick", &IMouseTarget::OnRightDoubleClick, true},
  {"OnMouseEnter", &IMouseTarget::OnMouseEnter, false},
  {"OnMouseMove", &IMouseTarget::OnMouseMove, false},
  {"OnMouseHover", &IMouseTarget::OnMouseHover, true},
  {"OnMouseLeave", &IMouseTarget::OnMouseLeave, false},
  {"OnMouseDrag", &IMouseTarget::OnMouseDrag, true},
  {"OnMouseWheel", &IMouseTarget::OnMouseWheel, true},
};

// Records which handler received which event.
class CRecordingMouseTarget : public CMouseTarget
{
public:
  void OnLeftButtonDown(IMouseEvent const& e) override { Record("OnLeftButtonDown", e); }
  void OnLeftButtonUp(IMouseEvent const& e) override { Record("OnLeftButtonUp", e); }
  void OnLeftClick(IMouseEvent const& e) override { Record("OnLeftClick", e); }
  void OnLeftDoubleClick(IMouseEvent const& e) override { Record("OnLeftDoubleClick", e); }
  void OnRightButtonDown(IMouseEvent const& e) override { Record("OnRightButtonDown", e); }
  void OnRightButtonUp(IMouseEvent const& e) override { Record("OnRightButtonUp", e); }
  void OnRightClick(IMouseEvent const& e) override { Record("OnRightClick", e); }
  void OnRightDoubleClick(IMouseEvent const& e) override { Record("OnRightDoubleClick", e); }
  void OnMouseEnter(IMouseEvent const& e) override { Record("OnMouseEnter", e); }
  void OnMouseMove(IMouseEvent const& e) override { Record("OnMouseMove", e); }
  void OnMouseHover(IMouseEvent const& e) override { Record("OnMouseHover", e); }
  void OnMouseLeave(IMouseEvent const& e) override { Record("OnMouseLeave", e); }
  void OnMouseDrag(IMouseEvent const& e) override { Record("OnMouseDrag", e); }
  void OnMouseWheel(IMouseEvent const& e) override { Record("OnMouseWheel", e); }

  std::vector<std::string> mNames;
  // Addresses and not copies: they are compared with the address of the event sent, and mean
  // something only while the sender keeps that event alive.
  std::vector<IMouseEvent const*> mEvents;

private:
  void Record(char const* name, IMouseEvent const& event)
  {
    mNames.push_back(name);
    mEvents.push_back(&event);
  }
};

class CKeyEventDouble : public IKeyEvent
{
public:
  INativeEvent* GetNativeEvent() const override { return mNative; }
  int GetKeyCode() const override { return 1; }
  int GetCharacter() const override { return 13; }
  bool IsModifierKeyDown(int) const override { return false; }
  bool IsKeyEvent() const override { return true; }
  // Null unless a test sets it; the native target test does so, because there the platform event
  // has to be passed on.
  INativeEvent* mNative = nullptr;
};

class CRecordingKeyboardTarget : public CKeyboardTarget
{
public:
  void OnKeyDown(IKeyEvent const&) override { mNames.push_back("OnKeyDown"); }
  void OnKeyUp(IKeyEvent const&) override { mNames.push_back("OnKeyUp"); }
  void OnKeyEvent(IKeyEvent const&) override { mNames.push_back("OnKeyEvent"); }
  // Answers true because a keyboard target without a delegate answers false: a true at the caller
  // can only have come from here.
  bool WantsKey(IKeyEvent const&) override
  {
    mNames.push_back("WantsKey");
    return true;
  }
  void OnFocusGained(IEvent const&) override { mNames.push_back("OnFocusGained"); }
  void OnFocusLost(IEvent const&) override { mNames.push_back("OnFocusLost"); }
  std::vector<std::string> mNames;
};

// Calls the six keyboard handlers in a fixed order, which the expected name list below repeats.
// The answer of WantsKey is stored only if the caller passes somewhere to put it.
void SendAllKeys(IKeyboardTarget& target, IKeyEvent const& key, IEvent const& focus, bool* wants = nullptr)
{
  target.OnKeyDown(key);
  target.OnKeyUp(key);
  target.OnKeyEvent(key);
  bool const answer = target.WantsKey(key);
  if (wants != nullptr)
    *wants = answer;
  target.OnFocusGained(focus);
  target.OnFocusLost(focus);
}

TEST(CMouseTarget, WithoutDelegateSwallowsEverythingAndWithOnePassesEachEventUnchanged)
{
  CFixedMouseEvent event(C2DPoint(1, 2), true, false, false);
  CMouseTarget lonely;
  for (SMouseHandler const& handler : kMouseHandlers)
    (lonely.*handler.mHandler)(event);  // nothing to see, nothing may break

  CRecordingMouseTarget recorder;
  CMouseTarget forwarding(&recorder);
  for (SMouseHandler const& handler : kMouseHandlers)
    (static_cast<IMouseTarget&>(forwarding).*handler.mHandler)(event);
  // Stops the test on a mismatch, because the loop below runs to the recorder's size while
  // indexing the table; with more names than rows it would read past the table's end.
  ASSERT_EQ(sizeof kMouseHandlers / sizeof kMouseHandlers[0], recorder.mNames.size());
  for (size_t i = 0; i < recorder.mNames.size(); ++i)
  {
    EXPECT_EQ(kMouseHandlers[i].mName, recorder.mNames[i]);
    // The same address shows that the delegate got the very event that was sent and not a copy of
    // it.
    EXPECT_EQ(&event, recorder.mEvents[i]) << kMouseHandlers[i].mName;
  }
  // Taking the delegate away turns the target back into one that absorbs events, so the recorder
  // keeps its 14 names after another click.
  forwarding.SetDelegate(nullptr);
  forwarding.OnLeftClick(event);
  EXPECT_EQ(sizeof kMouseHandlers / sizeof kMouseHandlers[0], recorder.mNames.size());
}

TEST(CKeyboardTarget, WithoutDelegateSwallowsEverythingAndDoesNotWantKeys)
{
  CKeyEventDouble key;
  Private::CDummyEvent focus;
  CKeyboardTarget lonely;
  // Starts as true so that the false expected below has to come from the target's answer.
  bool wants = true;
  SendAllKeys(lonely, key, focus, &wants);
  EXPECT_FALSE(wants);

  CRecordingKeyboardTarget recorder;
  CKeyboardTarget forwarding(&recorder);
  SendAllKeys(forwarding, key, focus, &wants);
  EXPECT_TRUE(wants);
  std::vector<std::string> const expected = {"OnKeyDown", "OnKeyUp", "OnKeyEvent", "WantsKey", "OnFocusGained",
                                             "OnFocusLost"};
  EXPECT_EQ(expected, recorder.mNames);
}

TEST(CTranslatedMouseEvent, MovesThePositionByTheOffsetAndKeepsEverythingElse)
{
  Private::CDummyEvent native;
  CFixedMouseEvent wrapped(C2DPoint(10, 20), false, true, true);
  wrapped.mNative = &native;
  Private::CTranslatedMouseEvent translated(wrapped);
  EXPECT_EQ(10, translated.GetPosition().mX);  // offset (0, 0) at construction
  translated.SetOffset(C2DVector(-3, -4));

  // The offset is added to the wrapped position: 10 - 3 = 7 and 20 - 4 = 16.
  EXPECT_EQ(7, translated.GetPosition().mX);
  EXPECT_EQ(16, translated.GetPosition().mY);
  EXPECT_EQ(&native, translated.GetNativeEvent());
  EXPECT_FALSE(translated.IsButtonDown(IMouseEvent::kLeftButton));
  EXPECT_TRUE(translated.IsButtonDown(IMouseEvent::kRightButton));
  EXPECT_FALSE(translated.IsButtonDown(3));
  EXPECT_TRUE(translated.IsAnyButtonDown());
  EXPECT_TRUE(translated.IsModifierKeyDown(IMouseEvent::kShiftKey));
  EXPECT_FALSE(translated.IsModifierKeyDown(IMouseEvent::kAltKey));

  // The change is made in the wrapped event after construction and still shows through, so the
  // translated event reads it on each call and must not outlive it.
  wrapped.mRight = false;
  EXPECT_FALSE(translated.IsAnyButtonDown());
}

TEST(CDummyEvent, IsItsOwnNativeEventWithNothingBehindIt)
{
  Private::CDummyEvent dummy;
  INativeEvent* native = dummy.GetNativeEvent();
  // Fatal on failure, because the pointer is dereferenced right below.
  ASSERT_EQ(static_cast<INativeEvent*>(&dummy), native);
  native->CallDefault(nullptr);
  EXPECT_EQ(nullptr, native->GetObject());
  EXPECT_EQ(nullptr, native->GetSelector());
  EXPECT_EQ(nullptr, native->GetNSEvent());
  EXPECT_EQ(nullptr, native->GetArgument());
  Private::CEvent plain(native);
  EXPECT_EQ(native, plain.GetNativeEvent());
}

TEST(CNativeTargets, PassThePlatformEventToTheWindowProcedureWhereThePlatformHandlesIt)
{
  CTestHost windowProc;
  Private::CDummyEvent native;
  CFixedMouseEvent event(C2DPoint(0, 0), false, false, false);
  event.mNative = &native;
  CNativeMouseTarget mouse(windowProc);
  for (SMouseHandler const& handler : kMouseHandlers)
  {
    int const before = windowProc.mNativeDefaults;
    (static_cast<IMouseTarget&>(mouse).*handler.mHandler)(event);
    // The count is taken anew for each handler, so a wrong row is reported under its own name and
    // does not upset the rows after it.
    EXPECT_EQ(handler.mPassedToPlatform ? before + 1 : before, windowProc.mNativeDefaults) << handler.mName;
  }

  CNativeKeyboardTarget keyboard(windowProc);
  CKeyEventDouble key;
  key.mNative = &native;
  int const before = windowProc.mNativeDefaults;
  bool wants = true;
  // The dummy event serves twice: as the platform event behind the key and as the focus event
  // itself.
  SendAllKeys(keyboard, key, native, &wants);
  EXPECT_FALSE(wants);
  EXPECT_EQ(before + 5, windowProc.mNativeDefaults);  // every handler but WantsKey
}

} // namespace
} // namespace CInputTargetsTestUnit
