/*
 * Checks a box drawn from nine image pieces: corners of fixed size, and edges and a centre that
 * are tiled or stretched over the rest. The fixture makes plain images in nine different colours,
 * so a pixel read back from a canvas tells which piece painted it. Setting an image asks for a
 * redraw but does not move the pieces; SetSize computes their positions and sizes, so the tests
 * call it after the images are set. Further tests cover update regions, transparency, piece
 * suffixes and the widget that wraps the drawer.
 */
#include "Corvel/DataModel/GUIWidgets/CImageGroupBoxGraphics.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/GUIWidgets/CGUIImageGroupBox.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace CImageGroupBoxGraphicsTestUnit {
namespace {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::DataModel::GUIWidgets::CGUIImageGroupBox;
using Corvel::DataModel::GUIWidgets::CImageGroupBoxGraphics;
using Corvel::Graphics::CColor;
using Corvel::Graphics::CDIBBitmap;
using Corvel::Graphics::CSimple2DRegion;
using Corvel::Graphics::IDrawSurface;
using Corvel::Graphics::IRGBPixelAccess;
using Corvel::Graphics::ISharedImage;

// Paints a temporary 32-bit bitmap through colour(x, y) and hands back an image made from it,
// owned by the caller. With a 0 x 0 size the loops do not run, which gives the empty image used in
// the transparency test.
std::unique_ptr<ISharedImage> MakeImage(C2DSize const& size, std::function<CColor(int, int)> const& colour)
{
  CDIBBitmap bitmap(size, 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      access->SetPixel(C2DPoint(x, y), colour(x, y));
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// Piece i is plain in colour (20 i, 10, 200 - 20 i).
CColor PieceColour(int index)
{
  // Over indexes 0 to 8 red runs from 0 to 160 and blue from 200 to 40, so both fit in a byte and
  // no piece is white. Piece 4 is (80, 10, 120).
  return CColor(static_cast<uint8_t>(20 * index), 10, static_cast<uint8_t>(200 - 20 * index));
}

// The canvas starts out white, so white pixels are the ones the box left alone. mBitmap comes
// before the surface and the pixel access made from it, and so outlives them.
struct SCanvas
{
  explicit SCanvas(C2DSize const& size) : mBitmap(size, 32), mSurface(mBitmap.CreateDrawSurface())
  {
    mSurface->SetFillColor(CColor(255, 255, 255));
    mSurface->FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
    mAccess.reset(mBitmap.CreatePixelAccess());
  }
  CColor At(int x, int y) { return mAccess->GetPixel(C2DPoint(x, y)); }
  CDIBBitmap mBitmap;
  std::unique_ptr<IDrawSurface> mSurface;
  std::unique_ptr<IRGBPixelAccess> mAccess;
};

class CRedrawRecorder : public Corvel::Core::TIArgCommand<C2DRectangle const&>
{
public:
  void Execute(C2DRectangle const& rectangle) override { mRectangles.push_back(rectangle); }
  std::vector<C2DRectangle> mRectangles;
};

// Nine plain 10 x 10 pieces.
class ImageGroupBoxTest : public ::testing::Test
{
protected:
  ImageGroupBoxTest()
  {
    // mImages is declared before mBox, so the images live longer than the box that is given them.
    for (int i = 0; i < CImageGroupBoxGraphics::kPiecesCount; ++i)
      mImages.push_back(MakeImage(C2DSize(10, 10), [i](int, int) { return PieceColour(i); }));
  }
  void SetAllPieces()
  {
    for (int i = 0; i < CImageGroupBoxGraphics::kPiecesCount; ++i)
      mBox.SetNormalImage(i, *mImages[i], nullptr);
  }
  void ExpectPiece(int index, C2DPoint const& position, C2DSize const& size)
  {
    EXPECT_EQ(position.mX, mBox.GetPiecePosition(index).mX) << "piece " << index;
    EXPECT_EQ(position.mY, mBox.GetPiecePosition(index).mY) << "piece " << index;
    EXPECT_EQ(size.mWidth, mBox.GetPieceSize(index).mDx) << "piece " << index;
    EXPECT_EQ(size.mHeight, mBox.GetPieceSize(index).mDy) << "piece " << index;
  }

  std::vector<std::unique_ptr<ISharedImage>> mImages;
  CImageGroupBoxGraphics mBox;
};

TEST_F(ImageGroupBoxTest, LayoutOfNinePiecesIn100By60)
{
  SetAllPieces();
  mBox.SetSize(C2DSize(100, 60));
  ExpectPiece(0, C2DPoint(0, 0), C2DSize(10, 10));
  // The edges take what the corners leave: 100 - 10 - 10 = 80 across and 60 - 10 - 10 = 40 down.
  ExpectPiece(1, C2DPoint(10, 0), C2DSize(80, 10));
  ExpectPiece(2, C2DPoint(90, 0), C2DSize(10, 10));
  ExpectPiece(3, C2DPoint(0, 10), C2DSize(10, 40));
  ExpectPiece(4, C2DPoint(10, 10), C2DSize(80, 40));
  ExpectPiece(5, C2DPoint(90, 10), C2DSize(10, 40));
  ExpectPiece(6, C2DPoint(0, 50), C2DSize(10, 10));
  ExpectPiece(7, C2DPoint(10, 50), C2DSize(80, 10));
  ExpectPiece(8, C2DPoint(90, 50), C2DSize(10, 10));

  SCanvas canvas(C2DSize(100, 60));
  mBox.Draw(*canvas.mSurface, nullptr);
  struct SPixel
  {
    int mX, mY, mPiece;
  };
  // Mostly first and last pixels of pieces, so a border off by one shows: (9, 9) still belongs to
  // piece 0 and (10, 0) to piece 1.
  SPixel const pixels[] = {{0, 0, 0},   {9, 9, 0},   {10, 0, 1},  {89, 9, 1},  {90, 0, 2},  {0, 10, 3}, {9, 49, 3},
                           {10, 10, 4}, {89, 49, 4}, {50, 30, 4}, {99, 49, 5}, {0, 50, 6}, {10, 59, 7}, {99, 59, 8}};
  for (SPixel const& p : pixels)
    EXPECT_EQ(PieceColour(p.mPiece), canvas.At(p.mX, p.mY)) << "(" << p.mX << ", " << p.mY << ")";
  EXPECT_FALSE(mBox.IsTransparent());
  EXPECT_TRUE(mBox.HitTest(C2DPoint(50, 30)));
  // x = 100 is one past the last column and already outside.
  EXPECT_FALSE(mBox.HitTest(C2DPoint(100, 30)));
}

TEST_F(ImageGroupBoxTest, ABoxNarrowerThanItsCornersOverlapsThem)
{
  SetAllPieces();
  mBox.SetSize(C2DSize(15, 60));
  // 15 - 10 - 10 = -5 is raised to a width of 0. The right corner keeps its size and starts at 15
  // - 10 = 5, over the left one.
  ExpectPiece(1, C2DPoint(10, 0), C2DSize(0, 10));
  ExpectPiece(2, C2DPoint(5, 0), C2DSize(10, 10));
  ExpectPiece(4, C2DPoint(10, 10), C2DSize(0, 40));
  ExpectPiece(8, C2DPoint(5, 50), C2DSize(10, 10));
  mBox.SetSize(C2DSize(-4, -4));
  // Negative sizes are raised to 0, so the right and bottom corners start at 0 - 10 = -10.
  EXPECT_EQ(C2DSize(0, 0), mBox.GetSize());
  ExpectPiece(8, C2DPoint(-10, -10), C2DSize(10, 10));  // positions are not clamped
  ExpectPiece(4, C2DPoint(10, 10), C2DSize(0, 0));
}

TEST_F(ImageGroupBoxTest, UpdateRegionOverTheTopLeftCornerDrawsOnlyPieceZero)
{
  SetAllPieces();
  mBox.SetSize(C2DSize(100, 60));
  SCanvas canvas(C2DSize(100, 60));
  CSimple2DRegion region(C2DRectangle(0, 0, 10, 10));
  mBox.Draw(*canvas.mSurface, &region);
  EXPECT_EQ(PieceColour(0), canvas.At(5, 5));
  // Counting the non-white pixels shows that nothing outside the 10 x 10 region was touched.
  int painted = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      painted += canvas.At(x, y) == CColor(255, 255, 255) ? 0 : 1;
  EXPECT_EQ(100, painted);

  // A region across a corner and an edge draws only their overlap with it.
  SCanvas second(C2DSize(100, 60));
  // The region covers x 5 to 14 and y 2 to 4: columns 5 to 9 come from the corner and 10 to 14
  // from the top edge.
  CSimple2DRegion across(C2DRectangle(5, 2, 10, 3));
  mBox.Draw(*second.mSurface, &across);
  EXPECT_EQ(PieceColour(0), second.At(5, 2));
  EXPECT_EQ(PieceColour(1), second.At(14, 4));
  EXPECT_EQ(CColor(255, 255, 255), second.At(15, 4));
  EXPECT_EQ(CColor(255, 255, 255), second.At(10, 5));
}

TEST_F(ImageGroupBoxTest, StretchStretchesEdgesAndCentreButNotCorners)
{
  // Top edge and centre: two columns, red then green; corners keep their plain colours.
  std::unique_ptr<ISharedImage> twoColumns = MakeImage(C2DSize(2, 10), [](int x, int) {
    return x == 0 ? CColor(255, 0, 0) : CColor(0, 255, 0);
  });
  SetAllPieces();
  mBox.SetNormalImage(CImageGroupBoxGraphics::kTop, *twoColumns, nullptr);
  mBox.SetSize(C2DSize(100, 60));

  SCanvas tiled(C2DSize(100, 60));
  mBox.Draw(*tiled.mSurface, nullptr);
  EXPECT_EQ(CColor(255, 0, 0), tiled.At(10, 5));
  EXPECT_EQ(CColor(0, 255, 0), tiled.At(11, 5));
  // Tiling starts at x = 10, so even distances are red: 88 - 10 = 78.
  EXPECT_EQ(CColor(255, 0, 0), tiled.At(88, 5));

  CRedrawRecorder redraws;
  mBox.GetInvalidateEvent().AddListener(&redraws);
  mBox.SetFillMode(CImageGroupBoxGraphics::kFillStretch);
  mBox.SetFillMode(CImageGroupBoxGraphics::kFillStretch);
  // Setting the mode it already has asks for no second redraw.
  EXPECT_EQ(1u, redraws.mRectangles.size());
  mBox.GetInvalidateEvent().RemoveAllListenersOf(&redraws);

  SCanvas stretched(C2DSize(100, 60));
  mBox.Draw(*stretched.mSurface, nullptr);
  // Two columns over 80 pixels take 40 each, red up to x = 49 and green from 50. The probes keep
  // away from the middle, where scaling may blend them.
  EXPECT_EQ(CColor(255, 0, 0), stretched.At(15, 5));
  EXPECT_EQ(CColor(0, 255, 0), stretched.At(85, 5));
  EXPECT_EQ(PieceColour(0), stretched.At(0, 0));
  EXPECT_EQ(PieceColour(8), stretched.At(99, 59));
  EXPECT_EQ(PieceColour(4), stretched.At(50, 30));
}

TEST_F(ImageGroupBoxTest, OnlyACentreImageCoversTheBoxButIsTransparent)
{
  EXPECT_TRUE(mBox.IsTransparent());  // no images at all
  mBox.SetSize(C2DSize(30, 20));
  SCanvas empty(C2DSize(30, 20));
  mBox.Draw(*empty.mSurface, nullptr);
  EXPECT_EQ(CColor(255, 255, 255), empty.At(15, 10));
  EXPECT_FALSE(mBox.HitTest(C2DPoint(15, 10)));

  mBox.SetNormalImage(CImageGroupBoxGraphics::kCenter, *mImages[4], nullptr);
  mBox.SetSize(C2DSize(30, 20));
  // Without corner images nothing is held back at the borders, so the centre starts at (0, 0) and
  // takes the full size.
  ExpectPiece(4, C2DPoint(0, 0), C2DSize(30, 20));
  SCanvas canvas(C2DSize(30, 20));
  mBox.Draw(*canvas.mSurface, nullptr);
  EXPECT_EQ(PieceColour(4), canvas.At(0, 0));
  // The image is 10 x 10, so this far corner is reached only by tiling.
  EXPECT_EQ(PieceColour(4), canvas.At(29, 19));
  EXPECT_TRUE(mBox.IsTransparent());  // the pieces without image are
}

TEST_F(ImageGroupBoxTest, TransparencyOfOpaquePiecesWithEmptyImages)
{
  std::unique_ptr<ISharedImage> none = MakeImage(C2DSize(0, 0), [](int, int) { return CColor(0, 0, 0); });
  std::unique_ptr<ISharedImage> alpha = MakeImage(C2DSize(10, 10), [](int, int) { return CColor(1, 1, 1); });
  SetAllPieces();
  EXPECT_FALSE(mBox.IsTransparent());
  // The pixels are opaque and the alpha is 255, yet an alpha image alone makes the box count as
  // transparent.
  mBox.SetAlphaImage(CImageGroupBoxGraphics::kRight, *alpha, nullptr, 255);
  EXPECT_TRUE(mBox.IsTransparent());
  mBox.SetNormalImage(CImageGroupBoxGraphics::kRight, *none, nullptr);
  EXPECT_TRUE(mBox.IsTransparent());  // some but not all pieces are empty
  // Emptying the eight border pieces leaves the opaque centre to cover the whole box.
  for (int i = 0; i < CImageGroupBoxGraphics::kPiecesCount; ++i)
    if (i != CImageGroupBoxGraphics::kCenter)
      mBox.SetNormalImage(i, *none, nullptr);
  EXPECT_FALSE(mBox.IsTransparent());  // only the centre has an extent
  mBox.SetNormalImage(CImageGroupBoxGraphics::kCenter, *none, nullptr);
  EXPECT_TRUE(mBox.IsTransparent());
}

TEST_F(ImageGroupBoxTest, ImageSettersRedrawTheWholeBoxAndLayOutOnlyAtSetSize)
{
  mBox.SetSize(C2DSize(40, 30));
  CRedrawRecorder redraws;
  mBox.GetInvalidateEvent().AddListener(&redraws);
  mBox.SetNormalImage(0, *mImages[0], nullptr);
  mBox.SetNormalImage(0, *mImages[0], nullptr);
  mBox.SetNormalImage(9, *mImages[0], nullptr);   // no such piece
  mBox.SetNormalImage(-1, *mImages[0], nullptr);
  // Setting the same image twice redraws twice, while indexes 9 and -1 are ignored without a
  // redraw.
  ASSERT_EQ(2u, redraws.mRectangles.size());
  C2DRectangle const& whole = redraws.mRectangles[1];
  EXPECT_TRUE(whole.mX == 0 && whole.mY == 0 && whole.mWidth == 40 && whole.mHeight == 30);
  ExpectPiece(0, C2DPoint(0, 0), C2DSize(0, 0));
  // The size is the same as before, but the call still lays out the pieces.
  mBox.SetSize(C2DSize(40, 30));
  ExpectPiece(0, C2DPoint(0, 0), C2DSize(10, 10));
  mBox.GetInvalidateEvent().RemoveAllListenersOf(&redraws);
}

TEST(ImageGroupBox, PieceSuffixes)
{
  // Pieces are numbered row by row from the top left; index 9 is past the end and gives a null
  // pointer.
  char const* const suffixes[] = {"_top_left",    "_top",    "_top_right",   "_left", "_center",
                                  "_right",       "_bottom_left", "_bottom", "_bottom_right"};
  for (int i = 0; i < CImageGroupBoxGraphics::kPiecesCount; ++i)
    EXPECT_STREQ(suffixes[i], CImageGroupBoxGraphics::GetPieceSuffix(i)) << i;
  EXPECT_EQ(nullptr, CImageGroupBoxGraphics::GetPieceSuffix(9));
}

TEST(ImageGroupBox, WidgetShowsItsDrawerAndLetsTheMousePass)
{
  CGUIImageGroupBox box;
  EXPECT_FALSE(box.IsMouseSensitive());
  // The cast makes both sides the same interface pointer, so the addresses can be compared.
  EXPECT_EQ(static_cast<Corvel::Graphics::I2DGraphics*>(&box.GetImageGroupBoxGraphics()), box.GetGraphics());
  EXPECT_EQ(CImageGroupBoxGraphics::kFillTile, box.GetImageGroupBoxGraphics().GetFillMode());
  box.SetSize(C2DSize(50, 40));
  EXPECT_EQ(C2DSize(50, 40), box.GetImageGroupBoxGraphics().GetSize());
}

} // namespace
} // namespace CImageGroupBoxGraphicsTestUnit
