#pragma once
// CGraphicResourcesManager: the cache of skin images. Each file is loaded once and handed out as shared
// references: images, grey bitmaps (mouse masks from a mask file), alpha masks (mouse masks from an image's
// alpha) and images combined with a mask image. A failed image load is remembered, so a file named many
// times is tried once per purge cycle. Keys: the path; the path + ":alpha" for alpha masks (bitmap table);
// the path + "<+>" + the mask path for masked images (image table).
//
// Every returned object is a new reference the caller deletes; the tables keep their own. Main (GUI)
// thread only.

#include <unordered_map>

#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/Graphics/ImageFunctions.h"

namespace Corvel {
namespace Graphics {

class ISharedBitmap;
class ISharedImage;

class CGraphicResourcesManager
{
public:
  CGraphicResourcesManager();
  // Purges everything.
  virtual ~CGraphicResourcesManager();
  CGraphicResourcesManager(CGraphicResourcesManager const&) = delete;
  CGraphicResourcesManager& operator=(CGraphicResourcesManager const&) = delete;

  // The image of the file, or null (empty path, unreadable file). hasAlpha (when given) is cleared first,
  // then tells whether some pixel is not opaque.
  // reader (when given) reads the files that are not in the tables yet (LoadImageFile).
  ISharedImage* GetImage(char const* path, bool* hasAlpha = nullptr, ImageFileReader const* reader = nullptr);
  // An 8-bit grey bitmap of the file's image, or null; failures are not remembered here.
  ISharedBitmap* GetBitmap(char const* path, ImageFileReader const* reader = nullptr);
  // An 8-bit mask holding the alpha of the file's image; null when the image is opaque or missing.
  ISharedBitmap* GetAlphaBitmap(char const* path, ImageFileReader const* reader = nullptr);
  // The file's image with the brightness of the mask file as alpha. Without mask path it is GetImage; a
  // mask that cannot be loaded gives the plain image and is not remembered. hasAlpha is left as the caller
  // set it when a remembered failure answers.
  ISharedImage* GetMaskedImage(char const* path, char const* maskPath, bool* hasAlpha = nullptr,
                               ImageFileReader const* reader = nullptr);
  // all = false: drops the entries only the tables hold (null records stay); all = true: empties both.
  void Purge(bool all);

  // Entries of the tables (null records included); for tests and diagnostics.
  size_t GetImageCount() const { return mImages.size(); }
  size_t GetBitmapCount() const { return mBitmaps.size(); }
  bool HasImageEntry(char const* key) const;

private:
  struct SImageRecord
  {
    ISharedImage* mImage;  // null: a failed load
    bool mHasAlpha;
  };
  typedef std::unordered_map<Core::CCharString, ISharedBitmap*, CoreUtilities::CCharStringHash,
                             CoreUtilities::CCharStringEquals>
    BitmapTable;
  typedef std::unordered_map<Core::CCharString, SImageRecord, CoreUtilities::CCharStringHash,
                             CoreUtilities::CCharStringEquals>
    ImageTable;

  BitmapTable mBitmaps;
  ImageTable mImages;
};

} // namespace Graphics
} // namespace Corvel
