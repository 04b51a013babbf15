/*
 * Checks simple light widgets by their size, by what they paint and by whether they delete a
 * drawer given to them. The paint tests draw a widget over a bitmap of known colour and read one
 * pixel back, so an untouched pixel proves that nothing was filled there.
 */
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/Graphics/CBitmap.h"
#include "GUI/LightWidgetTestSupport.h"

namespace CSimpleLightWidgetsTestUnit {
namespace {

using LightWidgetTestSupport::C2DPoint;
using LightWidgetTestSupport::C2DRectangle;
using LightWidgetTestSupport::C2DSize;
using LightWidgetTestSupport::CColor;
using LightWidgetTestSupport::CCountingDrawer;
using LightWidgetTestSupport::CRecordingSurface;
using namespace Corvel;
using GUI::LightWidgets::CBitmapLightWidget;
using GUI::LightWidgets::CGraphicsLightWidget;
using GUI::LightWidgets::CTextLightWidget;

// A drawer that counts its deletions.
class CCountedDrawer : public CCountingDrawer
{
public:
  explicit CCountedDrawer(int& deleted) : CCountingDrawer(CColor(1, 2, 3), false), mDeleted(deleted) {}
  ~CCountedDrawer() override { ++mDeleted; }
  // Refers to the test's own counter, which must be declared before the drawer so that it still
  // exists when the destructor raises it.
  int& mDeleted;
};

const CColor kPaper(10, 200, 30);

// Paints the widget's drawer into a 60 x 30 bitmap filled with kPaper first; the pixel at (1, 1).
CColor PaintCorner(GUI::ILightWidget& widget, int* fills = nullptr)
{
  Graphics::CDIBBitmap bitmap(C2DSize(60, 30), 32);
  std::unique_ptr<Graphics::IDrawSurface> target(bitmap.CreateDrawSurface());
  target->SetFillColor(kPaper);
  target->FillRectangle(C2DRectangle(0, 0, 60, 30));
  // Wrapped only after the paper has been filled directly through target, so mFills counts the
  // widget's fills alone.
  CRecordingSurface surface(*target);
  widget.GetGraphics()->Draw(surface, nullptr);
  if (fills != nullptr)
    *fills = surface.mFills;
  // Drawing is ended before the pixels are read; surface still refers to target but is not used
  // again.
  target.reset();
  return std::unique_ptr<Graphics::IRGBPixelAccess>(bitmap.CreatePixelAccess())->GetPixel(C2DPoint(1, 1));
}

TEST(CGraphicsLightWidgetTest, OwnershipDecidesWhetherTheDrawerGoes)
{
  int deleted = 0;
  CCountedDrawer lent(deleted);
  lent.SetSize(C2DSize(12, 7));
  {
    // The second argument decides ownership: with 0 the drawer outlives the widget, with 1 the
    // widget deletes it.
    CGraphicsLightWidget widget(&lent, 0);
    EXPECT_EQ(widget.GetSize(), C2DSize(12, 7));
  }
  EXPECT_EQ(deleted, 0);
  lent.SetSize(C2DSize(3, 3));  // still alive
  {
    CGraphicsLightWidget widget(new CCountedDrawer(deleted), 1);
  }
  EXPECT_EQ(deleted, 1);
}

TEST(CTextLightWidgetTest, OpaqueFillsWithTheControlBackgroundTransparentDoesNot)
{
  // The colour is unpacked from the lowest byte up as red, green, blue: 0x00332211 would give red
  // 0x11, green 0x22 and blue 0x33.
  const uint32_t system = GUI::GetSystemColor(3);
  const CColor control(static_cast<uint8_t>(system & 0xFF), static_cast<uint8_t>((system >> 8) & 0xFF),
                       static_cast<uint8_t>((system >> 16) & 0xFF));
  // If both colours were equal, a filled corner could not be told from bare paper.
  ASSERT_NE(control, kPaper);
  CTextLightWidget opaque(false);
  opaque.GetTextValue().SetValue("Gain");
  EXPECT_GT(opaque.GetSize().mWidth, 0);
  EXPECT_EQ(PaintCorner(opaque), control);
  CTextLightWidget transparent(true);
  transparent.GetTextValue().SetValue("Gain");
  EXPECT_EQ(PaintCorner(transparent), kPaper);
}

TEST(CBitmapLightWidgetTest, WithoutAnImageItIsEmptyAndDrawsNothing)
{
  CBitmapLightWidget widget;
  EXPECT_EQ(widget.GetSize(), C2DSize(0, 0));
  // Starts at -1, so a final 0 must have been written by PaintCorner.
  int fills = -1;
  EXPECT_EQ(PaintCorner(widget, &fills), kPaper);
  EXPECT_EQ(fills, 0);
}

} // namespace
} // namespace CSimpleLightWidgetsTestUnit
