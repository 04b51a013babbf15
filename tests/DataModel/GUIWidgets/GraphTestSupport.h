/*
 * Lets drawing code run without a window and makes what it drew available for checks.
 * CRecordingDrawSurface turns calls into SDrawCall entries, stamped with the colour and pen in
 * force where these matter, and forwards to a target if it has one. CPixelCanvas offers a real
 * surface and reads its pixels back. CRedrawCounter listens to a drawer for as long as it lives,
 * while MakeAxis and SetUpCurve prepare the data to be drawn.
 */
#pragma once
// Test support of the graph widgets: a draw surface that records every drawing call with its coordinates,
// colour and pen (and passes it on to a real surface when given one), a 32-bit bitmap with its cairo
// surface for pixel checks, and curves over one-dimensional axes.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/Core/C2DFloatPair.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunction.h"

namespace GraphTestSupport {

using Corvel::Core::C2DFloatPair;
using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::Core::C2DVector;
using Corvel::Graphics::CColor;

// One drawing call: "line", "polyline", "points", "fill", "stretch", "bitmap", "text", "translate",
// "clip", "save", "restore". Integer points are stored as floats.
struct SDrawCall
{
  // The initialisers in SaveState and RestoreState are positional, so they depend on the order of
  // these fields.
  std::string mKind;
  std::vector<C2DFloatPair> mPoints;
  // True when the call came through a floating-point overload, which is how a test tells
  // anti-aliased drawing from drawing on whole pixels.
  bool mFractional = false;
  // Filled in for lines, polylines, points, text, save and restore; the other kinds leave it and
  // the pen style at their defaults.
  CColor mColor;
  int mPenStyle = 0;
  C2DRectangle mSource;
  // For "translate" the position holds the shift and the size is 0.
  C2DRectangle mDestination;
  std::string mText;
};

// Records first and forwards second, so mCalls has the same content with and without a target.
// Coordinates are stored as the caller gave them, before any translation, except for text.
class CRecordingDrawSurface : public Corvel::Graphics::IDrawSurface
{
public:
  explicit CRecordingDrawSurface(Corvel::Graphics::IDrawSurface* target = nullptr) : mTarget(target) {}

  std::vector<SDrawCall> mCalls;
  CColor mColor;
  int mPenStyle = 0;
  bool mTransparentBackground = false;
  C2DVector mOffset;

  // The calls of one kind, in order.
  std::vector<SDrawCall> Of(std::string const& kind) const
  {
    // The result holds copies, so it stays valid while more calls are recorded, but a reference
    // into it lasts no longer than the returned vector.
    std::vector<SDrawCall> calls;
    for (SDrawCall const& call : mCalls)
      if (call.mKind == kind)
        calls.push_back(call);
    return calls;
  }

  Corvel::Graphics::NativeContextRef GetNativeContext() override
  {
    return mTarget != nullptr ? mTarget->GetNativeContext() : nullptr;
  }
  void SetColor(CColor const& c) override
  {
    // Remembered because later calls copy it into their entries.
    mColor = c;
    if (mTarget != nullptr)
      mTarget->SetColor(c);
  }
  void SetPenStyle(int s) override
  {
    mPenStyle = s;
    if (mTarget != nullptr)
      mTarget->SetPenStyle(s);
  }
  void DrawLine(C2DPoint const& a, C2DPoint const& b) override
  {
    Record("line", {ToFloat(a), ToFloat(b)}, false);
    if (mTarget != nullptr)
      mTarget->DrawLine(a, b);
  }
  void DrawPolyline(C2DPoint const* p, int n) override
  {
    std::vector<C2DFloatPair> points;
    for (int i = 0; i < n; ++i)
      points.push_back(ToFloat(p[i]));
    Record("polyline", points, false);
    if (mTarget != nullptr)
      mTarget->DrawPolyline(p, n);
  }
  // A single point is recorded as "points" with one element, and the target also receives it as
  // DrawPoints.
  void DrawPoint(C2DPoint const& p) override { DrawPoints(&p, 1); }
  void DrawPoints(C2DPoint const* p, int n) override
  {
    std::vector<C2DFloatPair> points;
    for (int i = 0; i < n; ++i)
      points.push_back(ToFloat(p[i]));
    Record("points", points, false);
    if (mTarget != nullptr)
      mTarget->DrawPoints(p, n);
  }
  void DrawRectangle(C2DRectangle const& r) override
  {
    // Passed on without an entry in mCalls, as are the fill colour, the font, images, and bitmaps
    // drawn with an opacity.
    if (mTarget != nullptr)
      mTarget->DrawRectangle(r);
  }
  void DrawLine(C2DFloatPair const& a, C2DFloatPair const& b) override
  {
    Record("line", {a, b}, true);
    if (mTarget != nullptr)
      mTarget->DrawLine(a, b);
  }
  void DrawPolyline(C2DFloatPair const* p, int n) override
  {
    Record("polyline", std::vector<C2DFloatPair>(p, p + n), true);
    if (mTarget != nullptr)
      mTarget->DrawPolyline(p, n);
  }
  void DrawPoint(C2DFloatPair const& p) override { DrawPoints(&p, 1); }
  void DrawPoints(C2DFloatPair const* p, int n) override
  {
    Record("points", std::vector<C2DFloatPair>(p, p + n), true);
    if (mTarget != nullptr)
      mTarget->DrawPoints(p, n);
  }
  void SetFillColor(CColor const& c) override
  {
    if (mTarget != nullptr)
      mTarget->SetFillColor(c);
  }
  void FillRectangle(C2DRectangle const& r) override
  {
    // The entry keeps the rectangle but not the fill colour.
    SDrawCall call;
    call.mKind = "fill";
    call.mDestination = r;
    mCalls.push_back(call);
    if (mTarget != nullptr)
      mTarget->FillRectangle(r);
  }
  void DrawImage(Corvel::Graphics::IImage const& i, C2DPoint const& s, C2DPoint const& d, C2DSize const& z) override
  {
    if (mTarget != nullptr)
      mTarget->DrawImage(i, s, d, z);
  }
  void DrawImageWithOpacity(Corvel::Graphics::IImage const& i, C2DPoint const& s, C2DPoint const& d, C2DSize const& z,
                            int o) override
  {
    if (mTarget != nullptr)
      mTarget->DrawImageWithOpacity(i, s, d, z, o);
  }
  void StretchImage(Corvel::Graphics::IImage const& i, C2DRectangle const& s, C2DRectangle const& d) override
  {
    if (mTarget != nullptr)
      mTarget->StretchImage(i, s, d);
  }
  void DrawBitmap(Corvel::Graphics::IBitmap const& b, C2DPoint const& s, C2DPoint const& d, C2DSize const& z) override
  {
    SDrawCall call;
    call.mKind = "bitmap";
    // Source and destination share one size, as this call does not scale; StretchBitmap below
    // records two independent rectangles.
    call.mSource = C2DRectangle(s, z);
    call.mDestination = C2DRectangle(d, z);
    mCalls.push_back(call);
    if (mTarget != nullptr)
      mTarget->DrawBitmap(b, s, d, z);
  }
  void DrawBitmapWithOpacity(Corvel::Graphics::IBitmap const& b, C2DPoint const& s, C2DPoint const& d, C2DSize const& z,
                             int o) override
  {
    if (mTarget != nullptr)
      mTarget->DrawBitmapWithOpacity(b, s, d, z, o);
  }
  void StretchBitmap(Corvel::Graphics::IBitmap const& b, C2DRectangle const& s, C2DRectangle const& d) override
  {
    SDrawCall call;
    call.mKind = "stretch";
    call.mSource = s;
    call.mDestination = d;
    mCalls.push_back(call);
    if (mTarget != nullptr)
      mTarget->StretchBitmap(b, s, d);
  }
  void DrawText(char const* t, C2DPoint const& p) override
  {
    // A position without an area is stored as a rectangle of size 0.
    RecordText(t, C2DRectangle(p.mX, p.mY, 0, 0));
    if (mTarget != nullptr)
      mTarget->DrawText(t, p);
  }
  void DrawText(char const* t, C2DRectangle const& a, Corvel::Graphics::CTextFormat const& f) override
  {
    RecordText(t, a);
    if (mTarget != nullptr)
      mTarget->DrawText(t, a, f);
  }
  void SetFont(Corvel::Graphics::IFont const& f) override
  {
    if (mTarget != nullptr)
      mTarget->SetFont(f);
  }
  void SetBackgroundTransparent(bool t) override
  {
    mTransparentBackground = t;
    if (mTarget != nullptr)
      mTarget->SetBackgroundTransparent(t);
  }
  // Without a target every character measures 6 x 10.
  C2DSize GetTextSize(char const* t) override
  {
    // The length is counted in bytes, so "abc" measures 18 x 10, and a character that takes two
    // bytes in UTF-8 counts twice.
    return mTarget != nullptr ? mTarget->GetTextSize(t) : C2DSize(6 * static_cast<int>(std::string(t).size()), 10);
  }
  C2DSize GetTextSize(char const* t, Corvel::Graphics::CTextFormat const& f, int w) override
  {
    // Without a target the format and the width are ignored, so text never wraps.
    return mTarget != nullptr ? mTarget->GetTextSize(t, f, w) : GetTextSize(t);
  }
  void Translate(C2DVector const& o) override
  {
    // Shifts add up: after (10, 5) and (2, 3) the offset is (12, 8), and text drawn at (1, 1) is
    // recorded at (13, 9).
    mOffset.mDx += o.mDx;
    mOffset.mDy += o.mDy;
    SDrawCall call;
    call.mKind = "translate";
    call.mDestination = C2DRectangle(o.mDx, o.mDy, 0, 0);
    mCalls.push_back(call);
    if (mTarget != nullptr)
      mTarget->Translate(o);
  }
  C2DVector GetOffset() override { return mTarget != nullptr ? mTarget->GetOffset() : mOffset; }
  C2DRectangle GetClipRectangle() override
  {
    // Without a target the clip is so large that drawing code which skips what lies outside it
    // still draws everything of ordinary size. ClipToRectangle does not narrow it.
    return mTarget != nullptr ? mTarget->GetClipRectangle() : C2DRectangle(-100000, -100000, 200000, 200000);
  }
  void ClipToRectangle(C2DRectangle const& r) override
  {
    SDrawCall call;
    call.mKind = "clip";
    call.mDestination = r;
    mCalls.push_back(call);
    if (mTarget != nullptr)
      mTarget->ClipToRectangle(r);
  }
  void SaveState() override
  {
    // The offset is the one thing put on the stack; mColor and mPenStyle keep their latest values
    // across a restore.
    mSaved.push_back(mOffset);
    mCalls.push_back(SDrawCall{"save", {}, false, mColor, mPenStyle, {}, {}, {}});
    if (mTarget != nullptr)
      mTarget->SaveState();
  }
  void RestoreState() override
  {
    // A restore without a matching save leaves the offset as it is, but is still recorded and
    // forwarded, so a test can see it.
    if (!mSaved.empty())
    {
      mOffset = mSaved.back();
      mSaved.pop_back();
    }
    mCalls.push_back(SDrawCall{"restore", {}, false, mColor, mPenStyle, {}, {}, {}});
    if (mTarget != nullptr)
      mTarget->RestoreState();
  }
  Corvel::Graphics::IBitmap* GetBitmap() override { return mTarget != nullptr ? mTarget->GetBitmap() : nullptr; }
  Corvel::Graphics::IBitmap const* GetBitmap() const override
  {
    return mTarget != nullptr ? mTarget->GetBitmap() : nullptr;
  }

private:
  static C2DFloatPair ToFloat(C2DPoint const& p)
  {
    return C2DFloatPair(static_cast<float>(p.mX), static_cast<float>(p.mY));
  }
  // Shared by lines, polylines and points in both precisions; integer coordinates have been
  // converted to float by then.
  void Record(char const* kind, std::vector<C2DFloatPair> const& points, bool fractional)
  {
    SDrawCall call;
    call.mKind = kind;
    call.mPoints = points;
    call.mFractional = fractional;
    call.mColor = mColor;
    call.mPenStyle = mPenStyle;
    mCalls.push_back(call);
  }
  void RecordText(char const* text, C2DRectangle const& area)
  {
    SDrawCall call;
    call.mKind = "text";
    call.mText = text;
    call.mColor = mColor;
    // The place in drawer coordinates: the accumulated origin moves plus the position given.
    call.mDestination = C2DRectangle(area.mX + mOffset.mDx, area.mY + mOffset.mDy, area.mWidth, area.mHeight);
    mCalls.push_back(call);
  }

  // Not owned: a target has to outlive this surface. Null means recording alone.
  Corvel::Graphics::IDrawSurface* mTarget;
  // One offset for each open SaveState, the latest at the back.
  std::vector<C2DVector> mSaved;
};

// A white 32-bit bitmap and the cairo surface that draws into it.
class CPixelCanvas
{
public:
  explicit CPixelCanvas(C2DSize const& size) : mBitmap(size, 32)
  {
    Corvel::Graphics::NativeContextRef context = mBitmap.GetNativeBitmap();
    // Takes an extra reference on the bitmap's native context before it is handed to the surface.
    // The surface draws straight into the bitmap, which is why Pixel sees the result.
    Corvel::Graphics::RetainNative(context);
    mSurface.reset(new Corvel::Graphics::CBitmapSurface(context, context));
    mSurface->SetFillColor(CColor(255, 255, 255));
    mSurface->FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
  }
  Corvel::Graphics::IDrawSurface& GetSurface() { return *mSurface; }
  CColor Pixel(int x, int y) const
  {
    // A new pixel access is made for each read and released at the end of the statement, after the
    // colour has been copied into the return value.
    return std::unique_ptr<Corvel::Graphics::IRGBPixelAccess>(mBitmap.CreatePixelAccess())->GetPixel(C2DPoint(x, y));
  }

private:
  Corvel::Graphics::CDIBBitmap mBitmap;
  // Declared after the bitmap so that it is destroyed before it.
  std::unique_ptr<Corvel::Graphics::IDrawSurface> mSurface;
};

// Counts the redraw requests of a drawer and keeps the last rectangle.
class CRedrawCounter : public Corvel::Core::TIArgCommand<C2DRectangle const&>
{
public:
  explicit CRedrawCounter(Corvel::Graphics::I2DDrawer& drawer) : mDrawer(drawer)
  {
    mDrawer.GetInvalidateEvent().AddListener(this);
  }
  // Undoes the registration made in the constructor, so the drawer has to outlive the counter.
  ~CRedrawCounter() override { mDrawer.GetInvalidateEvent().RemoveAllListenersOf(this); }
  void Execute(C2DRectangle const& rect) override
  {
    ++mCount;
    mLast = rect;
  }

  int mCount = 0;
  C2DRectangle mLast;

private:
  Corvel::Graphics::I2DDrawer& mDrawer;
};

// The wrapped function is part of the type, so a default-constructed object such as
// CSquareFunction() is ready to use.
typedef Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Identity> CIdentityFunction;
typedef Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Square> CSquareFunction;

inline Corvel::DataModel::Objects::CParamInfo MakeAxis(Corvel::DataModel::Objects::EParamType type, double minimum,
                                                       double maximum, double defaultValue)
{
  Corvel::DataModel::Objects::CParamInfo axis;
  axis.SetType(type);
  axis.SetValueToText(nullptr, 1);
  axis.SetMin(minimum);
  axis.SetMax(maximum);
  axis.SetDefault(defaultValue);
  return axis;
}

// A curve over the given axes, holding function.
inline void SetUpCurve(Corvel::DataModel::Objects::CCaptureCurve& curve, Corvel::DataModel::Objects::CParamInfo const& x,
                       Corvel::DataModel::Objects::CParamInfo const& y, Corvel::Math::IFunction const& function)
{
  // The axes go in before the function, so the curve has its ranges when the value is set.
  curve.GetCurveInfo().SetXInfo(x);
  curve.GetCurveInfo().SetYInfo(y);
  curve.SetValue(function);
}

} // namespace GraphTestSupport
