/*
 * Lets a test stand on both ends of a widget: it supplies the targets and the drawer, sends input
 * to a native view, and then reads public lists and counters to see what arrived. CTestWidget
 * answers the test's targets where they are set and CWidget's own otherwise. It does not own them,
 * so they have to live as long as the widget may ask for them.
 */
#pragma once
// Test doubles for the native widget tests: a plain CWidget whose targets, events target and graphics a
// test can replace, recording targets, a drawer with a chosen transparency and hit test, and a headless
// window to host widgets.

#include <string>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/OSX/CWidget.h"
#include "Corvel/GUI/OSX/CWindow.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Platform/AppKit/AppKit.h"

namespace NativeWidgetTestSupport {

using namespace Corvel;

// A command made on a counter holds a pointer to it, so the counter has to outlive the command.
struct SCounter
{
  void Count() { ++mCount; }
  int mCount = 0;
};

// Counts the notifications of an event provider while it lives.
class CEventCounter
{
public:
  // The command takes the address of mCounter, which is declared before it and so is built first
  // and destroyed last. The provider learns of the command only when both are ready.
  explicit CEventCounter(Core::IEventProvider& provider) : mProvider(provider), mCommand(&mCounter, &SCounter::Count)
  {
    mProvider.AddListener(&mCommand);
  }
  // The provider must still exist here, so a counter is declared after the object whose event it
  // counts.
  ~CEventCounter()
  {
    Core::ICommand* command = &mCommand;
    mProvider.RemoveListener(command, false);
  }
  int Get() const { return mCounter.mCount; }

private:
  Core::IEventProvider& mProvider;
  SCounter mCounter;
  Core::TCommand<SCounter> mCommand;
};

// Every handler goes through Record(), so mCalls and mPositions grow in step: the call at index i
// happened at the position at index i. mWheelDeltas grows for wheel events alone and has its own
// indexes.
class CRecordingMouseTarget : public virtual GUI::IMouseTarget
{
public:
  void OnLeftButtonDown(GUI::IMouseEvent const& e) override { Record("LeftButtonDown", e); }
  void OnLeftButtonUp(GUI::IMouseEvent const& e) override { Record("LeftButtonUp", e); }
  void OnLeftClick(GUI::IMouseEvent const& e) override { Record("LeftClick", e); }
  void OnLeftDoubleClick(GUI::IMouseEvent const& e) override { Record("LeftDoubleClick", e); }
  void OnRightButtonDown(GUI::IMouseEvent const& e) override { Record("RightButtonDown", e); }
  void OnRightButtonUp(GUI::IMouseEvent const& e) override { Record("RightButtonUp", e); }
  void OnRightClick(GUI::IMouseEvent const& e) override { Record("RightClick", e); }
  void OnRightDoubleClick(GUI::IMouseEvent const& e) override { Record("RightDoubleClick", e); }
  void OnMouseEnter(GUI::IMouseEvent const& e) override { Record("MouseEnter", e); }
  void OnMouseMove(GUI::IMouseEvent const& e) override { Record("MouseMove", e); }
  void OnMouseHover(GUI::IMouseEvent const& e) override { Record("MouseHover", e); }
  void OnMouseLeave(GUI::IMouseEvent const& e) override { Record("MouseLeave", e); }
  void OnMouseDrag(GUI::IMouseEvent const& e) override { Record("MouseDrag", e); }
  void OnMouseWheel(GUI::IMouseEvent const& e) override
  {
    // The handler gets the general event type, so the cast finds out whether there is a delta to
    // read. An event without one is still recorded as a call, which can leave mWheelDeltas shorter
    // than Count("MouseWheel").
    if (auto const* wheel = dynamic_cast<GUI::IMouseWheelEvent const*>(&e))
      mWheelDeltas.push_back(wheel->GetWheelDelta());
    Record("MouseWheel", e);
  }

  // Compares whole names, so "LeftClick" does not count a "LeftDoubleClick". A misspelt name gives
  // 0, just like an event that never came.
  int Count(std::string const& name) const
  {
    int count = 0;
    for (std::string const& call : mCalls)
      count += call == name ? 1 : 0;
    return count;
  }

  std::vector<std::string> mCalls;
  std::vector<Core::C2DPoint> mPositions;
  std::vector<int> mWheelDeltas;

private:
  void Record(char const* name, GUI::IMouseEvent const& e)
  {
    mCalls.push_back(name);
    mPositions.push_back(e.GetPosition());
  }
};

// Downs and ups go into one list, which keeps their order across both kinds. OnKeyEvent() records
// nothing, so a key reported there as well is not listed twice, and WantsKey() turns no key away.
class CRecordingKeyboardTarget : public virtual GUI::IKeyboardTarget
{
public:
  struct SKey
  {
    bool mDown;
    int mCode;
    int mCharacter;
  };
  void OnKeyDown(GUI::IKeyEvent const& e) override { mKeys.push_back({true, e.GetKeyCode(), e.GetCharacter()}); }
  void OnKeyUp(GUI::IKeyEvent const& e) override { mKeys.push_back({false, e.GetKeyCode(), e.GetCharacter()}); }
  void OnKeyEvent(GUI::IKeyEvent const&) override {}
  bool WantsKey(GUI::IKeyEvent const&) override { return true; }
  void OnFocusGained(GUI::IEvent const&) override { ++mFocusGained; }
  void OnFocusLost(GUI::IEvent const&) override { ++mFocusLost; }

  std::vector<SKey> mKeys;
  int mFocusGained = 0;
  int mFocusLost = 0;
};

// Answers false from OnCreate(), so a test can see what creation does when the events target
// refuses; the rest stays with the handler built on proc.
class CRefusingEventsTarget : public GUI::CNativeWidgetEventsHandler
{
public:
  explicit CRefusingEventsTarget(GUI::IWindowProc& proc) : CNativeWidgetEventsHandler(proc) {}
  bool OnCreate(GUI::IWindowCreateEvent const&) override { return false; }
};

// A drawer of one colour with a chosen transparency and hit test.
class CTestGraphics : public virtual Graphics::I2DGraphics
{
public:
  // Paints nothing; a derived drawer calls it to keep the count right.
  void Draw(Graphics::IDrawSurface&, Graphics::ISimple2DRegion const*) override { ++mDraws; }
  // One answer for every point, whatever its position.
  bool HitTest(Core::C2DPoint const&) override { return mHit; }
  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateEvent() override { return mInvalidate; }
  bool IsTransparent() override { return mTransparent; }
  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  // Stores the size without raising the size changed event, so a listener is not told.
  void SetSize(Core::C2DSize const& size) override { mSize = size; }

  bool mHit = true;
  bool mTransparent = false;
  int mDraws = 0;
  Core::C2DSize mSize;

private:
  Core::TArgEventProvider<Core::C2DRectangle const&> mInvalidate;
  Core::CEventProvider mSizeChanged;
};

// Paints its top half red and its bottom half blue.
class CHalvesDrawer : public CTestGraphics
{
public:
  // Defined at the end of the header, and inline because several test sources may include it.
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) override;
};

class CTestWidget : public GUI::CWidget
{
public:
  bool CreateNative(GUI::IWidget* parent) override { return CreateNativeInWidget(parent); }
  // The pointer is looked at on each call, so a target set after creation is answered from the
  // next call on.
  GUI::IMouseTarget* GetMouseTarget() override { return mMouse != nullptr ? mMouse : CWidget::GetMouseTarget(); }
  GUI::IKeyboardTarget* GetKeyboardTarget() override
  {
    return mKeyboard != nullptr ? mKeyboard : CWidget::GetKeyboardTarget();
  }
  GUI::IWidgetEventsTarget* GetEventsTarget() override
  {
    return mEvents != nullptr ? mEvents : CWidget::GetEventsTarget();
  }
  // Has no fallback, unlike the targets: until mGraphics is set the widget has no graphics.
  Graphics::I2DGraphics* GetGraphics() override { return mGraphics; }

  GUI::IMouseTarget* mMouse = nullptr;
  GUI::IKeyboardTarget* mKeyboard = nullptr;
  GUI::IWidgetEventsTarget* mEvents = nullptr;
  Graphics::I2DGraphics* mGraphics = nullptr;
};

class CTestWindow : public GUI::CWindow
{
public:
  bool CreateNative(void* parentWindow) override { return CreateTitledWindow(parentWindow); }
};

// A headless window of 200 x 100 whose content view hosts the widgets.
struct SHostWindow
{
  // Headless mode has to be on before the window is made. The height of 100 is built into Base(),
  // which turns row 0 into 99 and row 99 into 0, so both change together. mContent is borrowed
  // from the window and not released; a copy would release mWindow twice, hence the deleted copy
  // operations.
  SHostWindow()
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 200, 100), NSTitledWindowMask);
    mContent = ObjCSend<id>(mWindow, "contentView");
  }
  ~SHostWindow() { objc_release(mWindow); }
  SHostWindow(SHostWindow const&) = delete;
  SHostWindow& operator=(SHostWindow const&) = delete;

  // A framework point of the content view in the window's base coordinates.
  NSPoint Base(int x, int y) const { return NSPoint{static_cast<CGFloat>(x), static_cast<CGFloat>(99 - y)}; }

  id mWindow;
  id mContent;
};

// The blue part takes the height that is left instead of a second half, so an odd height leaves no
// gap: 5 rows become 2 red and 3 blue. The base call comes first and counts the draw.
inline void CHalvesDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region)
{
  CTestGraphics::Draw(surface, region);
  const Core::C2DSize size = GetSize();
  surface.SetFillColor(Graphics::CColor(255, 0, 0));
  surface.FillRectangle(Core::C2DRectangle(0, 0, size.mWidth, size.mHeight / 2));
  surface.SetFillColor(Graphics::CColor(0, 0, 255));
  surface.FillRectangle(Core::C2DRectangle(0, size.mHeight / 2, size.mWidth, size.mHeight - size.mHeight / 2));
}

} // namespace NativeWidgetTestSupport
