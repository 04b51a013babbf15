/*
 * Checks a cache that loads images, masks and masked images by path and hands out shared handles
 * to them. The tests write tiny PNG files, ask for them, rewrite the files behind the cache's back
 * and look at the colours that come back: old colours mean a cached image, new ones mean the file
 * was read again. Reference counts and equal native handles show what is shared. The handles
 * returned belong to the caller, while the cache keeps a share of its own until a purge.
 */
#include "Corvel/Graphics/CGraphicResourcesManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/IImage.h"

namespace CGraphicResourcesManagerTestUnit {
namespace {

namespace Graphics = Corvel::Graphics;
using Corvel::Core::C2DPoint;
using Corvel::Core::C2DSize;
using Graphics::CColor;
using Graphics::CGraphicResourcesManager;
using Graphics::ISharedBitmap;
using Graphics::ISharedImage;

// One PNG file: IHDR colour type and depth, the rows as stored, an optional palette and tRNS chunk.
struct SPng
{
  int mWidth = 2;
  int mHeight = 1;
  int mColorType = PNG_COLOR_TYPE_RGB;
  int mBitDepth = 8;
  // Bytes exactly as libpng stores a row, so each row must hold enough for the width, depth and
  // colour type: 6 bytes for 2 RGB pixels, but 1 byte for 2 pixels of 4-bit grey.
  std::vector<std::vector<uint8_t>> mRows;
  std::vector<png_color> mPalette;
  std::vector<uint8_t> mTransparency;
};

bool WritePng(std::string const& path, SPng const& layout)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports an error by jumping back to this point, where the
  // writer is freed and the file closed.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.mWidth), static_cast<png_uint_32>(layout.mHeight),
               layout.mBitDepth, layout.mColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes these chunks to
  // the file.
  if (!layout.mPalette.empty())
    png_set_PLTE(png, info, layout.mPalette.data(), static_cast<int>(layout.mPalette.size()));
  if (!layout.mTransparency.empty())
    png_set_tRNS(png, info, layout.mTransparency.data(), static_cast<int>(layout.mTransparency.size()), nullptr);
  png_write_info(png, info);
  // libpng takes an array of non-const row pointers; the rows are just read while writing.
  std::vector<png_bytep> rows;
  for (auto const& row : layout.mRows)
    rows.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written only on closing, so a failed close also counts as a failed write.
  return std::fclose(file) == 0;
}

// Two opaque RGB pixels.
SPng Rgb(CColor const& first, CColor const& second)
{
  SPng layout;
  // One row of 6 bytes, which fits the default layout of 2 x 1 pixels in 8-bit RGB.
  layout.mRows = {{first.mRed, first.mGreen, first.mBlue, second.mRed, second.mGreen, second.mBlue}};
  return layout;
}

// The image's pixel colours, drawn on a white 32-bit bitmap.
std::vector<CColor> Colours(Graphics::IImage const& image)
{
  C2DSize const size = image.GetSize();
  Graphics::CDIBBitmap bitmap(size, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
  surface->SetFillColor(CColor(255, 255, 255));
  // White goes down first, so transparent pixels of the image come out white and half-transparent
  // ones as a mix.
  surface->FillRectangle(Corvel::Core::C2DRectangle(0, 0, size.mWidth, size.mHeight));
  surface->DrawImage(image, C2DPoint(0, 0), C2DPoint(0, 0), size);
  std::unique_ptr<Graphics::IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  std::vector<CColor> colours;
  // Row by row, so the colour of (x, y) is at y * width + x; for the 2 x 1 test images, index 1 is
  // the right pixel.
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      colours.push_back(access->GetPixel(C2DPoint(x, y)));
  return colours;
}

// Gives each test a fresh cache and removes the files it wrote when the test ends, even after a
// failed check.
class ResourceCache : public ::testing::Test
{
protected:
  std::string Path(char const* name) const { return ::testing::TempDir() + "lw_cache_" + name; }
  std::string Write(char const* name, SPng const& layout)
  {
    std::string const path = Path(name);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(WritePng(path, layout)) << path;
    // A file written twice is listed twice; the second removal finds nothing and its result is
    // ignored.
    mFiles.push_back(path);
    return path;
  }
  ~ResourceCache() override
  {
    for (std::string const& file : mFiles)
      std::remove(file.c_str());
  }

  CGraphicResourcesManager mCache;
  std::vector<std::string> mFiles;
};

TEST_F(ResourceCache, AnEmptyPathGivesNullAndStoresNothing)
{
  // Starts at true so that the false below proves the flag was written.
  bool hasAlpha = true;
  EXPECT_EQ(nullptr, mCache.GetImage("", &hasAlpha));
  EXPECT_FALSE(hasAlpha);
  // A null path is treated like an empty one, and the flag pointer may be left out.
  EXPECT_EQ(nullptr, mCache.GetImage(nullptr));
  EXPECT_EQ(nullptr, mCache.GetBitmap(""));
  EXPECT_EQ(nullptr, mCache.GetAlphaBitmap(""));
  EXPECT_EQ(nullptr, mCache.GetMaskedImage("", "mask.png"));
  EXPECT_EQ(0u, mCache.GetImageCount());
  EXPECT_EQ(0u, mCache.GetBitmapCount());
}

TEST_F(ResourceCache, APathAskedTwiceIsReadOnceAndSharesOneNativeImage)
{
  std::string const path = Write("twice.png", Rgb(CColor(10, 20, 30), CColor(40, 50, 60)));
  std::unique_ptr<ISharedImage> first(mCache.GetImage(path.c_str()));
  ASSERT_NE(nullptr, first);
  Write("twice.png", Rgb(CColor(200, 0, 0), CColor(200, 0, 0)));  // rewritten: the cache does not look again
  std::unique_ptr<ISharedImage> second(mCache.GetImage(path.c_str()));
  ASSERT_NE(nullptr, second);
  // Two separate handles, each deleted by its owner, around one native image.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetNativeImage(), second->GetNativeImage());
  // The two handles here and the cache's own make 3.
  EXPECT_EQ(3, second->GetRefCount());
  EXPECT_EQ(CColor(10, 20, 30), Colours(*second)[0]);
  EXPECT_EQ(1u, mCache.GetImageCount());
}

TEST_F(ResourceCache, PurgeKeepsImagesHeldElsewhereAndDropsTheOthers)
{
  std::string const held = Write("held.png", Rgb(CColor(1, 2, 3), CColor(1, 2, 3)));
  std::string const dropped = Write("dropped.png", Rgb(CColor(4, 5, 6), CColor(4, 5, 6)));
  std::unique_ptr<ISharedImage> widgetsImage(mCache.GetImage(held.c_str()));
  // Loads the image and gives the handle back at once, so the cache is left as its sole holder.
  delete mCache.GetImage(dropped.c_str());
  std::unique_ptr<ISharedBitmap> widgetsMask(mCache.GetBitmap(held.c_str()));
  delete mCache.GetBitmap(dropped.c_str());
  EXPECT_EQ(2u, mCache.GetBitmapCount());

  // Without the full flag, the purge drops loaded entries that nobody else holds. The held image
  // and mask stay, so both counts go from 2 to 1.
  mCache.Purge(false);
  EXPECT_EQ(1u, mCache.GetImageCount());
  EXPECT_EQ(1u, mCache.GetBitmapCount());
  // Both files get new colours, so a second reading of either one would be visible.
  Write("held.png", Rgb(CColor(100, 100, 100), CColor(100, 100, 100)));
  Write("dropped.png", Rgb(CColor(200, 200, 200), CColor(200, 200, 200)));

  std::unique_ptr<ISharedImage> again(mCache.GetImage(held.c_str()));
  EXPECT_EQ(widgetsImage->GetNativeImage(), again->GetNativeImage());
  EXPECT_EQ(CColor(1, 2, 3), Colours(*again)[0]);
  std::unique_ptr<ISharedImage> reloaded(mCache.GetImage(dropped.c_str()));
  EXPECT_EQ(CColor(200, 200, 200), Colours(*reloaded)[0]);
  // Loaded again and stored again: one reference here, one in the cache.
  EXPECT_EQ(2, reloaded->GetRefCount());

  std::unique_ptr<ISharedBitmap> maskAgain(mCache.GetBitmap(held.c_str()));
  EXPECT_EQ(widgetsMask->GetNativeBitmap(), maskAgain->GetNativeBitmap());
  // Masks are 8-bit, although the file is RGB.
  EXPECT_EQ(8, maskAgain->GetBitsPerPixel());
}

TEST_F(ResourceCache, AMissingFileStaysMissingUntilAFullPurge)
{
  std::string const path = Path("late.png");
  // Removes what an earlier run may have left behind, so the first request really fails.
  std::remove(path.c_str());
  EXPECT_EQ(nullptr, mCache.GetImage(path.c_str()));
  EXPECT_TRUE(mCache.HasImageEntry(path.c_str()));  // the failure is remembered
  Write("late.png", Rgb(CColor(9, 9, 9), CColor(9, 9, 9)));
  // The file exists now, but the remembered failure answers first. It also stops the request for a
  // bitmap of this path, which leaves no bitmap entry.
  EXPECT_EQ(nullptr, mCache.GetImage(path.c_str()));
  EXPECT_EQ(nullptr, mCache.GetBitmap(path.c_str()));
  EXPECT_EQ(0u, mCache.GetBitmapCount());
  // A normal purge keeps remembered failures; the full one below forgets them, so the file is read
  // at last.
  mCache.Purge(false);
  EXPECT_EQ(nullptr, mCache.GetImage(path.c_str()));
  mCache.Purge(true);
  std::unique_ptr<ISharedImage> image(mCache.GetImage(path.c_str()));
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(CColor(9, 9, 9), Colours(*image)[0]);
}

TEST_F(ResourceCache, AlphaMasksExistOnlyForImagesWithTransparentPixels)
{
  std::string const opaque = Write("opaque.png", Rgb(CColor(1, 1, 1), CColor(2, 2, 2)));
  SPng rgba;
  rgba.mColorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Two RGBA pixels, the first opaque and the second with alpha 100.
  rgba.mRows = {{10, 20, 30, 255, 40, 50, 60, 100}};
  std::string const transparent = Write("transparent.png", rgba);

  bool hasAlpha = true;
  delete mCache.GetImage(opaque.c_str(), &hasAlpha);
  EXPECT_FALSE(hasAlpha);
  EXPECT_EQ(nullptr, mCache.GetAlphaBitmap(opaque.c_str()));
  // Asking for the mask of an opaque image gives null and leaves no entry behind.
  EXPECT_EQ(0u, mCache.GetBitmapCount());

  std::unique_ptr<ISharedBitmap> mask(mCache.GetAlphaBitmap(transparent.c_str()));
  ASSERT_NE(nullptr, mask);
  EXPECT_EQ(8, mask->GetBitsPerPixel());
  std::unique_ptr<Graphics::IRGBPixelAccess> access(mask->CreatePixelAccess());
  EXPECT_EQ(CColor(255, 255, 255), access->GetPixel(C2DPoint(0, 0)));
  // The mask holds the alpha values as grey, so alpha 100 reads back as (100, 100, 100).
  EXPECT_EQ(CColor(100, 100, 100), access->GetPixel(C2DPoint(1, 0)));
  std::unique_ptr<ISharedBitmap> again(mCache.GetAlphaBitmap(transparent.c_str()));
  EXPECT_EQ(mask->GetNativeBitmap(), again->GetNativeBitmap());
  // Shared by the two handles and the cache. The pixel access, still alive here, does not count.
  EXPECT_EQ(3, again->GetShareCount());
  // Set to false this time, because the call is expected to write true.
  hasAlpha = false;
  delete mCache.GetImage(transparent.c_str(), &hasAlpha);
  EXPECT_TRUE(hasAlpha);
}

TEST_F(ResourceCache, GreyAndPalettePngsGiveTheColoursOfTheirRgbTwins)
{
  std::string const rgb = Write("twin_rgb.png", Rgb(CColor(0, 0, 0), CColor(119, 119, 119)));
  SPng grey;
  grey.mColorType = PNG_COLOR_TYPE_GRAY;
  grey.mRows = {{0, 119}};
  std::string const greyPath = Write("twin_grey.png", grey);
  SPng greyNibbles;  // 4-bit grey: 0 and 7 of 15 scale to 0 and 119
  greyNibbles.mColorType = PNG_COLOR_TYPE_GRAY;
  greyNibbles.mBitDepth = 4;
  // Two pixels in one byte, the left one in the upper half: 0, then 7, and 7 * 255 / 15 = 119.
  greyNibbles.mRows = {{0x07}};
  std::string const nibblesPath = Write("twin_grey4.png", greyNibbles);
  SPng palette;
  palette.mColorType = PNG_COLOR_TYPE_PALETTE;
  palette.mPalette = {png_color{0, 0, 0}, png_color{119, 119, 119}};
  // The row holds palette indices: entry 0 is black, entry 1 is grey 119.
  palette.mRows = {{0, 1}};
  std::string const palettePath = Write("twin_palette.png", palette);

  std::unique_ptr<ISharedImage> reference(mCache.GetImage(rgb.c_str()));
  ASSERT_NE(nullptr, reference);
  std::vector<CColor> const expected = Colours(*reference);
  for (std::string const& path : {greyPath, nibblesPath, palettePath})
  {
    bool hasAlpha = true;
    std::unique_ptr<ISharedImage> image(mCache.GetImage(path.c_str(), &hasAlpha));
    ASSERT_NE(nullptr, image) << path;
    EXPECT_FALSE(hasAlpha) << path;
    EXPECT_EQ(expected, Colours(*image)) << path;
  }
}

TEST_F(ResourceCache, MaskedImagesCombineTwoFilesAndAMissingMaskGivesThePlainImage)
{
  std::string const image = Write("masked_image.png", Rgb(CColor(200, 100, 50), CColor(200, 100, 50)));
  std::string const mask = Write("masked_mask.png", Rgb(CColor(255, 255, 255), CColor(0, 0, 0)));
  std::string const missingMask = Path("masked_missing.png");
  std::remove(missingMask.c_str());

  bool hasAlpha = true;
  std::unique_ptr<ISharedImage> plain(mCache.GetMaskedImage(image.c_str(), missingMask.c_str(), &hasAlpha));
  ASSERT_NE(nullptr, plain);
  EXPECT_FALSE(hasAlpha);
  EXPECT_EQ(CColor(200, 100, 50), Colours(*plain)[1]);
  // With the mask missing, nothing is stored under the combined key, which is the image path,
  // "<+>" and the mask path.
  EXPECT_FALSE(mCache.HasImageEntry((image + "<+>" + missingMask).c_str()));

  std::unique_ptr<ISharedImage> withoutMask(mCache.GetMaskedImage(image.c_str(), "", &hasAlpha));
  // An empty mask path leads to the same native image as a missing mask file, so the plain image
  // is shared and not loaded twice.
  EXPECT_EQ(plain->GetNativeImage(), withoutMask->GetNativeImage());

  std::unique_ptr<ISharedImage> masked(mCache.GetMaskedImage(image.c_str(), mask.c_str(), &hasAlpha));
  ASSERT_NE(nullptr, masked);
  EXPECT_TRUE(hasAlpha);
  EXPECT_TRUE(mCache.HasImageEntry((image + "<+>" + mask).c_str()));
  std::vector<CColor> const colours = Colours(*masked);
  EXPECT_EQ(CColor(200, 100, 50), colours[0]);   // white mask: opaque
  EXPECT_EQ(CColor(255, 255, 255), colours[1]);  // black mask: the white background shows
  std::unique_ptr<ISharedImage> again(mCache.GetMaskedImage(image.c_str(), mask.c_str()));
  // The combined image is cached like a plain one, so the two files are not combined again.
  EXPECT_EQ(masked->GetNativeImage(), again->GetNativeImage());

  // A missing image is remembered under the combined key; the remembered failure leaves the flag alone.
  std::string const missingImage = Path("masked_no_image.png");
  std::remove(missingImage.c_str());
  // A missing image is an error, where a missing mask was not: the result is null, and the failure
  // is stored.
  EXPECT_EQ(nullptr, mCache.GetMaskedImage(missingImage.c_str(), mask.c_str()));
  EXPECT_TRUE(mCache.HasImageEntry((missingImage + "<+>" + mask).c_str()));
  hasAlpha = true;
  EXPECT_EQ(nullptr, mCache.GetMaskedImage(missingImage.c_str(), mask.c_str(), &hasAlpha));
  EXPECT_TRUE(hasAlpha);
}

} // namespace
} // namespace CGraphicResourcesManagerTestUnit
