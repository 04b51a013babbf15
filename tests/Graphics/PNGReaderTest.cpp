/*
 * Checks PNG decoding into premultiplied 32-bit words, and the refusal of input that is damaged,
 * too large or not a regular file. Fixtures are not stored: a test fills an SPNGSpec, EncodePNG
 * has libpng write it into memory, and Decode runs the reader on those bytes and copies out
 * pixels, size, alpha flag and error text. Tests of the path-based loaders put the same bytes into
 * temporary files, which they remove at the end.
 */
#include "Corvel/Graphics/PNGReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "Corvel/Graphics/BitmapContext.h"
#include "System/FifoTestSupport.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/ImageFunctions.h"
#include "Corvel/Graphics/NativeImage.h"
#include "Support/ThreadTime.h"

namespace Graphics = Corvel::Graphics;
using Corvel::Core::C2DSize;

namespace {

// What a fixture is made of: the IHDR fields, the rows as the file stores them, optional palette and
// transparency chunk.
struct SPNGSpec
{
  uint32_t mWidth = 1;
  uint32_t mHeight = 1;
  int mBitDepth = 8;
  int mColorType = PNG_COLOR_TYPE_RGB;
  int mInterlace = PNG_INTERLACE_NONE;
  // One entry per row, already packed at mBitDepth. Unless mHeaderOnly is set there must be
  // mHeight of them, since png_write_image takes that many row pointers.
  std::vector<std::vector<uint8_t>> mRows;
  std::vector<png_color> mPalette;
  // Alpha values for the first palette entries; entries beyond its end are opaque.
  std::vector<uint8_t> mTransparency;
  // Stops after the chunks before the pixels, so a file can claim a huge size without rows to back
  // it.
  bool mHeaderOnly = false;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
  // The pointer is the vector that EncodePNG passed to png_set_write_fn.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing is buffered, so there is nothing to do. It is still passed, because with a null flush
// function libpng falls back on its default, which takes the I/O pointer for a FILE.
void Flush(png_structp)
{
}

std::vector<uint8_t> EncodePNG(SPNGSpec const& spec)
{
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a non-zero value. The test is then marked as
  // failed but goes on, with an empty vector as the fixture.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "fixture could not be encoded";
    return std::vector<uint8_t>();
  }
  png_set_write_fn(png, &out, AppendBytes, Flush);
  png_set_IHDR(png, info, spec.mWidth, spec.mHeight, spec.mBitDepth, spec.mColorType, spec.mInterlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.mPalette.empty())
    png_set_PLTE(png, info, spec.mPalette.data(), static_cast<int>(spec.mPalette.size()));
  if (!spec.mTransparency.empty())
    png_set_tRNS(png, info, spec.mTransparency.data(), static_cast<int>(spec.mTransparency.size()), nullptr);
  // Writes the signature and the chunks set so far, so header, palette and transparency have to be
  // set before this call.
  png_write_info(png, info);
  if (!spec.mHeaderOnly)
  {
    std::vector<png_bytep> rows;
    // The cast is there because libpng's row pointers are not const.
    for (auto const& row : spec.mRows)
      rows.push_back(const_cast<png_bytep>(row.data()));
    // Goes through the Adam7 passes by itself when the header asks for interlacing, so mRows holds
    // full rows in both cases.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// The decoded pixels as native words (alpha << 24 | premultiplied r, g, b).
struct SDecoded
{
  bool mOk = false;
  bool mHasAlpha = false;
  C2DSize mSize;
  std::vector<uint32_t> mPixels;
  std::string mError;
};

SDecoded Decode(std::vector<uint8_t> const& data)
{
  SDecoded result;
  Corvel::Core::CCharString error;
  Graphics::NativeContextRef context = Graphics::ReadPNGData(data.data(), data.size(), &result.mHasAlpha, &error);
  // Copied before the null check so that a failed decode carries its message too.
  result.mError = error.GetText();
  if (context == nullptr)
    return result;
  result.mOk = true;
  result.mSize = Graphics::GetBitmapContextSize(context);
  // Widened before multiplying, so the product is not formed in 32 bits.
  size_t const count = static_cast<size_t>(result.mSize.mWidth) * static_cast<size_t>(result.mSize.mHeight);
  result.mPixels.resize(count);
  // One copy is enough because rows of 4-byte pixels follow each other without padding.
  std::memcpy(result.mPixels.data(), Graphics::GetBitmapContextData(context), count * 4);
  // The context does not free its pixels. Their address comes from the context, so they are freed
  // first and the context is released after.
  Graphics::DeallocatePixels(Graphics::GetBitmapContextData(context));
  Graphics::ReleaseNative(context);
  return result;
}

std::string WriteFile(char const* name, std::vector<uint8_t> const& data)
{
  std::string const path = ::testing::TempDir() + name;
  // Binary mode matters: the PNG signature contains line-end bytes that a text mode may translate.
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
  return path;
}

SPNGSpec RGBGradient(uint32_t width, uint32_t height, int interlace)
{
  SPNGSpec spec;
  spec.mWidth = width;
  spec.mHeight = height;
  spec.mInterlace = interlace;
  for (uint32_t y = 0; y < height; ++y)
  {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < width; ++x)
    {
      // At 9 x 7 the largest values are 160, 120 and 48. Larger images wrap modulo 256, which does
      // not matter where only success or failure is tested.
      row.push_back(static_cast<uint8_t>(x * 20));
      row.push_back(static_cast<uint8_t>(y * 20));
      row.push_back(static_cast<uint8_t>(x * y));
    }
    spec.mRows.push_back(row);
  }
  return spec;
}

TEST(PNGReaderTest, DecodesEveryColourTypeToPremultipliedNativeWords)
{
  struct SCase
  {
    char const* mName;
    SPNGSpec mSpec;
    std::vector<uint32_t> mExpected;
    bool mHasAlpha;
  };
  std::vector<SCase> cases;
  {
    SPNGSpec grey;
    grey.mWidth = 2;
    grey.mColorType = PNG_COLOR_TYPE_GRAY;
    grey.mRows = {{0, 200}};
    cases.push_back({"grey", grey, {0xFF000000u, 0xFFC8C8C8u}, false});
  }
  {
    SPNGSpec grey2;
    grey2.mWidth = 4;
    grey2.mBitDepth = 2;
    grey2.mColorType = PNG_COLOR_TYPE_GRAY;
    // 0x1B is 00 01 10 11 in binary, four samples in one byte. Scaling to 8 bits multiplies by 255
    // / 3 = 85, so sample 1 becomes 0x55.
    grey2.mRows = {{0x1B}}; // samples 0, 1, 2, 3
    cases.push_back({"2-bit grey scaled to full range", grey2,
                     {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}, false});
  }
  {
    SPNGSpec palette;
    palette.mWidth = 3;
    palette.mColorType = PNG_COLOR_TYPE_PALETTE;
    palette.mPalette = {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
    // Two alphas for three colours: red gets 128 and turns into 0x80800000, green gets 0 and loses
    // its colour altogether, and the third entry stays opaque.
    palette.mTransparency = {128, 0};
    palette.mRows = {{0, 1, 2}};
    cases.push_back({"palette with transparency chunk", palette, {0x80800000u, 0x00000000u, 0xFF0A141Eu}, true});
  }
  {
    SPNGSpec rgb16;
    rgb16.mBitDepth = 16;
    // Samples are stored high byte first, so 0xABCD, 0x1234 and 0xFFFF become AB, 12 and FF.
    rgb16.mRows = {{0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF}};
    cases.push_back({"16-bit keeps the high bytes", rgb16, {0xFFAB12FFu}, false});
  }
  {
    SPNGSpec rgba;
    rgba.mColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Alpha 51 is a fifth of 255, so 100, 50 and 200 become 20, 10 and 40, or 0x14, 0x0A and 0x28.
    rgba.mRows = {{100, 50, 200, 51}};
    cases.push_back({"RGBA premultiplied", rgba, {0x33140A28u}, true});
  }
  {
    // The alpha flag follows the pixels, not the colour type: an alpha channel whose one value is
    // 255 reports false.
    SPNGSpec greyAlpha;
    greyAlpha.mColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.mRows = {{255, 255}};
    cases.push_back({"opaque grey with alpha", greyAlpha, {0xFFFFFFFFu}, false});
  }
  for (SCase const& c : cases)
  {
    SDecoded const decoded = Decode(EncodePNG(c.mSpec));
    ASSERT_TRUE(decoded.mOk) << c.mName << ": " << decoded.mError;
    EXPECT_EQ(C2DSize(static_cast<int32_t>(c.mSpec.mWidth), static_cast<int32_t>(c.mSpec.mHeight)), decoded.mSize)
        << c.mName;
    EXPECT_EQ(c.mExpected, decoded.mPixels) << c.mName;
    EXPECT_EQ(c.mHasAlpha, decoded.mHasAlpha) << c.mName;
  }
}

TEST(PNGReaderTest, InterlacedImageDecodesLikeTheProgressiveOne)
{
  // Nine columns go beyond the 8 x 8 Adam7 pattern, and at this size none of the seven passes is
  // empty.
  SDecoded const plain = Decode(EncodePNG(RGBGradient(9, 7, PNG_INTERLACE_NONE)));
  SDecoded const interlaced = Decode(EncodePNG(RGBGradient(9, 7, PNG_INTERLACE_ADAM7)));
  ASSERT_TRUE(plain.mOk);
  ASSERT_TRUE(interlaced.mOk) << interlaced.mError;
  EXPECT_EQ(plain.mPixels, interlaced.mPixels);
  EXPECT_EQ(0xFF142802u, plain.mPixels[2 * 9 + 1]); // x 1, y 2: (20, 40, 2), opaque
}

TEST(PNGReaderTest, RefusesDamagedAndOversizedFiles)
{
  std::vector<uint8_t> const good = EncodePNG(RGBGradient(40, 30, PNG_INTERLACE_NONE));
  // Keeps the first half of the bytes, so the file breaks off before its end chunk.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  SDecoded const cut = Decode(truncated);
  EXPECT_FALSE(cut.mOk);
  EXPECT_FALSE(cut.mError.empty());
  EXPECT_FALSE(cut.mHasAlpha);

  // The decoded pixels would need 100000 * 100000 * 4 bytes, about 40 GB, so the refusal has to
  // come from the header alone.
  SPNGSpec huge;
  huge.mWidth = 100000;
  huge.mHeight = 100000;
  huge.mHeaderOnly = true;
  SDecoded const big = Decode(EncodePNG(huge));
  EXPECT_FALSE(big.mOk);
  EXPECT_NE(std::string::npos, big.mError.find("limit")) << big.mError;
  // One pixel beyond the bitmap limit is refused by the reader's limits, before any pixel memory is taken.
  SPNGSpec wide;
  // With a height of 1 the pixel count stays small, so it is the side length that gets the file
  // refused.
  wide.mWidth = static_cast<uint32_t>(Graphics::kMaxBitmapSide) + 1;
  wide.mHeaderOnly = true;
  SDecoded const tooWide = Decode(EncodePNG(wide));
  EXPECT_FALSE(tooWide.mOk);
  EXPECT_NE(std::string::npos, tooWide.mError.find("limit")) << tooWide.mError;

  // Neither wrong signature bytes nor an empty buffer may pass for an image.
  std::vector<uint8_t> const text = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
  EXPECT_FALSE(Decode(text).mOk);
  EXPECT_FALSE(Decode(std::vector<uint8_t>()).mOk);
}

TEST(PNGReaderTest, TextChunkClaimingGigabytesIsRefusedWithoutTakingTheMemory)
{
  // Signature, a 1 x 1 header and a text chunk that claims 2^31 - 1 bytes but holds 3: 44 bytes.
  std::vector<uint8_t> file = EncodePNG(RGBGradient(1, 1, PNG_INTERLACE_NONE));
  // Keeps the 8 signature bytes and the 25 of the header chunk: length 4, type 4, data 13 and
  // checksum 4. The 11 bytes added below make 44.
  file.resize(33);
  uint8_t const chunk[] = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'a', 0, 'b'};
  file.insert(file.end(), std::begin(chunk), std::end(chunk));
  ASSERT_EQ(44u, file.size());
  // Read just before and after Decode, so building the fixture is not counted.
  double const start = CorvelTest::ThreadCPUSeconds();
  SDecoded const decoded = Decode(file);
  double const seconds = CorvelTest::ThreadCPUSeconds() - start;
  EXPECT_FALSE(decoded.mOk);
  EXPECT_FALSE(decoded.mError.empty());
  EXPECT_LT(seconds, 2.0); // milliseconds in fact
}

TEST(PNGReaderTest, ReadsFilesAndLoadsImages)
{
  SPNGSpec rgba;
  rgba.mWidth = 3;
  rgba.mHeight = 2;
  rgba.mColorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // The second pixel of the first row has alpha 0, which is why the alpha flag is expected to be
  // true.
  rgba.mRows = {{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255}, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}};
  std::string const path = WriteFile("h27_rgba.png", EncodePNG(rgba));

  bool hasAlpha = false;
  Graphics::NativeImageRef image = Graphics::LoadImageFile(path.c_str(), &hasAlpha);
  ASSERT_NE(nullptr, image);
  EXPECT_TRUE(hasAlpha);
  EXPECT_EQ(C2DSize(3, 2), Graphics::GetNativeImageSize(image));
  EXPECT_EQ(32, Graphics::GetNativeImageBitsPerPixel(image));
  Graphics::ReleaseNative(image);

  // Any other extension goes through the platform's decoders: 32-bit images report alpha.
  std::string const other = WriteFile("h27_rgba.img", EncodePNG(rgba));
  // Reset so that a true below can come only from the second load.
  hasAlpha = false;
  image = Graphics::LoadImageFile(other.c_str(), &hasAlpha);
  ASSERT_NE(nullptr, image);
  EXPECT_TRUE(hasAlpha);
  Graphics::ReleaseNative(image);

  // Set to true before each failing call to show that a failure writes false instead of leaving
  // the caller's value.
  hasAlpha = true;
  EXPECT_EQ(nullptr, Graphics::LoadImageFile("", &hasAlpha));
  EXPECT_FALSE(hasAlpha);
  hasAlpha = true;
  EXPECT_EQ(nullptr, Graphics::LoadNativeImage((::testing::TempDir() + "h27_missing.jpg").c_str(), &hasAlpha));
  EXPECT_FALSE(hasAlpha);
  EXPECT_EQ(nullptr, Graphics::ReadPNGFile((::testing::TempDir() + "h27_missing.png").c_str()));
  EXPECT_EQ(0, Graphics::GetNativeImageBitsPerPixel(nullptr));
  std::remove(path.c_str());
  std::remove(other.c_str());
}

TEST(PNGReaderTest, AFifoIsRefusedWithoutWaitingForAWriter)
{
  // The process id keeps test processes running side by side from using the same path.
  std::string const path = ::testing::TempDir() + "png_reader_fifo_" + std::to_string(::getpid()) + ".png";
  {
    CFifoWithWatchdog fifo(path);
    ASSERT_TRUE(fifo.Made());
    Corvel::Core::CCharString error;
    decltype(Graphics::ReadPNGFile(nullptr)) context = nullptr;
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here. The reader has to notice the file type without waiting and name it as the reason.
    context = Graphics::ReadPNGFile(path.c_str(), nullptr, &error);
    EXPECT_FALSE(fifo.Waited());
    EXPECT_EQ(nullptr, context);
    EXPECT_STREQ("Cannot open the PNG file: not a regular file", error.GetText());
  }
  std::remove(path.c_str());
}

} // namespace
