#pragma once
// Ready-made light widgets that only choose their drawer: CBitmapLightWidget (an image drawer, hit-testable),
// CGraphicsLightWidget (a drawer given to it, owned or lent) and CTextLightWidget (a text drawer over a text
// value of its own, on the control background colour unless transparent).

#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace Corvel {
namespace GUI {
namespace LightWidgets {

class CBitmapLightWidget : public CLightWidget
{
public:
  CBitmapLightWidget();
  ~CBitmapLightWidget() override;
  Graphics::I2DGraphics* GetGraphics() override { return &mImage; }
  // Image, mask, draw mode and fitting are set through the drawer.
  Graphics::CImageGraphics& GetImageGraphics() { return mImage; }

private:
  Graphics::CImageGraphics mImage;
};

class CGraphicsLightWidget : public CLightWidget
{
public:
  // ownership 1: the widget deletes the drawer.
  CGraphicsLightWidget(Graphics::I2DGraphics* graphics, int ownership);
  ~CGraphicsLightWidget() override;
  Graphics::I2DGraphics* GetGraphics() override { return mGraphics.Get(); }

private:
  Core::TOwnership<Graphics::I2DGraphics> mGraphics;
};

class CTextLightWidget : public CLightWidget
{
public:
  explicit CTextLightWidget(bool transparent);
  ~CTextLightWidget() override;
  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  // The shown text; the drawer resizes and redraws itself when it changes.
  DataModel::CCaptureText& GetTextValue() { return mText; }
  Graphics::CTextDrawer& GetTextDrawer() { return mDrawer; }

private:
  DataModel::CCaptureText mText;
  Graphics::CTextDrawer mDrawer;
};

} // namespace LightWidgets
} // namespace GUI
} // namespace Corvel
