#pragma once
// Fonts: a font description (face name, sizes, weight, style flags, quality, escapement) plus a native
// font made from it when first needed.

#include <cstdint>

struct __CTFont;

namespace Corvel {
namespace Graphics {

// The platform's font object (a Core Text font).
typedef ::__CTFont* NativeFontRef;

class IFontDescription
{
public:
  // Family name, UTF-8.
  virtual void SetFaceName(char const* name) = 0;
  virtual char const* GetFaceName() const = 0;
  // Character width in pixels; 0 keeps the face's own proportions.
  virtual void SetWidth(int32_t width) = 0;
  virtual int32_t GetWidth() const = 0;
  // Font size in pixels.
  virtual void SetHeight(int32_t height) = 0;
  virtual int32_t GetHeight() const = 0;
  // 0 default, 1 anti-alias, 2 cleartype, 3 no anti-alias.
  virtual void SetQuality(int32_t quality) = 0;
  virtual int32_t GetQuality() const = 0;
  // 400 normal, 700 bold.
  virtual void SetWeight(int32_t weight) = 0;
  virtual int32_t GetWeight() const = 0;
  virtual void SetItalic(bool italic) = 0;
  virtual bool IsItalic() const = 0;
  virtual void SetUnderline(bool underline) = 0;
  virtual bool IsUnderline() const = 0;
  // Stored and copied; read by no native font code.
  virtual void SetStyleFlag(bool flag) = 0;
  virtual bool GetStyleFlag() const = 0;
  // Text rotation in degrees.
  virtual void SetEscapement(float escapement) = 0;
  virtual float GetEscapement() const = 0;
  virtual ~IFontDescription() {}
};

class IFont : public virtual IFontDescription
{
public:
  // A new font of the same class with a copy of the description (the caller owns it).
  virtual IFont* Clone() const = 0;
  // The native font, owned by the font; may be null.
  virtual NativeFontRef GetNativeFont() = 0;
  virtual NativeFontRef GetNativeFont() const = 0;
};

} // namespace Graphics
} // namespace Corvel
