#include "Platform/CoreText/CoreText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Platform/CoreGraphics/CGCairo.h"

struct __CTFont
{
  int mRefs = 1;
  std::string mFamily;   // family of the matched face
  std::string mRequested; // family asked for, used again by trait copies
  CGFloat mSize = kCTFontDefaultSize;
  CTFontSymbolicTraits mTraits = 0;
  FT_Face mFace = nullptr; // owned by mCairoFace
  cairo_font_face_t* mCairoFace = nullptr;
  cairo_scaled_font_t* mScaled = nullptr; // the font at mSize with linear metrics, for layout
};

struct __CTLine
{
  CTFontRef mFont = nullptr;
  std::vector<cairo_glyph_t> mGlyphs; // pen positions in text space (x along the baseline)
  double mWidth = 0;
  CGFloat mColor[4] = {0, 0, 0, 1};
  int32_t mUnderline = 0;
};

namespace {

FT_Library Library()
{
  // Lives for the process: faces of the process-wide fonts may be released at exit in any order.
  static FT_Library library = [] {
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created) != 0)
      created = nullptr;
    // fontconfig's configuration is read once and freed at exit (no fontconfig object outlives a call).
    FcInit();
    std::atexit([] { FcFini(); });
    return created;
  }();
  return library;
}

cairo_user_data_key_t gFaceKey;

void DoneFace(void* face)
{
  FT_Done_Face(static_cast<FT_Face>(face));
}

cairo_font_options_t* LayoutOptions(bool antialias)
{
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  return options;
}

// Matches family with the traits through fontconfig and loads the face; null when nothing matches.
CTFontRef CreateFont(char const* family, CGFloat size, CTFontSymbolicTraits traits)
{
  FT_Library library = Library();
  if (library == nullptr || family == nullptr)
    return nullptr;
  bool const bold = (traits & kCTFontBoldTrait) != 0;
  bool const italic = (traits & kCTFontItalicTrait) != 0;
  FcPattern* pattern = FcPatternCreate();
  if (family[0] != 0)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr)
    return nullptr;

  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FT_Face face = nullptr;
  if (file == nullptr || FT_New_Face(library, reinterpret_cast<char const*>(file), index, &face) != 0)
  {
    FcPatternDestroy(match);
    return nullptr;
  }
  auto* font = new __CTFont();
  font->mFamily = matchedFamily != nullptr ? reinterpret_cast<char const*>(matchedFamily) : "";
  font->mRequested = family;
  FcPatternDestroy(match);
  font->mSize = size > 0 ? size : kCTFontDefaultSize;
  font->mFace = face;
  font->mCairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_font_face_set_user_data(font->mCairoFace, &gFaceKey, face, DoneFace);

  // A style the family lacks is synthesised, as the platform does.
  unsigned synthesize = 0;
  bool const matchedBold = weight >= FC_WEIGHT_BOLD;
  bool const matchedItalic = slant != FC_SLANT_ROMAN;
  if (bold && !matchedBold)
    synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (italic && !matchedItalic)
    synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  cairo_ft_font_face_set_synthesize(font->mCairoFace, synthesize);
  font->mTraits = ((matchedBold || bold) ? kCTFontBoldTrait : 0u) | ((matchedItalic || italic) ? kCTFontItalicTrait : 0u);

  cairo_matrix_t fontMatrix, identity;
  cairo_matrix_init_scale(&fontMatrix, font->mSize, font->mSize);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = LayoutOptions(true);
  font->mScaled = cairo_scaled_font_create(font->mCairoFace, &fontMatrix, &identity, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(font->mScaled) != CAIRO_STATUS_SUCCESS)
  {
    CTFontRelease(font);
    return nullptr;
  }
  return font;
}

} // namespace

CTFontRef CTFontCreateWithName(char const* name, CGFloat size, CGAffineTransform const*)
{
  return CreateFont(name, size, 0);
}

CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, CGAffineTransform const*,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask)
{
  if (font == nullptr)
    return nullptr;
  CTFontSymbolicTraits const traits = (font->mTraits & ~mask) | (value & mask);
  return CreateFont(font->mRequested.c_str(), size > 0 ? size : font->mSize, traits);
}

CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType, CGFloat size, char const*)
{
  return CreateFont(CT_UI_FONT_FAMILY, size > 0 ? size : kCTUIFontDefaultSize, 0);
}

CTFontRef CTFontRetain(CTFontRef font)
{
  if (font != nullptr)
    ++font->mRefs;
  return font;
}

void CTFontRelease(CTFontRef font)
{
  if (font == nullptr || --font->mRefs > 0)
    return;
  if (font->mScaled != nullptr)
    cairo_scaled_font_destroy(font->mScaled);
  if (font->mCairoFace != nullptr)
    cairo_font_face_destroy(font->mCairoFace); // frees the FreeType face with the last cairo reference
  delete font;
}

char const* CTFontGetFamilyName(CTFontRef font)
{
  return font != nullptr ? font->mFamily.c_str() : nullptr;
}

CGFloat CTFontGetSize(CTFontRef font)
{
  return font != nullptr ? font->mSize : 0;
}

CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font)
{
  return font != nullptr ? font->mTraits : 0;
}

CGFloat CTFontGetAscent(CTFontRef font)
{
  if (font == nullptr)
    return 0;
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font->mScaled, &extents);
  return extents.ascent;
}

CGFloat CTFontGetDescent(CTFontRef font)
{
  if (font == nullptr)
    return 0;
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font->mScaled, &extents);
  return extents.descent;
}

CTLineRef CTLineCreateWithText(char const* text, CTFontRef font, CGFloat const* rgba, int32_t underlineStyle)
{
  if (font == nullptr || text == nullptr)
    return nullptr;
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(font->mScaled, 0, 0, text, -1, &glyphs, &count, nullptr, nullptr,
                                       nullptr) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  auto* line = new __CTLine();
  line->mFont = CTFontRetain(font);
  line->mGlyphs.assign(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(font->mScaled, text, &extents);
  line->mWidth = extents.x_advance;
  if (rgba != nullptr)
    for (int i = 0; i < 4; ++i)
      line->mColor[i] = rgba[i];
  line->mUnderline = underlineStyle;
  return line;
}

void CTLineRelease(CTLineRef line)
{
  if (line == nullptr)
    return;
  CTFontRelease(line->mFont);
  delete line;
}

double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading)
{
  cairo_font_extents_t extents = {0, 0, 0, 0, 0};
  if (line != nullptr)
    cairo_scaled_font_extents(line->mFont->mScaled, &extents);
  if (ascent != nullptr)
    *ascent = extents.ascent;
  if (descent != nullptr)
    *descent = extents.descent;
  if (leading != nullptr)
    *leading = std::max(0.0, extents.height - extents.ascent - extents.descent);
  return line != nullptr ? line->mWidth : 0;
}

CGRect CTLineGetImageBounds(CTLineRef line, CGContextRef)
{
  if (line == nullptr || line->mGlyphs.empty())
    return CGRectMake(0, 0, 0, 0);
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(line->mFont->mScaled, line->mGlyphs.data(), static_cast<int>(line->mGlyphs.size()),
                                  &extents);
  return CGRectMake(extents.x_bearing, -(extents.y_bearing + extents.height), extents.width, extents.height);
}

size_t CTLineGetGlyphCount(CTLineRef line)
{
  return line != nullptr ? line->mGlyphs.size() : 0;
}

CGFloat CTLineGetGlyphPosition(CTLineRef line, size_t index)
{
  return line != nullptr && index < line->mGlyphs.size() ? line->mGlyphs[index].x : 0;
}

void CTLineDraw(CTLineRef line, CGContextRef context)
{
  if (line == nullptr || context == nullptr)
    return;
  cairo_t* cr = CGContextBeginCairoDrawing(context);
  if (cr == nullptr)
    return;
  CTFontRef font = line->mFont;
  CGAffineTransform const tm = CGContextGetTextMatrix(context);
  double const s = font->mSize;
  cairo_save(cr);
  cairo_matrix_t fontMatrix;
  cairo_matrix_init(&fontMatrix, tm.a * s, tm.b * s, -tm.c * s, -tm.d * s, 0, 0);
  cairo_set_font_face(cr, font->mCairoFace);
  cairo_set_font_matrix(cr, &fontMatrix);
  cairo_font_options_t* options = LayoutOptions(CGContextGetShouldAntialias(context));
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  double const alpha = CGContextGetAlpha(context);
  cairo_set_source_rgba(cr, line->mColor[0], line->mColor[1], line->mColor[2], line->mColor[3] * alpha);

  std::vector<cairo_glyph_t> placed(line->mGlyphs);
  for (cairo_glyph_t& glyph : placed)
  {
    double const x = glyph.x;
    glyph.x = tm.a * x + tm.tx;
    glyph.y = tm.b * x + tm.ty;
  }
  if (!placed.empty())
    cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));

  if (line->mUnderline != 0 && font->mFace->units_per_EM != 0)
  {
    double const unit = s / font->mFace->units_per_EM;
    double const position = font->mFace->underline_position * unit;
    double const thickness = std::max(1.0, font->mFace->underline_thickness * unit);
    cairo_matrix_t textSpace;
    cairo_matrix_init(&textSpace, tm.a, tm.b, tm.c, tm.d, tm.tx, tm.ty);
    cairo_transform(cr, &textSpace);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, position - thickness / 2, line->mWidth, thickness);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  CGContextEndCairoDrawing(context);
}

void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y)
{
  if (context == nullptr)
    return;
  CGAffineTransform tm = CGContextGetTextMatrix(context);
  tm.tx = x;
  tm.ty = y;
  CGContextSetTextMatrix(context, tm);
}
