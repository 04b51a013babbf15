#pragma once
// Test helpers of the parameter widgets: mouse, wheel and key events with chosen modifiers, generated test
// images (film strips whose frames are told apart by colour, tracks, thumbs), a canvas to paint on, a
// recorder of a parameter's gestures and a host for one widget.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "DataModel/ParamTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"

namespace ParamWidgetTestSupport {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Graphics::CColor;

// A mouse (and wheel) event at a point with the given modifier keys (bits 1 << key) and wheel delta.
class CInputEvent : public Corvel::GUI::IMouseWheelEvent
{
public:
  explicit CInputEvent(C2DPoint const& position, int modifiers = 0, int wheel = 0)
      : mPosition(position), mModifiers(modifiers), mWheel(wheel)
  {
  }
  Corvel::GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  C2DPoint GetPosition() const override { return mPosition; }
  bool IsModifierKeyDown(int key) const override { return key >= 0 && key < 3 && (mModifiers & (1 << key)) != 0; }
  bool IsButtonDown(int button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }
  int GetWheelDelta() const override { return mWheel; }

  C2DPoint mPosition;
  int mModifiers;
  int mWheel;
};

constexpr int kShift = 1 << Corvel::GUI::IMouseEvent::kShiftKey;
constexpr int kAlt = 1 << Corvel::GUI::IMouseEvent::kAltKey;
constexpr int kControl = 1 << Corvel::GUI::IMouseEvent::kControlKey;

class CKeyEvent : public Corvel::GUI::IKeyEvent
{
public:
  CKeyEvent(int code, int character = -1, int modifiers = 0) : mCode(code), mCharacter(character), mModifiers(modifiers)
  {
  }
  Corvel::GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  int GetKeyCode() const override { return mCode; }
  int GetCharacter() const override { return mCharacter; }
  bool IsModifierKeyDown(int key) const override { return key >= 0 && key < 3 && (mModifiers & (1 << key)) != 0; }
  bool IsKeyEvent() const override { return true; }

  int mCode;
  int mCharacter;
  int mModifiers;
};

inline CKeyEvent Character(char c, int modifiers = 0)
{
  return CKeyEvent(0, c, modifiers);
}

inline std::unique_ptr<Corvel::Graphics::ISharedImage> MakeImage(C2DSize const& size,
                                                                   std::function<CColor(int, int)> const& colour)
{
  Corvel::Graphics::CDIBBitmap bitmap(size, 32);
  std::unique_ptr<Corvel::Graphics::IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      access->SetPixel(C2DPoint(x, y), colour(x, y));
  return std::unique_ptr<Corvel::Graphics::ISharedImage>(
      dynamic_cast<Corvel::Graphics::ISharedImage*>(bitmap.CreateImage()));
}

// The colour of frame `frame` of a strip of variant `variant` (0 plain, 1 "_hover", 2 "_pushed",
// 3 "_disabled"): the frame number in green, the variant in red.
inline CColor FrameColour(int variant, int frame)
{
  return CColor(static_cast<uint8_t>(40 * variant + 10), static_cast<uint8_t>(20 * frame + 5), 77);
}

// A film strip of frames frames of frameSize, stacked (vertical) or side by side, each frame filled with
// FrameColour(variant, its number).
inline std::unique_ptr<Corvel::Graphics::ISharedImage> MakeFilmStrip(int frames, C2DSize const& frameSize,
                                                                       bool vertical, int variant)
{
  C2DSize const size = vertical ? C2DSize(frameSize.mWidth, frameSize.mHeight * frames)
                                : C2DSize(frameSize.mWidth * frames, frameSize.mHeight);
  return MakeImage(size, [=](int x, int y) {
    return FrameColour(variant, vertical ? y / frameSize.mHeight : x / frameSize.mWidth);
  });
}

// A white canvas a drawer paints on.
struct SCanvas
{
  explicit SCanvas(C2DSize const& size) : mBitmap(size, 32), mSurface(mBitmap.CreateDrawSurface())
  {
    mSurface->SetFillColor(CColor(255, 255, 255));
    mSurface->FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
    mAccess.reset(mBitmap.CreatePixelAccess());
  }
  CColor At(int x, int y) { return mAccess->GetPixel(C2DPoint(x, y)); }
  Corvel::Graphics::CDIBBitmap mBitmap;
  std::unique_ptr<Corvel::Graphics::IDrawSurface> mSurface;
  std::unique_ptr<Corvel::Graphics::IRGBPixelAccess> mAccess;
};

inline bool SameColour(CColor const& a, CColor const& b)
{
  return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue;
}

// A real parameter 0..1 (or the given range) with a log of its gestures and value changes.
struct SLoggedParam
{
  SLoggedParam(double minimum = 0.0, double maximum = 1.0, double value = 0.5, double defaultValue = 0.25,
               Corvel::DataModel::Objects::EParamType type = Corvel::DataModel::Objects::kParamTypeReal)
  {
    CorvelTest::SetUpParam(mParam, type, minimum, maximum, value, defaultValue);
    mLog.Watch(mParam.GetBeginCaptureEvent(), "begin");
    mLog.Watch(mParam.GetEndCaptureEvent(), "end");
  }
  int Begins() const { return mLog.Count("begin"); }
  int Ends() const { return mLog.Count("end"); }
  double Value() { return mParam.GetValue(); }

  Corvel::DataModel::Objects::CCaptureParam mParam;
  CorvelTest::CEventLog mLog;
};

// Hosts a widget (as a child of a root) so that focus, hover and redraws work.
struct SHosted
{
  explicit SHosted(Corvel::GUI::CLightWidget& widget) : mWidget(widget) { mWidget.SetHost(&mHost, &mInput); }
  ~SHosted() { mWidget.SetHost(nullptr, nullptr); }
  Corvel::GUI::IMouseTarget& Mouse() { return *mWidget.GetMouseTarget(); }
  Corvel::GUI::IKeyboardTarget& Keys() { return *mWidget.GetKeyboardTarget(); }

  Corvel::GUI::CLightWidget& mWidget;
  LightWidgetTestSupport::CTestHost mHost;
  LightWidgetTestSupport::CTestInputManager mInput;
};

} // namespace ParamWidgetTestSupport
