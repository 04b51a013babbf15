/*
 * Stores drawable elements in numbered slots and answers drawing, size and hit questions by index.
 * The catalog owns its elements, and each element owns its image and mask, which the setters clone
 * from the caller's objects. Most calls go through GetElement, which gives null for an empty slot
 * and for an index out of range, so both are treated alike. Drawing then passes to the element,
 * which clips the source and picks the surface call.
 */
#include "Corvel/Graphics/CImageCatalog.h"

#include <algorithm>
#include <vector>

#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Graphics/ImageFunctions.h"

namespace Corvel {
namespace Graphics {

CImageElement::CImageElement(ISharedImage* image, ISharedBitmap* mask) : mImage(image), mMask(mask) {}

CImageElement::~CImageElement()
{
  delete mImage;
  delete mMask;
}

// Intersects source with the image. For a 10 x 10 image, source (-2, 3) sized 8 x 20 gives (0, 3)
// sized 6 x 7. Without overlap, or without an image, the size is (0, 0).
Core::C2DRectangle CImageElement::ClipToImage(Core::C2DRectangle const& source) const
{
  Core::C2DSize const size = mImage != nullptr ? mImage->GetSize() : Core::C2DSize(0, 0);
  int32_t const x0 = std::max(source.mX, 0);
  int32_t const y0 = std::max(source.mY, 0);
  int32_t const x1 = std::min(source.mX + source.mWidth, size.mWidth);
  int32_t const y1 = std::min(source.mY + source.mHeight, size.mHeight);
  if (x1 <= x0 || y1 <= y0)
    return Core::C2DRectangle(x0, y0, 0, 0);
  return Core::C2DRectangle(x0, y0, x1 - x0, y1 - y0);
}

void CNormalImageElement::Draw(IDrawSurface& surface, Core::C2DPoint const& destination)
{
  if (mImage != nullptr)
    surface.DrawImage(*mImage, Core::C2DPoint(0, 0), destination, mImage->GetSize());
}

void CNormalImageElement::Draw(IDrawSurface& surface, Core::C2DRectangle const& source,
                               Core::C2DPoint const& destination)
{
  // The top left corner of the clipped part lands on destination, which is not moved by what was
  // cut off.
  Core::C2DRectangle const part = ClipToImage(source);
  if (mImage != nullptr)
    surface.DrawImage(*mImage, Core::C2DPoint(part.mX, part.mY), destination,
                      Core::C2DSize(part.mWidth, part.mHeight));
}

void CAlphaImageElement::Draw(IDrawSurface& surface, Core::C2DPoint const& destination)
{
  if (mImage != nullptr)
    surface.DrawImageWithOpacity(*mImage, Core::C2DPoint(0, 0), destination, mImage->GetSize(), mOpacity);
}

void CAlphaImageElement::Draw(IDrawSurface& surface, Core::C2DRectangle const& source,
                              Core::C2DPoint const& destination)
{
  Core::C2DRectangle const part = ClipToImage(source);
  if (mImage != nullptr)
    surface.DrawImageWithOpacity(*mImage, Core::C2DPoint(part.mX, part.mY), destination,
                                 Core::C2DSize(part.mWidth, part.mHeight), mOpacity);
}

CImageCatalog::CImageCatalog(int count) : mElements(count, 1) {}

CImageCatalog::~CImageCatalog()
{
  for (int i = 0; i < mElements.GetSize(); ++i)
    delete mElements[i];
}

CImageElement* CImageCatalog::GetElement(int index) const
{
  return index >= 0 && index < mElements.GetSize() ? mElements[index] : nullptr;
}

// Takes over element in every case, so one that finds no slot is deleted here. It must not be the
// element already in the slot, since that one is deleted before the new one is stored.
void CImageCatalog::SetElement(int index, CImageElement* element)
{
  if (index < 0 || index >= mElements.GetSize())
  {
    delete element;
    return;
  }
  delete mElements[index];
  mElements[index] = element;
}

namespace {

ISharedBitmap* CloneMask(ISharedBitmap const* mask)
{
  return mask != nullptr ? mask->Clone() : nullptr;
}

} // namespace

void CImageCatalog::SetNormalImage(int index, ISharedImage const& image, ISharedBitmap const* mask)
{
  // The index is tested first so that no clones are made for nothing. The clones exist before
  // SetElement deletes the old element, so image and mask may come from the very slot being
  // replaced.
  if (index >= 0 && index < mElements.GetSize())
    SetElement(index, new CNormalImageElement(image.Clone(), CloneMask(mask)));
}

void CImageCatalog::SetAlphaImage(int index, ISharedImage const& image, ISharedBitmap const* mask, int32_t opacity)
{
  if (index >= 0 && index < mElements.GetSize())
    SetElement(index, new CAlphaImageElement(image.Clone(), CloneMask(mask), opacity));
}

void CImageCatalog::DrawImage(int index, IDrawSurface& surface, Core::C2DRectangle const& source,
                              Core::C2DPoint const& destination) const
{
  if (CImageElement* element = GetElement(index))
    element->Draw(surface, source, destination);
}

bool CImageCatalog::HitTest(int index, Core::C2DPoint const& point, Core::C2DPoint const& origin,
                            float threshold) const
{
  CImageElement const* element = GetElement(index);
  if (element == nullptr)
    return false;
  int32_t const dx = point.mX - origin.mX;
  int32_t const dy = point.mY - origin.mY;
  // Without a mask the whole image rectangle hits, and threshold plays no part.
  if (element->GetMask() == nullptr)
  {
    Core::C2DSize const size = element->GetImage() != nullptr ? element->GetImage()->GetSize() : Core::C2DSize(0, 0);
    return dx >= 0 && dx < size.mWidth && dy >= 0 && dy < size.mHeight;
  }
  Core::C2DSize const maskSize = element->GetMask()->GetSize();
  if (dx < 0 || dx >= maskSize.mWidth || dy < 0 || dy >= maskSize.mHeight)
    return false;
  CColor const pixel = GetMaskPixel(*element->GetMask(), Core::C2DPoint(dx, dy));
  // Green counts twice and the weights add up to 4, so a grey pixel keeps its value: (51 + 102 +
  // 51) >> 2 = 51.
  int const luminance = (pixel.mRed + 2 * pixel.mGreen + pixel.mBlue) >> 2;
  // At a threshold of 0.2f, 50 misses and 51 hits, but only because this float product rounds to
  // just above 0.2f. Dividing 51 by 255 directly gives exactly 0.2f, which would miss.
  return static_cast<float>(luminance) * (1.0f / 255.0f) > threshold;
}

bool CImageCatalog::IsTransparent(int index) const
{
  CImageElement const* element = GetElement(index);
  return element == nullptr || element->IsTransparent();
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const
{
  CImageElement const* element = GetElement(index);
  return element != nullptr && element->GetImage() != nullptr ? element->GetImage()->GetSize() : Core::C2DSize(0, 0);
}

// The element keeps ownership, so the pointer holds only until the slot is replaced or removed;
// clone the image to keep it longer.
ISharedImage* CImageCatalog::GetImage(int index) const
{
  CImageElement const* element = mElements[index];
  return element != nullptr ? element->GetImage() : nullptr;
}

// Compares native images, not image objects, so two slots filled from clones of one image match.
// Slots without an image do not match, not even each other.
bool CImageCatalog::HasSameImage(int a, int b) const
{
  CImageElement const* first = GetElement(a);
  CImageElement const* second = GetElement(b);
  if (first == nullptr || second == nullptr || first->GetImage() == nullptr || second->GetImage() == nullptr)
    return false;
  return static_cast<IImage const*>(first->GetImage())->GetNativeImage() ==
         static_cast<IImage const*>(second->GetImage())->GetNativeImage();
}

void CDynamicImageCatalog::SetCount(int count)
{
  count = std::max(count, 0);
  // Must run before the resize, while the elements beyond count can still be reached. Going from 5
  // to 3 deletes slots 3 and 4.
  for (int i = count; i < mElements.GetSize(); ++i)
  {
    delete mElements[i];
    mElements[i] = nullptr;
  }
  // The vector does not keep its elements when it reallocates: carry them over.
  int const kept = std::min(count, mElements.GetSize());
  std::vector<CImageElement*> elements(mElements.GetData(), mElements.GetData() + kept);
  mElements.SetSize(count, false);
  // Writes every slot, so none is left with an undefined pointer. Going from 3 to 5 restores slots
  // 0 to 2 and sets 3 and 4 to null.
  for (int i = 0; i < count; ++i)
    mElements[i] = i < kept ? elements[static_cast<size_t>(i)] : nullptr;
}

} // namespace Graphics
} // namespace Corvel
