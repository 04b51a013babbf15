#pragma once
// CoreText stand-in: the part of the platform's text library that the graphics toolkit calls. Fonts are
// matched by family and style through fontconfig and loaded with FreeType; lines are shaped and laid out by
// Pango (HarfBuzz shaping, bidirectional text, a fallback font for each character the font lacks) and drawn
// with cairo into CoreGraphics contexts.
//
// Differences from the platform, kept small: names and texts are UTF-8 C strings (no CFString), string
// indices are byte offsets, and a line or a frame is made directly from a text and its attributes (no
// attributed string, no framesetter). Sizes are in points; text space has y growing upward from the
// baseline, and the context's text matrix maps it into user space.

#include <cstdint>

#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

typedef struct __CTFont* CTFontRef;
typedef struct __CTLine* CTLineRef;
typedef struct __CTFrame* CTFrameRef;

typedef uint32_t CTFontSymbolicTraits;
enum : uint32_t
{
  kCTFontItalicTrait = 1u << 0,
  kCTFontBoldTrait = 1u << 1
};

typedef uint32_t CTFontUIFontType;
enum : uint32_t
{
  kCTFontUIFontSystem = 2
};

// The user-interface font: its family and its size in points when 0.0 is asked for.
#define CT_UI_FONT_FAMILY "sans-serif"
constexpr CGFloat kCTUIFontDefaultSize = 13.0;
// Size of a font created with size 0.0.
constexpr CGFloat kCTFontDefaultSize = 12.0;

// Fonts. Every created font is one reference; CTFontRelease drops it.
// The best match for a family name (regular style); null for a null name or when nothing matches.
CTFontRef CTFontCreateWithName(char const* name, CGFloat size, CGAffineTransform const* matrix);
// The same family with the traits in mask replaced by those in value; size 0.0 keeps the size.
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, CGAffineTransform const* matrix,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask);
CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size, char const* language);
CTFontRef CTFontRetain(CTFontRef font);
void CTFontRelease(CTFontRef font);
// The family name, UTF-8, owned by the font (the role of CTFontCopyFamilyName with CFStringGetCStringPtr).
char const* CTFontGetFamilyName(CTFontRef font);
CGFloat CTFontGetSize(CTFontRef font);
CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font);
CGFloat CTFontGetAscent(CTFontRef font);
CGFloat CTFontGetDescent(CTFontRef font);

// Font files of the process (the role of CTFontManagerRegisterFontsForURL with the process scope, for a
// path): the families of a registered file are matched like installed ones until it is unregistered.
// Registration fails for a path that is not a regular file holding a font; registering a registered file
// again succeeds and changes nothing. Unregistering returns false for a file that is not registered.
bool CTFontManagerRegisterFontFile(char const* path);
// The same for the file open at descriptor (taken over: closed, or held for the process), registered under
// path.
bool CTFontManagerRegisterFontDescriptor(char const* path, int descriptor);
bool CTFontManagerUnregisterFontFile(char const* path);

// Lines. A line of UTF-8 text in one font, colour (red, green, blue, alpha in 0..1) and underline style
// (0 none, 1 single); line feeds do not break it. Null for a null font or text that is not valid UTF-8.
CTLineRef CTLineCreateWithText(char const* text, CTFontRef font, CGFloat const* rgba, int32_t underlineStyle);
void CTLineRelease(CTLineRef line);
// The advance width of the line; ascent, descent and leading of its font (each pointer may be null).
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
// The ink bounds of the line's glyphs in text space (y up from the baseline). context may be null.
CGRect CTLineGetImageBounds(CTLineRef line, CGContextRef context);
// Draws the line with its baseline origin at the context's text position.
void CTLineDraw(CTLineRef line, CGContextRef context);
// Number of glyphs of the line and the text-space x of glyph index (the pen position it is drawn at).
size_t CTLineGetGlyphCount(CTLineRef line);
CGFloat CTLineGetGlyphPosition(CTLineRef line, size_t index);

// Caret positions of a line (string indices are byte offsets): the text-space x of the caret before the
// character at charIndex (the line's end for the text's length; secondaryOffset, when given, gets the same),
// and the caret position (a grapheme cluster boundary) nearest to a text-space point.
CGFloat CTLineGetOffsetForStringIndex(CTLineRef line, CFIndex charIndex, CGFloat* secondaryOffset);
CFIndex CTLineGetStringIndexForPosition(CTLineRef line, CGPoint position);

// How a line was laid out (stand-in additions): the glyphs no font has (drawn as boxes with the character's
// code), whether its paragraph runs right to left, and the logical box of each character (code point) in
// text order, in text space; at most capacity boxes are stored and their number is returned.
size_t CTLineGetUnknownGlyphCount(CTLineRef line);
bool CTLineIsRightToLeft(CTLineRef line);
size_t CTLineGetCharacterBoxes(CTLineRef line, CGRect* boxes, size_t capacity);

// Byte offsets of the text's grapheme cluster boundaries (the places a caret may stand), 0 and the
// text's length included, in order; at most capacity are stored. Returns how many there are (0 for text
// that is not valid UTF-8). The platform's CFStringGetRangeOfComposedCharactersAtIndex, for a whole text.
size_t CTTextGetClusterBoundaries(char const* text, size_t* offsets, size_t capacity);

// Frames: a paragraph layout of a text in the attributes of a line, broken at line feeds and, with a width
// above 0, between words so that the lines fit that width (a word wider than the width keeps a line of
// its own). Null as for a line. The lines are owned by the frame.
CTFrameRef CTFrameCreateWithText(char const* text, CTFontRef font, CGFloat const* rgba, int32_t underlineStyle,
                                 CGFloat width);
void CTFrameRelease(CTFrameRef frame);
size_t CTFrameGetLineCount(CTFrameRef frame);
CTLineRef CTFrameGetLine(CTFrameRef frame, size_t index);

// The text position is the translation of the text matrix (a CoreGraphics call, kept with the text code).
void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
