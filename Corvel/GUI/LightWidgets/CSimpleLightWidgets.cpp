/*
 * Joins each widget's drawer to the light-widget base in the constructor body and parts them in
 * the destructor body, the two points where the drawer member is alive and the class's own
 * GetGraphics override is in force.
 */
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"

#include "Corvel/GUI/GUIFunctions.h"

namespace Corvel {
namespace GUI {
namespace LightWidgets {

namespace {

// Splits the packed value from the lowest byte up: 0x00302010 gives the components 0x10, 0x20 and
// 0x30.
Graphics::CColor SystemColor(int which)
{
  const uint32_t value = GetSystemColor(which);
  return Graphics::CColor(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                          static_cast<uint8_t>((value >> 16) & 0xFF));
}

} // namespace

CBitmapLightWidget::CBitmapLightWidget() : mImage(true)
{
  ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
  DisconnectGraphics();
}

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, int ownership)
    : mGraphics(graphics, ownership)
{
  ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
  DisconnectGraphics();
}

// The drawer is built on mText, so mText must stay declared before mDrawer in the class.
CTextLightWidget::CTextLightWidget(bool transparent) : mText(""), mDrawer(mText)
{
  mDrawer.SetTransparent(transparent);
  mDrawer.SetBackgroundColor(SystemColor(3));
  mDrawer.SetTextColor(SystemColor(0));
  ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
  DisconnectGraphics();
}

} // namespace LightWidgets
} // namespace GUI
} // namespace Corvel
