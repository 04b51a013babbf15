/*
 * Stands in for the surroundings of a light widget so that tests can drive it without a window and
 * read back what happened. A test widget holds its drawer by value and hands it out through
 * GetGraphics, so painting the widget's graphics raises that drawer's counter. The recording
 * surface can be put between a drawer and a real surface to log calls on their way through.
 * Counters, logs and switches are public fields that tests read and set directly. Widgets and
 * surfaces passed in are borrowed, never deleted here.
 */
#pragma once
// Test doubles for light widgets: a host that is on screen and records redraws, an input manager that
// keeps focus and capture the way the light-widget adapter does, a drawer that counts its paints, a widget
// over it, a mouse event with fixed buttons and modifiers, and a surface that records the bitmap blits it
// passes on to a real one.

#include <memory>
#include <vector>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/ISimple2DRegion.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/Private/CEvents.h"

namespace LightWidgetTestSupport {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Core::C2DVector;
using Corvel::Graphics::CColor;

// Nothing is painted on RedrawRect; the rectangles are only stored, in call order. The timer
// provider and thread invoker are null, so code tested under this host must manage without them.
// Clear mOnScreen to act as a host that is off screen.
class CTestHost : public Corvel::GUI::CWidgetRoot
{
public:
  void RedrawRect(C2DRectangle const& rect) override { mRedraws.push_back(rect); }
  bool IsVisibleOnScreen() override { return mOnScreen; }
  Corvel::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  Corvel::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  void CallNativeDefault(Corvel::GUI::INativeEvent&) override { ++mNativeDefaults; }

  std::vector<C2DRectangle> mRedraws;
  bool mOnScreen = true;
  int mNativeDefaults = 0;
};

class CTestInputManager : public Corvel::GUI::IInputManager
{
public:
  // The new focus is stored before anyone is told, so a handler that calls GetFocus already sees
  // it. Moving from A to B sends A its loss, then B its gain, and returns A. Setting the same
  // widget again sends nothing, and setting null sends only the loss.
  Corvel::GUI::ILightWidget* SetFocus(Corvel::GUI::ILightWidget* widget) override
  {
    Corvel::GUI::ILightWidget* previous = mFocus;
    mFocus = widget;
    Corvel::GUI::Private::CDummyEvent event;
    if (previous != nullptr && previous != widget)
      previous->GetKeyboardTarget()->OnFocusLost(event);
    if (widget != nullptr && widget != previous)
      widget->GetKeyboardTarget()->OnFocusGained(event);
    return previous;
  }
  Corvel::GUI::ILightWidget* GetFocus() override { return mFocus; }
  // Capture changes hands silently: neither widget is notified, unlike with SetFocus.
  Corvel::GUI::ILightWidget* SetCapture(Corvel::GUI::ILightWidget* widget) override
  {
    Corvel::GUI::ILightWidget* previous = mCapture;
    mCapture = widget;
    return previous;
  }
  Corvel::GUI::ILightWidget* GetCapture() override { return mCapture; }
  // With nothing captured, a null argument gives true, because the pointers are simply compared.
  bool HasCapture(Corvel::GUI::ILightWidget* widget) override { return widget == mCapture; }
  // Drops the raw pointers to a widget without calling it, so no OnFocusLost is sent. Without this
  // the manager would go on pointing at a widget that has been destroyed.
  void Forget(Corvel::GUI::ILightWidget* widget) override
  {
    if (mFocus == widget)
      mFocus = nullptr;
    if (mCapture == widget)
      mCapture = nullptr;
    if (mHovered == widget)
      mHovered = nullptr;
  }

  Corvel::GUI::ILightWidget* mFocus = nullptr;
  Corvel::GUI::ILightWidget* mCapture = nullptr;
  // No method of this class sets it; Forget only clears it, so a test that needs a hovered widget
  // assigns it directly.
  Corvel::GUI::ILightWidget* mHovered = nullptr;
};

// Fills what it is asked to paint (the update region's bounds, or everything) with its colour; a spilling
// drawer fills far beyond its own area, so only the clip keeps it in.
class CCountingDrawer : public Corvel::Graphics::C2DGraphicsBase
{
public:
  explicit CCountingDrawer(CColor const& color, bool transparent = false) : mColor(color), mTransparent(transparent) {}

  // Counts each call, even for a transparent drawer that then fills nothing, so mDraws tells
  // whether painting was asked for rather than whether pixels changed.
  void Draw(Corvel::Graphics::IDrawSurface& surface, Corvel::Graphics::ISimple2DRegion const* region) override
  {
    ++mDraws;
    C2DRectangle area = region != nullptr ? region->GetBounds() : C2DRectangle(0, 0, mSize.mWidth, mSize.mHeight);
    // Replaces the requested area altogether, reaching from -1000 to 2000 on both axes.
    if (mSpill)
      area = C2DRectangle(-1000, -1000, 3000, 3000);
    if (!mTransparent)
    {
      surface.SetFillColor(mColor);
      surface.FillRectangle(area);
    }
  }
  // The right and bottom edges are outside: at 30 x 20, (29, 19) hits and (30, 19) misses.
  // Clearing mHit makes every point miss.
  bool HitTest(C2DPoint const& point) override
  {
    return mHit && point.mX >= 0 && point.mY >= 0 && point.mX < mSize.mWidth && point.mY < mSize.mHeight;
  }
  bool IsTransparent() override { return mTransparent; }
  void Invalidate(C2DRectangle const& rect) { NotifyInvalidate(rect); }

  CColor mColor;
  bool mTransparent;
  bool mHit = true;
  bool mSpill = false;
  int mDraws = 0;
};

class CTestWidget : public Corvel::GUI::CLightWidget
{
public:
  // The rectangle is split up: its size goes to the drawer and its position to the widget, so
  // (100, 100, 50, 50) gives a 50 x 50 drawer on a widget at (100, 100). ConnectGraphics has to
  // wait for the constructor body, because the base class is built before mDrawer exists.
  explicit CTestWidget(C2DRectangle const& rect, CColor const& color = CColor(255, 255, 255), bool transparent = false)
      : mDrawer(color, transparent)
  {
    mDrawer.SetSize(C2DSize(rect.mWidth, rect.mHeight));
    SetPosition(C2DPoint(rect.mX, rect.mY));
    ConnectGraphics();
  }
  // mDrawer is destroyed before the base class, so the connection must be cut here, while the
  // drawer is still alive.
  ~CTestWidget() override { DisconnectGraphics(); }

  Corvel::Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

  CCountingDrawer mDrawer;
};

class CFixedMouseEvent : public Corvel::GUI::IMouseEvent
{
public:
  CFixedMouseEvent(C2DPoint const& position, bool left, bool right, bool shift)
      : mPosition(position), mLeft(left), mRight(right), mShift(shift)
  {
  }
  Corvel::GUI::INativeEvent* GetNativeEvent() const override { return mNative; }
  C2DPoint GetPosition() const override { return mPosition; }
  // Only Shift can be reported as down; all other keys read as up.
  bool IsModifierKeyDown(int key) const override { return key == kShiftKey && mShift; }
  bool IsButtonDown(int button) const override
  {
    return (button == kLeftButton && mLeft) || (button == kRightButton && mRight);
  }
  // Asks IsButtonDown for the codes 0 to 3, so only the left and right flags can make it true.
  bool IsAnyButtonDown() const override
  {
    for (int button = 0; button <= 3; ++button)
      if (IsButtonDown(button))
        return true;
    return false;
  }

  C2DPoint mPosition;
  bool mLeft, mRight, mShift;
  Corvel::GUI::INativeEvent* mNative = nullptr;
};

// Passes everything on to a real surface and records the bitmap blits and their opacities.
class CRecordingSurface : public Corvel::Graphics::IDrawSurface
{
public:
  // Only a reference is kept, so the target must outlive this surface.
  explicit CRecordingSurface(Corvel::Graphics::IDrawSurface& target) : mTarget(target) {}

  // mArea is the destination point joined with the size. mWithOpacity tells a
  // DrawBitmapWithOpacity call at 255 from a plain DrawBitmap, which is logged with the same
  // opacity.
  struct SBlit
  {
    C2DRectangle mArea;
    int mOpacity;  // 255 for DrawBitmap
    bool mWithOpacity;
  };
  // Blits in call order, with positions as the caller passed them: after Translate by (10, 10), a
  // bitmap drawn at (0, 0) is still logged at (0, 0). StretchBitmap and the image calls are passed
  // on without an entry.
  std::vector<SBlit> mBlits;
  // Counts FillRectangle calls alone; lines, outlines and text leave it unchanged.
  int mFills = 0;

  Corvel::Graphics::NativeContextRef GetNativeContext() override { return mTarget.GetNativeContext(); }
  void SetColor(CColor const& c) override { mTarget.SetColor(c); }
  void SetPenStyle(int s) override { mTarget.SetPenStyle(s); }
  void DrawLine(C2DPoint const& a, C2DPoint const& b) override { mTarget.DrawLine(a, b); }
  void DrawPolyline(C2DPoint const* p, int n) override { mTarget.DrawPolyline(p, n); }
  void DrawPoint(C2DPoint const& p) override { mTarget.DrawPoint(p); }
  void DrawPoints(C2DPoint const* p, int n) override { mTarget.DrawPoints(p, n); }
  void DrawRectangle(C2DRectangle const& r) override { mTarget.DrawRectangle(r); }
  void DrawLine(Corvel::Core::C2DFloatPair const& a, Corvel::Core::C2DFloatPair const& b) override { mTarget.DrawLine(a, b); }
  void DrawPolyline(Corvel::Core::C2DFloatPair const* p, int n) override { mTarget.DrawPolyline(p, n); }
  void DrawPoint(Corvel::Core::C2DFloatPair const& p) override { mTarget.DrawPoint(p); }
  void DrawPoints(Corvel::Core::C2DFloatPair const* p, int n) override { mTarget.DrawPoints(p, n); }
  void SetFillColor(CColor const& c) override { mTarget.SetFillColor(c); }
  void FillRectangle(C2DRectangle const& r) override
  {
    ++mFills;
    mTarget.FillRectangle(r);
  }
  void DrawImage(Corvel::Graphics::IImage const& i, C2DPoint const& s, C2DPoint const& d, C2DSize const& z) override
  {
    mTarget.DrawImage(i, s, d, z);
  }
  void DrawImageWithOpacity(Corvel::Graphics::IImage const& i, C2DPoint const& s, C2DPoint const& d, C2DSize const& z,
                            int o) override
  {
    mTarget.DrawImageWithOpacity(i, s, d, z, o);
  }
  void StretchImage(Corvel::Graphics::IImage const& i, C2DRectangle const& s, C2DRectangle const& d) override
  {
    mTarget.StretchImage(i, s, d);
  }
  void DrawBitmap(Corvel::Graphics::IBitmap const& b, C2DPoint const& s, C2DPoint const& d, C2DSize const& z) override
  {
    mBlits.push_back(SBlit{C2DRectangle(d, z), 255, false});
    mTarget.DrawBitmap(b, s, d, z);
  }
  void DrawBitmapWithOpacity(Corvel::Graphics::IBitmap const& b, C2DPoint const& s, C2DPoint const& d, C2DSize const& z,
                             int o) override
  {
    mBlits.push_back(SBlit{C2DRectangle(d, z), o, true});
    mTarget.DrawBitmapWithOpacity(b, s, d, z, o);
  }
  void StretchBitmap(Corvel::Graphics::IBitmap const& b, C2DRectangle const& s, C2DRectangle const& d) override
  {
    mTarget.StretchBitmap(b, s, d);
  }
  void DrawText(char const* t, C2DPoint const& p) override { mTarget.DrawText(t, p); }
  void DrawText(char const* t, C2DRectangle const& a, Corvel::Graphics::CTextFormat const& f) override
  {
    mTarget.DrawText(t, a, f);
  }
  void SetFont(Corvel::Graphics::IFont const& f) override { mTarget.SetFont(f); }
  void SetBackgroundTransparent(bool t) override { mTarget.SetBackgroundTransparent(t); }
  C2DSize GetTextSize(char const* t) override { return mTarget.GetTextSize(t); }
  C2DSize GetTextSize(char const* t, Corvel::Graphics::CTextFormat const& f, int w) override
  {
    return mTarget.GetTextSize(t, f, w);
  }
  void Translate(C2DVector const& o) override { mTarget.Translate(o); }
  C2DVector GetOffset() override { return mTarget.GetOffset(); }
  C2DRectangle GetClipRectangle() override { return mTarget.GetClipRectangle(); }
  void ClipToRectangle(C2DRectangle const& r) override { mTarget.ClipToRectangle(r); }
  void SaveState() override { mTarget.SaveState(); }
  void RestoreState() override { mTarget.RestoreState(); }
  Corvel::Graphics::IBitmap* GetBitmap() override { return mTarget.GetBitmap(); }
  Corvel::Graphics::IBitmap const* GetBitmap() const override { return mTarget.GetBitmap(); }

private:
  Corvel::Graphics::IDrawSurface& mTarget;
};

} // namespace LightWidgetTestSupport
