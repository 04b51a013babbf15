#pragma once
// CTextDrawer: the drawer that shows a text read from an observable text value it does not own. It keeps
// its own copy of a font, a text format, colours and a transparency flag, sizes itself to its text when
// asked to, and shortens a text wider than itself by a fit mode: cutting it, cutting it and adding "...",
// or abbreviating it (AbbreviateText).

#include <cstdint>
#include <string>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CTextFormat.h"

namespace Corvel {
namespace Graphics {

class IDrawSurface;
class IFont;

// text shortened by a fit mode of CTextDrawer until it is at most width wide on the surface (in its current
// font): truncate and ellipsis drop whole grapheme clusters from the end, abbreviate abbreviates to fewer
// characters; the cut is searched with O(log n) measurements. Unchanged when it fits or for eFitNone.
std::string FitText(IDrawSurface& surface, std::string const& text, int32_t fitMode, int32_t width);

class CTextDrawer : public C2DGraphicsBase
{
public:
  enum EFitMode
  {
    eFitNone = 0,
    eFitTruncate = 1,
    eFitEllipsis = 2,
    eFitAbbreviate = 3
  };

  // text must outlive the drawer.
  explicit CTextDrawer(Core::TIConstValue<char const*>& text);
  ~CTextDrawer() override;

  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  // Always true, whatever the point.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  // The setters of font and format always invalidate and resize.
  void SetFont(IFont const& font);
  IFont const& GetFont() const { return *mFont; }
  void SetTextFormat(CTextFormat const& format);
  CTextFormat const& GetTextFormat() const { return mFormat; }
  void SetTextColor(CColor const& color);
  CColor const& GetTextColor() const { return mTextColor; }
  void SetBackgroundColor(CColor const& color);
  void SetTransparent(bool transparent);
  void SetFitMode(int32_t mode);
  int32_t GetFitMode() const { return mFitMode; }
  void SetAutoSize(bool autoSize);
  void SetAutoSize(bool autoWidth, bool autoHeight);

  // The size the surface (or a scratch surface when null) gives the text in the drawer's format and font.
  Core::C2DSize MeasureText(int widthLimit, IDrawSurface* surface);

  void OnTextChanged();
  void UpdateAfterChange();

private:
  void UpdateSize();

  Core::TIConstValue<char const*>& mText;
  IFont* mFont;
  CTextFormat mFormat;
  CColor mTextColor;
  CColor mBackgroundColor;
  bool mTransparent;
  bool mAutoWidth;
  bool mAutoHeight;
  int32_t mFitMode;
  Core::TCommand<CTextDrawer> mTextChangedCommand;
};

} // namespace Graphics
} // namespace Corvel
