/*
 * Answers requests for images and bitmaps from two tables and fills them on a miss. GetImage is
 * the base: the grey, alpha and masked variants look for their own key first and otherwise build
 * their result from what GetImage returns, so the source image is cached along the way. On a
 * successful miss one reference goes into the table and another to the caller. Purge relies on
 * this split, taking a count of 1 to mean that only the table still holds the object.
 */
#include "Corvel/Graphics/CGraphicResourcesManager.h"

#include <memory>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/ImageFunctions.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

namespace Corvel {
namespace Graphics {

namespace CGraphicResourcesManagerUnit {
namespace {

constexpr size_t kInitialBuckets = 16;

// A shared image over the same native image as image (which the caller still deletes).
ISharedImage* ToSharedImage(IImage* image)
{
  if (image == nullptr)
    return nullptr;
  // A shared image only needs another reference to its holder. For other images the native image
  // is retained first, because CSharedImage takes over one reference and image still needs its
  // own.
  if (ISharedImage* shared = dynamic_cast<ISharedImage*>(image))
    return shared->Clone();
  NativeImageRef native = image->GetNativeImage();
  return native != nullptr ? new CSharedImage(CGImageRetain(native)) : nullptr;
}

} // namespace
} // namespace CGraphicResourcesManagerUnit

CGraphicResourcesManager::CGraphicResourcesManager()
    : mBitmaps(CGraphicResourcesManagerUnit::kInitialBuckets), mImages(CGraphicResourcesManagerUnit::kInitialBuckets)
{
  // With one entry allowed per bucket, 16 buckets take 16 entries before a table has to rehash.
  mBitmaps.max_load_factor(1.0f);
  mImages.max_load_factor(1.0f);
}

CGraphicResourcesManager::~CGraphicResourcesManager()
{
  Purge(true);
}

bool CGraphicResourcesManager::HasImageEntry(char const* key) const
{
  return key != nullptr && mImages.find(Core::CCharString(key)) != mImages.end();
}

ISharedImage* CGraphicResourcesManager::GetImage(char const* path, bool* hasAlpha, ImageFileReader const* reader)
{
  // Cleared before the first exit, so an empty path and a remembered failure both report false.
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  if (path == nullptr || path[0] == '\0')
    return nullptr;
  Core::CCharString const key(path);
  ImageTable::const_iterator const found = mImages.find(key);
  if (found != mImages.end())
  {
    // A null record answers for a file that failed before, without reading it again.
    if (found->second.mImage == nullptr)
      return nullptr;
    if (hasAlpha != nullptr)
      *hasAlpha = found->second.mHasAlpha;
    return found->second.mImage->Clone();
  }
  bool alpha = false;
  NativeImageRef native = LoadImageFile(path, &alpha, reader);
  ISharedImage* image = native != nullptr ? new CSharedImage(native) : nullptr;
  // The table gets the clone and the caller the original. A failed load is stored as well, as null
  // without alpha.
  SImageRecord record{image != nullptr ? image->Clone() : nullptr, image != nullptr && alpha};
  mImages.emplace(key, record);
  if (hasAlpha != nullptr)
    *hasAlpha = record.mHasAlpha;
  return image;
}

ISharedBitmap* CGraphicResourcesManager::GetBitmap(char const* path, ImageFileReader const* reader)
{
  if (path == nullptr || path[0] == '\0')
    return nullptr;
  Core::CCharString const key(path);
  BitmapTable::const_iterator const found = mBitmaps.find(key);
  if (found != mBitmaps.end())
    return found->second->Clone();
  // Only a temporary reference, released on return; the image itself stays in the image table
  // through GetImage.
  std::unique_ptr<ISharedImage> image(GetImage(path, nullptr, reader));
  if (!image)
    return nullptr;
  CDIBBitmap* bitmap = CreateGreyCopy(*image);
  mBitmaps.emplace(key, bitmap->Clone());
  return bitmap;
}

ISharedBitmap* CGraphicResourcesManager::GetAlphaBitmap(char const* path, ImageFileReader const* reader)
{
  if (path == nullptr || path[0] == '\0')
    return nullptr;
  Core::CCharString key(path);
  // The suffix keeps the mask apart from the grey copy of the same path, which lives in the same
  // table.
  key.Append(":alpha", false);
  BitmapTable::const_iterator const found = mBitmaps.find(key);
  if (found != mBitmaps.end())
    return found->second->Clone();
  bool hasAlpha = false;
  std::unique_ptr<ISharedImage> image(GetImage(path, &hasAlpha, reader));
  // Nothing is stored here for an opaque image, but its image record answers the next request
  // without loading the file again.
  if (!image || !hasAlpha)
    return nullptr;
  CDIBBitmap* mask = CreateAlphaMask(*image);
  mBitmaps.emplace(key, mask->Clone());
  return mask;
}

ISharedImage* CGraphicResourcesManager::GetMaskedImage(char const* path, char const* maskPath, bool* hasAlpha,
                                                       ImageFileReader const* reader)
{
  if (maskPath == nullptr || maskPath[0] == '\0')
    return GetImage(path, hasAlpha, reader);
  if (path == nullptr || path[0] == '\0')
    return nullptr;
  Core::CCharString key(path);
  key.Append("<+>", false);
  key.Append(maskPath, false);
  ImageTable::const_iterator const found = mImages.find(key);
  if (found != mImages.end())
  {
    if (found->second.mImage == nullptr)
      return nullptr;
    if (hasAlpha != nullptr)
      *hasAlpha = found->second.mHasAlpha;
    return found->second.mImage->Clone();
  }
  bool imageAlpha = false;
  std::unique_ptr<ISharedImage> image(GetImage(path, &imageAlpha, reader));
  // Set now for the case that the mask cannot be loaded and the plain image is returned; a
  // combined image overwrites it with true.
  if (hasAlpha != nullptr)
    *hasAlpha = imageAlpha;
  if (!image)
  {
    mImages.emplace(key, SImageRecord{nullptr, imageAlpha});
    return nullptr;
  }
  // A failed mask is remembered under its own path by GetImage, so later calls get the plain image
  // without retrying the mask file.
  std::unique_ptr<ISharedImage> mask(GetImage(maskPath, nullptr, reader));
  if (!mask)
    return image.release();
  std::unique_ptr<IImage> combined(CreateMaskedImage(*image, *mask));
  // combined is deleted on return, so the result has to hold a reference of its own.
  ISharedImage* result = CGraphicResourcesManagerUnit::ToSharedImage(combined.get());
  if (hasAlpha != nullptr)
    *hasAlpha = true;
  mImages.emplace(key, SImageRecord{result != nullptr ? result->Clone() : nullptr, true});
  return result;
}

void CGraphicResourcesManager::Purge(bool all)
{
  for (BitmapTable::iterator it = mBitmaps.begin(); it != mBitmaps.end();)
  {
    // An object a caller still holds has a count of 2 or more and stays, so a later request can
    // share it.
    if (all || (it->second != nullptr && it->second->GetShareCount() == 1))
    {
      delete it->second;
      // erase invalidates the iterator but returns the next one, so only the other branch
      // advances.
      it = mBitmaps.erase(it);
    }
    else
      ++it;
  }
  for (ImageTable::iterator it = mImages.begin(); it != mImages.end();)
  {
    ISharedImage* image = it->second.mImage;
    // Null records fail this test unless all is set, so a file that failed is not tried again
    // until Purge(true).
    if (all || (image != nullptr && image->GetRefCount() == 1))
    {
      delete image;
      it = mImages.erase(it);
    }
    else
      ++it;
  }
}

} // namespace Graphics
} // namespace Corvel
