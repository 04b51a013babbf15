#include "Corvel/Graphics/CTextDrawer.h"

#include <memory>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/TextAbbreviation.h"

namespace Corvel {
namespace Graphics {

namespace {

int32_t TextWidth(IDrawSurface& surface, char const* text)
{
  return surface.GetTextSize(text).mWidth;
}

} // namespace

CTextDrawer::CTextDrawer(Core::TIConstValue<char const*>& text)
    : mText(text), mFont(GetDefaultFontObject().Clone()),
      mFormat(CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eHCenter), mTextColor(0, 0, 0),
      mBackgroundColor(0, 0, 0), mTransparent(false), mAutoWidth(true), mAutoHeight(true), mFitMode(eFitNone),
      mTextChangedCommand(this, &CTextDrawer::OnTextChanged)
{
  mText.GetValueChangedEvent().AddListener(&mTextChangedCommand);
  UpdateAfterChange();
}

CTextDrawer::~CTextDrawer()
{
  mText.GetValueChangedEvent().RemoveAllListenersOf(&mTextChangedCommand);
  delete mFont;
}

void CTextDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const*)
{
  Core::C2DSize const size = GetSize();
  surface.SaveState();
  surface.SetColor(mTextColor);
  surface.SetBackgroundTransparent(mTransparent);
  surface.SetFont(*mFont);
  if (!mTransparent)
  {
    surface.SetFillColor(mBackgroundColor);
    surface.FillRectangle(Core::C2DRectangle(0, 0, size.mWidth, size.mHeight));
  }
  Core::CCharString text(mText.GetValue());
  if (mFitMode != eFitNone)
  {
    int32_t width = TextWidth(surface, text.GetText());
    if (size.mWidth < width)
    {
      Core::CCharString candidate(text);
      while (candidate.GetLength() > 0 && size.mWidth < width)
      {
        switch (mFitMode)
        {
        case eFitTruncate:
          candidate.Truncate(candidate.GetLength() - 1, false);
          width = TextWidth(surface, candidate.GetText());
          break;
        case eFitEllipsis:
        {
          candidate.Truncate(candidate.GetLength() - 1, false);
          Core::CCharString shown(candidate);
          shown.Append("...", false);
          width = TextWidth(surface, shown.GetText());
          break;
        }
        default:
          candidate = AbbreviateText(text.GetText(), candidate.GetLength() - 1);
          width = TextWidth(surface, candidate.GetText());
          break;
        }
      }
      if (candidate != text)
      {
        text = candidate;
        if (mFitMode == eFitEllipsis)
          text.Append("...", false);
      }
    }
  }
  surface.DrawText(text.GetText(), Core::C2DRectangle(0, 0, size.mWidth, size.mHeight), mFormat);
  surface.RestoreState();
}

bool CTextDrawer::HitTest(Core::C2DPoint const&)
{
  return true;
}

bool CTextDrawer::IsTransparent()
{
  return mTransparent;
}

void CTextDrawer::SetFont(IFont const& font)
{
  IFont* copy = font.Clone();
  delete mFont;
  mFont = copy;
  InvalidateAll();
  UpdateAfterChange();
}

void CTextDrawer::SetTextFormat(CTextFormat const& format)
{
  mFormat = format;
  InvalidateAll();
  UpdateAfterChange();
}

void CTextDrawer::SetTextColor(CColor const& color)
{
  if (color == mTextColor)
    return;
  mTextColor = color;
  InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(CColor const& color)
{
  if (color == mBackgroundColor)
    return;
  mBackgroundColor = color;
  InvalidateAll();
}

void CTextDrawer::SetTransparent(bool transparent)
{
  if (transparent == mTransparent)
    return;
  mTransparent = transparent;
  InvalidateAll();
}

void CTextDrawer::SetFitMode(int32_t mode)
{
  if (mode == mFitMode)
    return;
  mFitMode = mode;
  InvalidateAll();
}

void CTextDrawer::SetAutoSize(bool autoSize)
{
  if (mAutoWidth == autoSize && mAutoHeight == autoSize)
    return;
  mAutoWidth = mAutoHeight = autoSize;
  UpdateSize();
}

void CTextDrawer::SetAutoSize(bool autoWidth, bool autoHeight)
{
  if (mAutoWidth == autoWidth && mAutoHeight == autoHeight)
    return;
  mAutoWidth = autoWidth;
  mAutoHeight = autoHeight;
  UpdateSize();
}

Core::C2DSize CTextDrawer::MeasureText(int widthLimit, IDrawSurface* surface)
{
  std::unique_ptr<CDIBBitmap> scratch;
  std::unique_ptr<IDrawSurface> own;
  if (surface == nullptr)
  {
    scratch.reset(new CDIBBitmap(Core::C2DSize(2, 2), 32));
    own.reset(scratch->CreateDrawSurface());
    surface = own.get();
  }
  if (surface == nullptr)
    return Core::C2DSize(0, 0);
  surface->SaveState();
  surface->SetFont(*mFont);
  Core::C2DSize const size = surface->GetTextSize(mText.GetValue(), mFormat, widthLimit);
  surface->RestoreState();
  own.reset();
  return size;
}

void CTextDrawer::OnTextChanged()
{
  InvalidateAll();
  UpdateAfterChange();
}

void CTextDrawer::UpdateAfterChange()
{
  UpdateSize();
}

void CTextDrawer::UpdateSize()
{
  if (!mAutoWidth && !mAutoHeight)
    return;
  Core::C2DSize const current = GetSize();
  int const widthLimit = mAutoWidth ? 0 : current.mWidth;
  Core::C2DSize measured = GetTextSize(mText.GetValue(), mFormat, widthLimit, mFont, nullptr);
  if (!mAutoHeight)
    measured.mHeight = current.mHeight;
  if (!mAutoWidth)
    measured.mWidth = current.mWidth;
  SetSize(measured);
}

} // namespace Graphics
} // namespace Corvel
