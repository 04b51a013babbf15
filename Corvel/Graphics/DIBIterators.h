/*
 * Gives template code one static interface for pixels of 8, 16, 24 or 32 bits. A caller gets the
 * row length from Stride, turns a colour into the layout's Value once with Encode, and passes both
 * to Write or Blend for the pixels it touches; Read goes back to a colour. The classes hold no
 * state and check no coordinates, so x and y must lie inside the buffer.
 */
#pragma once
// The four pixel layouts of bitmaps as iterator types: how a colour is encoded, how a pixel is read, written
// and blended. Pixel access (TDIBPixelAccess) and the software surfaces (TDIBSurface) are templates over them.
// The stride is counted in bytes for the 8 and 24-bit layouts, in 16-bit words for the 16-bit layout and in
// pixels for the 32-bit layout. Blends use d + ((s - d) * a) >> 8 per field (a = coverage 0..255).

#include <cstdint>

#include "Corvel/Graphics/CColor.h"

namespace Corvel {
namespace Graphics {

namespace DIBDetail {
// Moves d towards s by a/256 of the distance, rounding down: from 100 to 200, a = 128 gives 150
// and a = 255 gives 199. The shift of a negative difference also rounds down, so from 200 to 100,
// a = 255 gives 100.
inline int BlendField(int d, int s, int a)
{
  return d + (((s - d) * a) >> 8);
}
} // namespace DIBDetail

class CDIB8MonoIterator
{
public:
  static constexpr int kBitsPerPixel = 8;
  typedef uint8_t Value;
  // Rows are padded to whole 32-bit units: a width of 5 takes 8 bytes.
  static int Stride(int width) { return ((width * 8 + 31) / 32) * 4; }
  // Green counts twice, as in (100 + 2 * 200 + 60) / 4 = 140; the sum of weights is 4, so the
  // result stays within 255.
  static Value Encode(CColor const& c) { return static_cast<Value>((c.mRed + 2 * c.mGreen + c.mBlue) / 4); }
  static CColor Read(void const* buffer, int stride, int x, int y)
  {
    uint8_t const v = static_cast<uint8_t const*>(buffer)[y * stride + x];
    return CColor(v, v, v);
  }
  static void Write(void* buffer, int stride, int x, int y, Value v) { static_cast<uint8_t*>(buffer)[y * stride + x] = v; }
  static void Blend(void* buffer, int stride, int x, int y, Value s, int a)
  {
    uint8_t& d = static_cast<uint8_t*>(buffer)[y * stride + x];
    d = static_cast<uint8_t>(DIBDetail::BlendField(d, s, a) & 0xFF);
  }
};

class CDIB16BGRIterator
{
public:
  static constexpr int kBitsPerPixel = 16;
  typedef uint16_t Value;
  // An odd width gains one word, which keeps rows a multiple of 4 bytes: a width of 5 gives 6
  // words.
  static int Stride(int width) { return width + width % 2; }
  static Value Encode(CColor const& c)
  {
    // Five bits remain per field, red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. The
    // masks drop the low three bits, so 255 is stored as 31 and read back as 248.
    return static_cast<Value>(((c.mRed * 128) & 0x7C00) + ((c.mGreen * 4) & 0x3E0) + (c.mBlue / 8));
  }
  static CColor Read(void const* buffer, int stride, int x, int y)
  {
    uint16_t const w = static_cast<uint16_t const*>(buffer)[y * stride + x];
    return CColor(static_cast<uint8_t>(((w >> 10) & 31) * 8), static_cast<uint8_t>(((w >> 5) & 31) * 8),
                  static_cast<uint8_t>((w & 31) * 8));
  }
  static void Write(void* buffer, int stride, int x, int y, Value v) { static_cast<uint16_t*>(buffer)[y * stride + x] = v; }
  static void Blend(void* buffer, int stride, int x, int y, Value s, int a)
  {
    uint16_t& d = static_cast<uint16_t*>(buffer)[y * stride + x];
    // The top bit belongs to no colour field and is carried over from the destination.
    int result = d & 0x8000;
    for (int shift = 0; shift <= 10; shift += 5)
      result |= (DIBDetail::BlendField((d >> shift) & 31, (s >> shift) & 31, a) & 31) << shift;
    d = static_cast<uint16_t>(result);
  }
};

class CDIB24BGRIterator
{
public:
  static constexpr int kBitsPerPixel = 24;
  typedef uint32_t Value; // 0x00RRGGBB
  // A width of 5 needs 15 bytes and is padded to 16.
  static int Stride(int width) { return ((width * 24 + 31) / 32) * 4; }
  static Value Encode(CColor const& c)
  {
    return (static_cast<Value>(c.mRed) << 16) | (static_cast<Value>(c.mGreen) << 8) | c.mBlue;
  }
  static CColor Read(void const* buffer, int stride, int x, int y)
  {
    uint8_t const* p = static_cast<uint8_t const*>(buffer) + y * stride + 3 * x;
    return CColor(p[2], p[1], p[0]);
  }
  static void Write(void* buffer, int stride, int x, int y, Value v)
  {
    // Bytes lie in memory as blue, green, red, so the lowest byte of the value goes first.
    uint8_t* p = static_cast<uint8_t*>(buffer) + y * stride + 3 * x;
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    p[2] = static_cast<uint8_t>((v >> 16) & 0xFF);
  }
  static void Blend(void* buffer, int stride, int x, int y, Value s, int a)
  {
    uint8_t* p = static_cast<uint8_t*>(buffer) + y * stride + 3 * x;
    for (int i = 0; i < 3; ++i)
      p[i] = static_cast<uint8_t>(DIBDetail::BlendField(p[i], static_cast<int>((s >> (8 * i)) & 0xFF), a) & 0xFF);
  }
};

class CDIB32BGRIterator
{
public:
  static constexpr int kBitsPerPixel = 32;
  typedef uint32_t Value; // 0xAARRGGBB
  static int Stride(int width) { return width; }
  static Value Encode(CColor const& c)
  {
    // An encoded colour is opaque: its alpha byte is 255.
    return 0xFF000000u | (static_cast<Value>(c.mRed) << 16) | (static_cast<Value>(c.mGreen) << 8) | c.mBlue;
  }
  static CColor Read(void const* buffer, int stride, int x, int y)
  {
    uint32_t const w = static_cast<uint32_t const*>(buffer)[y * stride + x];
    return CColor(static_cast<uint8_t>((w >> 16) & 0xFF), static_cast<uint8_t>((w >> 8) & 0xFF),
                  static_cast<uint8_t>(w & 0xFF));
  }
  static void Write(void* buffer, int stride, int x, int y, Value v) { static_cast<uint32_t*>(buffer)[y * stride + x] = v; }
  // Colour fields move towards s; the alpha field becomes a + ((255 - a) * d) >> 8.
  static void Blend(void* buffer, int stride, int x, int y, Value s, int a)
  {
    uint32_t& d = static_cast<uint32_t*>(buffer)[y * stride + x];
    uint32_t result = 0;
    // The loop ends at bit 16, so the alpha byte of s plays no part; coverage comes from a alone.
    for (int shift = 0; shift <= 16; shift += 8)
    {
      int const field = DIBDetail::BlendField(static_cast<int>((d >> shift) & 0xFF), static_cast<int>((s >> shift) & 0xFF), a);
      result |= static_cast<uint32_t>(field & 0xFF) << shift;
    }
    // Uses the destination's old alpha, so d is stored last. Coverage 128 over alpha 0 gives 128,
    // and over alpha 128 it gives 128 + (127 * 128 >> 8) = 191.
    int const alpha = a + (((255 - a) * static_cast<int>(d >> 24)) >> 8);
    d = result | (static_cast<uint32_t>(alpha & 0xFF) << 24);
  }
};

} // namespace Graphics
} // namespace Corvel
