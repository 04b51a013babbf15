#include "Corvel/Graphics/PNGReader.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include <png.h>

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace Graphics {

namespace {

// Everything a failed read must clean up; it lives outside the function that calls setjmp, so nothing
// there depends on automatic variables after a jump back.
struct SReadState
{
  FILE* mFile = nullptr;
  unsigned char const* mData = nullptr;
  size_t mSize = 0;
  size_t mPosition = 0;
  png_structp mPng = nullptr;
  png_infop mInfo = nullptr;
  png_bytep* mRows = nullptr;
  NativeContextRef mContext = nullptr;
  char mError[420] = {0};
  char mWarning[200] = {0};
};

void OnError(png_structp png, png_const_charp message)
{
  auto* state = static_cast<SReadState*>(png_get_error_ptr(png));
  char const* text = message != nullptr ? message : "PNG error";
  if (state->mWarning[0] != 0)
    std::snprintf(state->mError, sizeof(state->mError), "%s (%s)", text, state->mWarning);
  else
    std::snprintf(state->mError, sizeof(state->mError), "%s", text);
  png_longjmp(png, 1);
}

// Warnings tell why an error follows (a size beyond the limits): the last one is kept for the message.
void OnWarning(png_structp png, png_const_charp message)
{
  auto* state = static_cast<SReadState*>(png_get_error_ptr(png));
  std::snprintf(state->mWarning, sizeof(state->mWarning), "%s", message != nullptr ? message : "");
}

void ReadFromMemory(png_structp png, png_bytep target, png_size_t length)
{
  auto* state = static_cast<SReadState*>(png_get_io_ptr(png));
  if (length > state->mSize - state->mPosition)
    png_error(png, "Unexpected end of PNG data");
  std::memcpy(target, state->mData + state->mPosition, length);
  state->mPosition += length;
}

void Cleanup(SReadState* state)
{
  if (state->mPng != nullptr)
    png_destroy_read_struct(&state->mPng, state->mInfo != nullptr ? &state->mInfo : nullptr, nullptr);
  std::free(state->mRows);
  state->mRows = nullptr;
  if (state->mFile != nullptr)
    std::fclose(state->mFile);
  state->mFile = nullptr;
}

// Premultiplies the decoded bytes a, r, g, b of every pixel into native words; returns whether some pixel
// is not opaque.
bool ConvertToNative(uint8_t* pixels, size_t count)
{
  bool translucent = false;
  for (size_t i = 0; i < count; ++i)
  {
    uint8_t* p = pixels + 4 * i;
    uint32_t const a = p[0];
    uint32_t const word = a << 24 | (p[1] * a / 255) << 16 | (p[2] * a / 255) << 8 | (p[3] * a / 255);
    std::memcpy(p, &word, 4);
    translucent = translucent || a != 255;
  }
  return translucent;
}

constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;
constexpr std::size_t kMaxFileBytes = kMaxPNGFileBytes;

// Decodes into state->mContext; returns false after an error (state->mError tells why).
bool Decode(SReadState* state)
{
  state->mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
  if (state->mPng == nullptr)
  {
    std::snprintf(state->mError, sizeof(state->mError), "%s", "Cannot create the PNG reader");
    return false;
  }
  state->mInfo = png_create_info_struct(state->mPng);
  if (state->mInfo == nullptr)
  {
    std::snprintf(state->mError, sizeof(state->mError), "%s", "Cannot create the PNG reader");
    return false;
  }
  if (setjmp(png_jmpbuf(state->mPng)) != 0)
    return false;

  png_structp png = state->mPng;
  png_infop info = state->mInfo;
  if (state->mFile != nullptr)
    png_init_io(png, state->mFile);
  else
    png_set_read_fn(png, state, ReadFromMemory);
  png_set_user_limits(png, kMaxBitmapSide, kMaxBitmapSide);
  // Chunks other than the image data are never needed beyond this: a larger one (a text chunk claiming
  // gigabytes) is refused before its memory is taken, and at most a few ancillary chunks are kept.
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  // Text chunks are never used and are skipped unread (libpng would take their claimed size first).
  static png_byte const kTextChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    png_set_tRNS_to_alpha(png);
  if (bitDepth == 16)
    png_set_strip_16(png);
  if (bitDepth < 8)
  {
    png_set_packing(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
      png_set_expand_gray_1_2_4_to_8(png);
  }
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
    png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    png_set_swap_alpha(png);
  else
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
    png_error(png, "Unsupported PNG pixel layout");

  Core::C2DSize const size(static_cast<int32_t>(width), static_cast<int32_t>(height));
  state->mContext = CreateDrawingBitmapContext(size, 32);
  auto* pixels = static_cast<uint8_t*>(GetBitmapContextData(state->mContext));
  if (pixels == nullptr)
    png_error(png, "Cannot allocate the PNG image");
  state->mRows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (state->mRows == nullptr)
    png_error(png, "Cannot allocate the PNG image");
  for (png_uint_32 y = 0; y < height; ++y)
    state->mRows[y] = pixels + static_cast<size_t>(y) * width * 4;
  png_read_image(png, state->mRows);
  png_read_end(png, nullptr);
  return true;
}

NativeContextRef Read(SReadState& state, bool* hasAlpha, Core::CCharString* error)
{
  bool const decoded = Decode(&state);
  Cleanup(&state);
  if (!decoded)
  {
    if (state.mContext != nullptr)
    {
      DeallocatePixels(GetBitmapContextData(state.mContext));
      ReleaseNative(state.mContext);
    }
    if (error != nullptr)
      *error = state.mError;
    return nullptr;
  }
  Core::C2DSize const size = GetBitmapContextSize(state.mContext);
  bool const translucent = ConvertToNative(static_cast<uint8_t*>(GetBitmapContextData(state.mContext)),
                                           static_cast<size_t>(size.mWidth) * static_cast<size_t>(size.mHeight));
  if (hasAlpha != nullptr)
    *hasAlpha = translucent;
  return state.mContext;
}

} // namespace

NativeContextRef ReadPNGFile(char const* path, bool* hasAlpha, Core::CCharString* error)
{
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  // Read only when it is a regular file of bounded size: a FIFO or device is refused without waiting.
  std::string data;
  const System::EReadResult read =
      path != nullptr && path[0] != 0 ? System::ReadRegularFile(path, kMaxFileBytes, data) : System::kReadCannotOpen;
  if (read != System::kReadDone)
  {
    if (error != nullptr)
      *error = (std::string("Cannot open the PNG file: ") + System::ReadResultText(read)).c_str();
    return nullptr;
  }
  return ReadPNGData(data.data(), data.size(), hasAlpha, error);
}

NativeContextRef ReadPNGData(void const* data, size_t size, bool* hasAlpha, Core::CCharString* error)
{
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  SReadState state;
  state.mData = static_cast<unsigned char const*>(data);
  state.mSize = data != nullptr ? size : 0;
  return Read(state, hasAlpha, error);
}

} // namespace Graphics
} // namespace Corvel
