/*
 * Builds one window with two widgets side by side and lets a caller click the toggle in it and
 * read the result. The constructor assembles everything: a tree of light widgets goes into an
 * adapter, the adapter and a native panel are created inside the window's content, and a group
 * layout then places both. A click posted to the window is meant to reach the toggle's mouse
 * target, which flips a flag in the toggle's drawer and asks for a redraw; the state query reads
 * that same flag. The parts refer to each other by plain pointers and references, so the order of
 * construction and teardown matters.
 */
#include "widgets_demo/WidgetsDemoScene.h"

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/OSX/CWidget.h"
#include "Corvel/GUI/OSX/CWindow.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {

namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::CColor;

// A light widget drawn by a drawer it owns.
class CDemoLight : public CLightWidget
{
public:
  // Takes ownership of drawer. mDrawer is set before the body runs, so a GetGraphics call made
  // while connecting resolves to this class and finds it.
  CDemoLight(Graphics::I2DGraphics* drawer, C2DRectangle const& rect) : mDrawer(drawer)
  {
    mDrawer->SetSize(C2DSize(rect.mWidth, rect.mHeight));
    SetPosition(C2DPoint(rect.mX, rect.mY));
    ConnectGraphics();
  }
  // Disconnects in the body because mDrawer is destroyed only after the body ends.
  ~CDemoLight() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetGraphics() override { return mDrawer.get(); }

private:
  std::unique_ptr<Graphics::I2DGraphics> mDrawer;
};

// A switch: a track, green when on, with a white knob at the right end when on and the left when off.
class CToggleDrawer : public Graphics::C2DGraphicsBase
{
public:
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) override
  {
    const C2DSize size = GetSize();
    surface.SetFillColor(mOn ? CColor(40, 170, 70) : CColor(150, 150, 150));
    surface.FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
    // The knob is a square with a margin of 4 on each side. For the 60 x 30 toggle it is 22 wide
    // and starts at x = 34 when on (60 - 22 - 4) or x = 4 when off.
    const int knob = size.mHeight - 8;
    surface.SetFillColor(CColor(255, 255, 255));
    surface.FillRectangle(C2DRectangle(mOn ? size.mWidth - knob - 4 : 4, 4, knob, knob));
  }
  bool HitTest(C2DPoint const& point) override
  {
    const C2DSize size = GetSize();
    // The right and bottom edges are exclusive: in a 60 x 30 toggle (59, 29) hits and (60, 29)
    // does not.
    return point.mX >= 0 && point.mY >= 0 && point.mX < size.mWidth && point.mY < size.mHeight;
  }
  bool IsTransparent() override { return false; }
  bool mOn = false;
};

// Flips the toggle on a click.
class CToggleClick : public CMouseTarget
{
public:
  // Keeps references only, so the drawer and the widget must both be alive whenever a click
  // arrives.
  CToggleClick(CToggleDrawer& drawer, ILightWidget& widget) : mDrawer(drawer), mWidget(widget) {}
  void OnLeftClick(IMouseEvent const&) override
  {
    mDrawer.mOn = !mDrawer.mOn;
    // Changing mOn draws nothing by itself; the redraw makes the new state visible.
    mWidget.Redraw();
  }

private:
  CToggleDrawer& mDrawer;
  ILightWidget& mWidget;
};

// A plain native widget with its own drawer: a blue panel with a light frame.
class CPanelDrawer : public Graphics::C2DGraphicsBase
{
public:
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) override
  {
    const C2DSize size = GetSize();
    surface.SetFillColor(CColor(200, 210, 235));
    surface.FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
    surface.SetFillColor(CColor(60, 90, 200));
    // The inset of 4 leaves the first fill showing as the frame; a 110 x 120 panel gets a 102 x
    // 112 blue area.
    surface.FillRectangle(C2DRectangle(4, 4, size.mWidth - 8, size.mHeight - 8));
  }
  bool HitTest(C2DPoint const&) override { return true; }
  bool IsTransparent() override { return false; }
};

class CPanelWidget : public CWidget
{
public:
  bool CreateNative(IWidget* parent) override { return CreateNativeInWidget(parent); }
  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

private:
  CPanelDrawer mDrawer;
};

class CDemoWindow : public CWindow
{
public:
  bool CreateNative(void* parentWindow) override { return CreateDialogPanel(parentWindow); }
};

// A 48 x 48 image of four coloured quarters.
Graphics::ISharedImage* NewQuartersImage()
{
  // The caller owns the returned image. The result is null when the bitmap's image is not an
  // ISharedImage.
  Graphics::CDIBBitmap bitmap(C2DSize(48, 48), 32);
  if (Graphics::IDrawSurface* surface = bitmap.CreateDrawSurface())
  {
    const CColor colors[] = {CColor(220, 60, 50), CColor(240, 190, 40), CColor(50, 150, 220), CColor(90, 60, 160)};
    for (int i = 0; i < 4; ++i)
    {
      surface->SetFillColor(colors[i]);
      // i % 2 picks the column and i / 2 the row, so i = 2 fills the quarter at (0, 24).
      surface->FillRectangle(C2DRectangle((i % 2) * 24, (i / 2) * 24, 24, 24));
    }
    // The surface is released before the image is made from the bitmap.
    delete surface;
  }
  Graphics::IImage* image = bitmap.CreateImage();
  Graphics::ISharedImage* shared = dynamic_cast<Graphics::ISharedImage*>(image);
  // A failed cast leaves image as the sole pointer to the object, so it is deleted here; if image
  // is itself null, the delete does nothing.
  if (shared == nullptr)
    delete image;
  return shared;
}

typedef Core::TValue<char const*, Core::CEventProvider> CTextValue;

// Relative to the root light widget, not to the window; GetToggleCentre adds the adapter's
// position.
const C2DRectangle kToggleRect(70, 10, 60, 30);
// The adapter's place: the row's margins.
const C2DPoint kAdapterPlace(10, 20);

} // namespace

// Members are destroyed in reverse order of declaration, which alone would free mImage and
// mToggleClick before the adapter. The demo's destructor therefore releases the layout and the
// adapter by hand first.
struct CWidgetsDemo::SParts
{
  SParts() : mText("Tolvane Mixer") {}
  CTextValue mText;
  CDemoWindow mWindow;
  CLightWidgetAdapter* mAdapter = nullptr;  // owned by the layout of the demo (below)
  std::unique_ptr<CLightWidgetAdapter> mAdapterHolder;
  CPanelWidget mPanel;
  // Borrowed: the toggle's CDemoLight owns the drawer, so this is valid only as long as that
  // widget lives.
  CToggleDrawer* mToggle = nullptr;
  std::unique_ptr<CToggleClick> mToggleClick;
  std::unique_ptr<Graphics::ISharedImage> mImage;
  std::unique_ptr<Layout::CGroupLayoutCell> mLayout;
};

CWidgetsDemo::CWidgetsDemo() : mParts(new SParts)
{
  SParts& parts = *mParts;
  parts.mWindow.SetSize(C2DSize(kWidgetsDemoWidth, kWidgetsDemoHeight));
  parts.mWindow.SetPosition(C2DPoint(200, 200));
  parts.mWindow.SetTitle("widgets_demo");
  parts.mWindow.Create(static_cast<void*>(nullptr));

  CDemoLight* root = new CDemoLight(new Graphics::CColorDrawer(CColor(250, 250, 250), true), C2DRectangle(0, 0, 180, 120));
  Graphics::CImageGraphics* image = new Graphics::CImageGraphics(true);
  parts.mImage.reset(NewQuartersImage());
  // Without a shared image the widget is still added, just with no image set.
  if (parts.mImage != nullptr)
    image->SetImage(*parts.mImage, nullptr);
  root->AddChild(new CDemoLight(image, C2DRectangle(10, 10, 48, 48)), 1);
  parts.mToggle = new CToggleDrawer;
  CDemoLight* toggle = new CDemoLight(parts.mToggle, kToggleRect);
  parts.mToggleClick.reset(new CToggleClick(*parts.mToggle, *toggle));
  // The handler gets a plain pointer; mToggleClick keeps the ownership.
  toggle->GetMouseHandler().SetDelegate(parts.mToggleClick.get());
  root->AddChild(toggle, 1);
  Graphics::CTextDrawer* label = new Graphics::CTextDrawer(parts.mText);
  label->SetTextColor(CColor(20, 20, 20));
  label->SetTransparent(true);
  label->SetAutoSize(false);
  // The label constants are in window content coordinates, while a child's are relative to the
  // root. Subtracting the adapter's place turns (20, 90) into (10, 70).
  root->AddChild(new CDemoLight(label, C2DRectangle(kWidgetsDemoLabelX - kAdapterPlace.mX,
                                                    kWidgetsDemoLabelY - kAdapterPlace.mY, kWidgetsDemoLabelWidth,
                                                    kWidgetsDemoLabelHeight)),
                 1);
  parts.mAdapterHolder.reset(new CLightWidgetAdapter(root, 1));
  parts.mAdapter = parts.mAdapterHolder.get();

  IWidget* content = parts.mWindow.GetContentWidget();
  parts.mAdapter->Create(content);
  parts.mPanel.SetSize(C2DSize(110, 120));
  parts.mPanel.Create(content);

  // A row with margins 10 x 20 and a spacing of 10, holding both widgets' cells.
  parts.mLayout.reset(new Layout::CGroupLayoutCell(C2DSize(kWidgetsDemoWidth, kWidgetsDemoHeight), kAdapterPlace.mX,
                                                   kAdapterPlace.mY, 10, 0));
  parts.mLayout->AddCell(new CWidgetLayoutCell(parts.mAdapter, 0, 0, 0, 2), nullptr, 1);
  parts.mLayout->AddCell(new CWidgetLayoutCell(&parts.mPanel, 0, 0, 0, 2), nullptr, 1);
  // The row fills the window exactly: 10 + 180 + 10 + 110 + 10 = 320 across and 20 + 120 + 20 =
  // 160 down. A change to either widget's size must keep these sums in step with the window size.
  parts.mLayout->Layout(C2DPoint(0, 0));
}

CWidgetsDemo::~CWidgetsDemo()
{
  // The layout goes first because its cells were built with pointers to the adapter and the panel.
  mParts->mLayout.reset();
  mParts->mAdapterHolder.reset();
}

void* CWidgetsDemo::GetWindow()
{
  return mParts->mWindow.GetNativeHandle();
}

// With the adapter at (10, 20) this gives (10 + 70 + 30, 20 + 10 + 15) = (110, 45).
C2DPoint CWidgetsDemo::GetToggleCentre() const
{
  const C2DPoint place = mParts->mAdapter->GetPosition();
  return C2DPoint(place.mX + kToggleRect.mX + kToggleRect.mWidth / 2,
                  place.mY + kToggleRect.mY + kToggleRect.mHeight / 2);
}

void CWidgetsDemo::ClickToggle()
{
  id window = static_cast<id>(GetWindow());
  const C2DPoint centre = GetToggleCentre();
  // AppKit window coordinates start at the bottom, so y is flipped: 45 from the top becomes 160 -
  // 1 - 45 = 114.
  const NSPoint base{static_cast<CGFloat>(centre.mX), static_cast<CGFloat>(kWidgetsDemoHeight - 1 - centre.mY)};
  Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, base, 1, 0);
  // The button is released at the point where it was pressed, so the pair forms one click on the
  // toggle.
  Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, base, 1, 0);
}

bool CWidgetsDemo::IsOpen() const
{
  return mParts->mWindow.IsCreated();
}

bool CWidgetsDemo::IsToggleOn() const
{
  return mParts->mToggle->mOn;
}

} // namespace GUI
} // namespace Corvel
