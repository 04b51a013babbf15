#include "Platform/CoreText/CoreText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/CoreGraphics/CGCairo.h"
#include "Platform/CoreText/CTCairo.h"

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

namespace {
struct SText;
}

struct __CTLine
{
  std::shared_ptr<SText> mText; // what the line was laid out from, to lay it out again
  CTFontRef mFont = nullptr;
  PangoLayout* mLayout = nullptr;  // the layout at the reference size, one reference
  PangoLayoutLine* mLine = nullptr; // this line of it, one reference
  size_t mIndex = 0;               // its index in the layout
  double mScale = 1;               // from the reference size to the font's size
  double mWidth = 0;               // advance width in text space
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
    // fontconfig's configuration is read once and kept for the process. It is never finalised here: this
    // code also runs inside plug-ins, and a host and its other plug-ins share the same fontconfig.
    FcInit();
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

std::recursive_mutex& PangoLock();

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
  FcPattern* match = nullptr;
  {
    std::lock_guard<std::recursive_mutex> const guard(PangoLock());
    match = FcFontMatch(nullptr, pattern, &result);
  }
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

namespace {

// Lines are laid out at one reference size and scaled to the font's size, so that their widths are exactly
// proportional to the size (hinting is off) and Pango's integer units cost no precision.
constexpr double kLayoutSize = 1024.0;

struct SPango
{
  // Let go at exit or when the module holding this code is unloaded, so that no reference to fontconfig's
  // caches stays behind; lines and frames still alive keep what they use.
  ~SPango()
  {
    for (PangoContext* context : mContexts)
      if (context != nullptr)
        g_object_unref(context);
    if (mFontMap != nullptr)
      g_object_unref(mFontMap);
  }

  PangoFontMap* mFontMap = nullptr;
  PangoContext* mContexts[2] = {nullptr, nullptr}; // without and with antialiasing
};

// Pango's font map and contexts are not thread-safe: every use of them is under this lock.
std::recursive_mutex& PangoLock()
{
  static std::recursive_mutex lock;
  return lock;
}

// One font map for the process (or the module holding this code).
SPango& Pango()
{
  static SPango pango = [] {
    Library();
    SPango created;
    created.mFontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (created.mFontMap == nullptr)
      return created;
    for (int antialias = 0; antialias < 2; ++antialias)
    {
      PangoContext* context = pango_font_map_create_context(created.mFontMap);
      cairo_font_options_t* options = LayoutOptions(antialias != 0);
      pango_cairo_context_set_font_options(context, options);
      cairo_font_options_destroy(options);
      pango_context_set_round_glyph_positions(context, FALSE);
      created.mContexts[antialias] = context;
    }
    return created;
  }();
  return pango;
}

PangoFontDescription* Description(CTFontRef font)
{
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font->mFamily.empty() ? "sans-serif" : font->mFamily.c_str());
  pango_font_description_set_weight(description,
                                    (font->mTraits & kCTFontBoldTrait) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   (font->mTraits & kCTFontItalicTrait) != 0 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(description, kLayoutSize * PANGO_SCALE);
  return description;
}

struct SText
{
  std::string mText;
  CTFontRef mFont = nullptr;
  int32_t mUnderline = 0;
  double mWidth = 0; // wrap width in points; 0: none
  bool mParagraphs = false;
};

// The shared text of a new line or frame.
std::shared_ptr<SText> NewText(char const* text, CTFontRef font, int32_t underlineStyle)
{
  auto shared = std::make_shared<SText>();
  shared->mText = text;
  shared->mFont = font;
  shared->mUnderline = underlineStyle;
  return shared;
}

// A layout of the text at the reference size; null without a font map.
PangoLayout* CreateLayout(SText const& text, bool antialias)
{
  PangoContext* context = Pango().mContexts[antialias ? 1 : 0];
  if (context == nullptr)
    return nullptr;
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = Description(text.mFont);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (text.mUnderline != 0)
  {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  if (!text.mParagraphs)
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  else if (text.mWidth > 0)
  {
    double const width = std::min(text.mWidth * kLayoutSize / text.mFont->mSize, 1.0e6);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  pango_layout_set_text(layout, text.mText.data(), static_cast<int>(text.mText.size()));
  return layout;
}

bool ValidText(char const* text)
{
  return text != nullptr && std::strlen(text) < static_cast<size_t>(INT32_MAX) && g_utf8_validate(text, -1, nullptr);
}

// A font file held open for the process: fontconfig, FreeType, cairo and HarfBuzz open a font by its name at
// any time, so they are given the /proc name of the descriptor that was checked, which leads to that file
// whatever the registered path comes to stand for (a FIFO put in its place is never opened). Files are told
// apart by device and inode, and stay open: cairo and Pango keep fonts by file name, and the name of a
// descriptor closed and reused would lead to another file.
struct SHeldFontFile
{
  dev_t mDevice;
  ino_t mInode;
  std::string mName; // "/proc/self/fd/<descriptor>"
};

constexpr off_t kMaxFontFileBytes = off_t(256) << 20;
constexpr size_t kMaxHeldFontFiles = 256;

// Under PangoLock.
std::vector<SHeldFontFile>& HeldFontFiles()
{
  static std::vector<SHeldFontFile> files;
  return files;
}

bool HoldsFont(char const* name)
{
  int count = 0;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<FcChar8 const*>(name), 0, nullptr, &count);
  if (face == nullptr)
    return false;
  FcPatternDestroy(face);
  return true;
}

// The name to give the libraries for the font file at path, opened without waiting; empty when it is no regular
// file of bounded size holding a font, or when too many files are held.
std::string HoldFontDescriptor(int descriptor)
{
  if (descriptor < 0)
    return std::string();
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFontFileBytes)
  {
    close(descriptor);
    return std::string();
  }
  std::vector<SHeldFontFile>& held = HeldFontFiles();
  for (SHeldFontFile const& file : held)
    if (file.mDevice == info.st_dev && file.mInode == info.st_ino)
    {
      close(descriptor);
      return file.mName;
    }
  std::string const name = "/proc/self/fd/" + std::to_string(descriptor);
  if (held.size() >= kMaxHeldFontFiles || !HoldsFont(name.c_str()))
  {
    close(descriptor);
    return std::string();
  }
  held.push_back(SHeldFontFile{info.st_dev, info.st_ino, name});
  return name;
}

std::string HoldFontFile(char const* path)
{
  return HoldFontDescriptor(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

// A registration: the path as given and the name of its held file.
struct SRegisteredFontFile
{
  std::string mPath;
  std::string mName;
};

// Registered font files, in registration order, once per registration (two skins may load one file);
// under PangoLock.
std::vector<SRegisteredFontFile>& RegisteredFontFiles()
{
  static std::vector<SRegisteredFontFile> files;
  return files;
}

std::vector<SRegisteredFontFile>::iterator FindRegistration(std::vector<SRegisteredFontFile>& files,
                                                            std::vector<SRegisteredFontFile>::iterator end,
                                                            std::string const& path, bool byName)
{
  return std::find_if(files.begin(), end, [&](SRegisteredFontFile const& file) {
    return (byName ? file.mName : file.mPath) == path;
  });
}

// Pango keeps the fonts of the configuration it read: after the application fonts change it reads them again.
void FontFilesChanged()
{
  SPango& pango = Pango();
  if (pango.mFontMap != nullptr && PANGO_IS_FC_FONT_MAP(pango.mFontMap))
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango.mFontMap));
}

// descriptor: the file open already (taken over), or -1 to open path.
bool RegisterFont(char const* path, int descriptor)
{
  if (path == nullptr || path[0] == 0)
  {
    if (descriptor >= 0)
      close(descriptor);
    return false;
  }
  Library();
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  std::vector<SRegisteredFontFile>& files = RegisteredFontFiles();
  auto const registered = FindRegistration(files, files.end(), path, false);
  if (registered != files.end())
  {
    if (descriptor >= 0)
      close(descriptor);
    files.push_back(SRegisteredFontFile{path, registered->mName});
    return true;
  }
  std::string const name = descriptor >= 0 ? HoldFontDescriptor(descriptor) : HoldFontFile(path);
  if (name.empty())
    return false;
  // The same file under another path is in the configuration already.
  if (FindRegistration(files, files.end(), name, true) == files.end())
  {
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(name.c_str())))
      return false;
    FontFilesChanged();
  }
  files.push_back(SRegisteredFontFile{path, name});
  return true;
}

} // namespace

bool CTFontManagerRegisterFontFile(char const* path)
{
  return RegisterFont(path, -1);
}

bool CTFontManagerRegisterFontDescriptor(char const* path, int descriptor)
{
  return RegisterFont(path, descriptor);
}

bool CTFontManagerUnregisterFontFile(char const* path)
{
  if (path == nullptr)
    return false;
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  std::vector<SRegisteredFontFile>& files = RegisteredFontFiles();
  auto const found = FindRegistration(files, files.end(), path, false);
  if (found == files.end())
    return false;
  std::string const name = found->mName;
  files.erase(found);
  if (FindRegistration(files, files.end(), name, true) != files.end())
    return true;
  // fontconfig removes no single file: the application fonts are made again from the files still registered.
  FcConfigAppFontClear(nullptr);
  for (auto file = files.begin(); file != files.end(); ++file)
    if (FindRegistration(files, file, file->mName, true) == file)
      FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(file->mName.c_str()));
  FontFilesChanged();
  return true;
}

struct __CTFrame
{
  std::shared_ptr<SText> mText;
  PangoLayout* mLayout = nullptr;
  std::vector<CTLineRef> mLines;
};

namespace {

CTLineRef MakeLine(std::shared_ptr<SText> const& text, PangoLayout* layout, PangoLayoutLine* layoutLine, size_t index,
                   CGFloat const* rgba)
{
  auto* line = new __CTLine();
  line->mText = text;
  line->mFont = CTFontRetain(text->mFont);
  line->mLayout = static_cast<PangoLayout*>(g_object_ref(layout));
  line->mLine = pango_layout_line_ref(layoutLine);
  line->mIndex = index;
  line->mScale = text->mFont->mSize / kLayoutSize;
  PangoRectangle logical;
  pango_layout_line_get_extents(layoutLine, nullptr, &logical);
  line->mWidth = logical.width / static_cast<double>(PANGO_SCALE) * line->mScale;
  if (rgba != nullptr)
    for (int i = 0; i < 4; ++i)
      line->mColor[i] = rgba[i];
  line->mUnderline = text->mUnderline;
  return line;
}

} // namespace

CTLineRef CTLineCreateWithText(char const* text, CTFontRef font, CGFloat const* rgba, int32_t underlineStyle)
{
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  if (font == nullptr || !ValidText(text))
    return nullptr;
  std::shared_ptr<SText> const shared = NewText(text, font, underlineStyle);
  PangoLayout* layout = CreateLayout(*shared, true);
  if (layout == nullptr)
    return nullptr;
  PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(layout, 0);
  CTLineRef line = layoutLine != nullptr ? MakeLine(shared, layout, layoutLine, 0, rgba) : nullptr;
  g_object_unref(layout);
  return line;
}

void CTLineRelease(CTLineRef line)
{
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  if (line == nullptr)
    return;
  pango_layout_line_unref(line->mLine);
  g_object_unref(line->mLayout);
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
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  if (line == nullptr)
    return CGRectMake(0, 0, 0, 0);
  PangoRectangle ink;
  pango_layout_line_get_extents(line->mLine, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0)
    return CGRectMake(0, 0, 0, 0);
  double const unit = line->mScale / PANGO_SCALE;
  return CGRectMake(ink.x * unit, -(ink.y + ink.height) * unit, ink.width * unit, ink.height * unit);
}

namespace {

// Pen positions of the line's glyphs, in visual order, in text space.
std::vector<double> GlyphPositions(CTLineRef line)
{
  std::vector<double> positions;
  double x = 0;
  for (GSList* run = line->mLine->runs; run != nullptr; run = run->next)
  {
    PangoGlyphString const* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i)
    {
      positions.push_back((x + glyphs->glyphs[i].geometry.x_offset) / PANGO_SCALE * line->mScale);
      x += glyphs->glyphs[i].geometry.width;
    }
  }
  return positions;
}

} // namespace

size_t CTLineGetGlyphCount(CTLineRef line)
{
  if (line == nullptr)
    return 0;
  size_t count = 0;
  for (GSList* run = line->mLine->runs; run != nullptr; run = run->next)
    count += static_cast<size_t>(static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs);
  return count;
}

CGFloat CTLineGetGlyphPosition(CTLineRef line, size_t index)
{
  if (line == nullptr)
    return 0;
  std::vector<double> const positions = GlyphPositions(line);
  return index < positions.size() ? positions[index] : 0;
}

namespace {

// Shows the line at cr's origin, scaled from the reference size, in cr's source; lays it out again for the
// other antialiasing mode.
void ShowLine(CTLineRef line, cairo_t* cr, bool antialias)
{
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  PangoLayout* other = nullptr;
  PangoLayoutLine* shown = line->mLine;
  if (!antialias)
  {
    other = CreateLayout(*line->mText, false);
    shown = other != nullptr ? pango_layout_get_line_readonly(other, static_cast<int>(line->mIndex)) : nullptr;
  }
  if (shown != nullptr)
  {
    cairo_scale(cr, line->mScale, line->mScale);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, shown);
    cairo_new_path(cr);
  }
  if (other != nullptr)
    g_object_unref(other);
}

} // namespace

void CTLineDraw(CTLineRef line, CGContextRef context)
{
  if (line == nullptr || context == nullptr)
    return;
  CGAffineTransform const tm = CGContextGetTextMatrix(context);
  if (!std::isfinite(tm.a) || !std::isfinite(tm.b) || !std::isfinite(tm.c) || !std::isfinite(tm.d) ||
      !std::isfinite(tm.tx) || !std::isfinite(tm.ty) || tm.a * tm.d - tm.b * tm.c == 0)
    return;
  cairo_t* cr = CGContextBeginCairoDrawing(context);
  if (cr == nullptr)
    return;
  cairo_save(cr);
  // Text space (y up) to user space; Pango's y grows downward.
  cairo_matrix_t textSpace;
  cairo_matrix_init(&textSpace, tm.a, tm.b, -tm.c, -tm.d, tm.tx, tm.ty);
  cairo_transform(cr, &textSpace);
  double const alpha = CGContextGetAlpha(context);
  cairo_set_source_rgba(cr, line->mColor[0], line->mColor[1], line->mColor[2], line->mColor[3] * alpha);
  ShowLine(line, cr, CGContextGetShouldAntialias(context));
  cairo_restore(cr);
  CGContextEndCairoDrawing(context);
}

void CTLineDrawWithCairo(CTLineRef line, cairo_t* cr, double x, double y)
{
  if (line == nullptr || cr == nullptr || !std::isfinite(x) || !std::isfinite(y))
    return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  ShowLine(line, cr, cairo_get_antialias(cr) != CAIRO_ANTIALIAS_NONE);
  cairo_restore(cr);
}

CGFloat CTLineGetOffsetForStringIndex(CTLineRef line, CFIndex charIndex, CGFloat* secondaryOffset)
{
  CGFloat offset = 0;
  if (line != nullptr)
  {
    std::lock_guard<std::recursive_mutex> const guard(PangoLock());
    int const start = line->mLine->start_index, end = start + line->mLine->length;
    long const index = std::max<long>(start, std::min<long>(end, start + charIndex));
    int x = 0;
    if (index == end && end > start)
    {
      // After the last character: its trailing edge (the left end of a right-to-left line).
      char const* text = pango_layout_get_text(line->mLayout);
      char const* last = g_utf8_find_prev_char(text + start, text + end);
      pango_layout_line_index_to_x(line->mLine, static_cast<int>((last != nullptr ? last : text + start) - text), TRUE,
                                   &x);
    }
    else
      pango_layout_line_index_to_x(line->mLine, static_cast<int>(index), FALSE, &x);
    offset = x / static_cast<double>(PANGO_SCALE) * line->mScale;
  }
  if (secondaryOffset != nullptr)
    *secondaryOffset = offset;
  return offset;
}

CFIndex CTLineGetStringIndexForPosition(CTLineRef line, CGPoint position)
{
  if (line == nullptr || !std::isfinite(position.x))
    return 0;
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  double const x = std::max(-1.0e6, std::min(1.0e6, position.x / line->mScale)) * PANGO_SCALE;
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(line->mLine, static_cast<int>(x), &index, &trailing);
  char const* text = pango_layout_get_text(line->mLayout);
  char const* at = text + index;
  for (; trailing > 0 && *at != 0; --trailing)
    at = g_utf8_next_char(at);
  return static_cast<CFIndex>(at - text) - line->mLine->start_index;
}

size_t CTLineGetUnknownGlyphCount(CTLineRef line)
{
  if (line == nullptr)
    return 0;
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  if (pango_layout_get_line_count(line->mLayout) == 1)
    return static_cast<size_t>(pango_layout_get_unknown_glyphs_count(line->mLayout));
  size_t count = 0;
  for (GSList* run = line->mLine->runs; run != nullptr; run = run->next)
  {
    PangoGlyphString const* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i)
      if ((glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0)
        ++count;
  }
  return count;
}

bool CTLineIsRightToLeft(CTLineRef line)
{
  return line != nullptr && line->mLine->resolved_dir == PANGO_DIRECTION_RTL;
}

size_t CTLineGetCharacterBoxes(CTLineRef line, CGRect* boxes, size_t capacity)
{
  if (line == nullptr)
    return 0;
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  PangoRectangle logical;
  pango_layout_line_get_extents(line->mLine, nullptr, &logical);
  double const unit = line->mScale / PANGO_SCALE;
  char const* text = pango_layout_get_text(line->mLayout);
  int const start = line->mLine->start_index, end = start + line->mLine->length;
  size_t count = 0;
  for (char const* at = text + start; at < text + end; at = g_utf8_next_char(at), ++count)
  {
    if (count >= capacity || boxes == nullptr)
      continue;
    int leading = 0, trailing = 0;
    pango_layout_line_index_to_x(line->mLine, static_cast<int>(at - text), FALSE, &leading);
    pango_layout_line_index_to_x(line->mLine, static_cast<int>(at - text), TRUE, &trailing);
    boxes[count] = CGRectMake(std::min(leading, trailing) * unit, -(logical.y + logical.height) * unit,
                              std::abs(trailing - leading) * unit, logical.height * unit);
  }
  return count;
}

size_t CTTextGetClusterBoundaries(char const* text, size_t* offsets, size_t capacity)
{
  if (!ValidText(text))
    return 0;
  size_t const bytes = std::strlen(text);
  glong const characters = g_utf8_strlen(text, static_cast<gssize>(bytes));
  std::vector<PangoLogAttr> attributes(static_cast<size_t>(characters) + 1);
  pango_get_log_attrs(text, static_cast<int>(bytes), -1, pango_language_from_string("en"), attributes.data(),
                      static_cast<int>(attributes.size()));
  size_t count = 0;
  char const* at = text;
  for (glong i = 0; i <= characters; ++i)
  {
    if (i == 0 || i == characters || attributes[static_cast<size_t>(i)].is_cursor_position)
    {
      if (count < capacity && offsets != nullptr)
        offsets[count] = static_cast<size_t>(at - text);
      ++count;
    }
    if (i < characters)
      at = g_utf8_next_char(at);
  }
  return count;
}

CTFrameRef CTFrameCreateWithText(char const* text, CTFontRef font, CGFloat const* rgba, int32_t underlineStyle,
                                 CGFloat width)
{
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  if (font == nullptr || !ValidText(text))
    return nullptr;
  std::shared_ptr<SText> const shared = NewText(text, font, underlineStyle);
  shared->mParagraphs = true;
  shared->mWidth = std::isfinite(width) && width > 0 ? width : 0;
  PangoLayout* layout = CreateLayout(*shared, true);
  if (layout == nullptr)
    return nullptr;
  auto* frame = new __CTFrame();
  frame->mText = shared;
  frame->mLayout = layout;
  size_t index = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next)
    frame->mLines.push_back(MakeLine(shared, layout, static_cast<PangoLayoutLine*>(l->data), index++, rgba));
  return frame;
}

void CTFrameRelease(CTFrameRef frame)
{
  std::lock_guard<std::recursive_mutex> const guard(PangoLock());
  if (frame == nullptr)
    return;
  for (CTLineRef line : frame->mLines)
    CTLineRelease(line);
  g_object_unref(frame->mLayout);
  delete frame;
}

size_t CTFrameGetLineCount(CTFrameRef frame)
{
  return frame != nullptr ? frame->mLines.size() : 0;
}

CTLineRef CTFrameGetLine(CTFrameRef frame, size_t index)
{
  return frame != nullptr && index < frame->mLines.size() ? frame->mLines[index] : nullptr;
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
