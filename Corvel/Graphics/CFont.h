#pragma once
// The two font classes and the process-wide font cache. CFont owns its native font, made from its
// description when first needed; CSharedFont takes its native font from the cache (CFontManager), which
// keeps one native font per distinct description with a count of its users. Both rebuild their native
// font lazily after their description changed.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Graphics/CFontDescription.h"

namespace Corvel {
namespace Graphics {

class CFontManager;

class CFont : public CFontDescription, public virtual IFont
{
public:
  explicit CFont(IFontDescription const& description);
  // Takes over native (no extra reference) and reads its description; not dirty.
  explicit CFont(NativeFontRef native);
  ~CFont() override;
  CFont(CFont const&) = delete;
  CFont& operator=(CFont const&) = delete;

  virtual void SetDescription(IFontDescription const& description);
  IFont* Clone() const override;
  NativeFontRef GetNativeFont() override;
  NativeFontRef GetNativeFont() const override;
  // Releases the current native font and takes over native, reading the description from it.
  virtual void SetNativeFont(NativeFontRef native);
  // Hands the native font (created when dirty) to the caller and forgets it.
  virtual NativeFontRef DetachNativeFont();

private:
  void OnChanged();

  NativeFontRef mNative;
  bool mDirty;
  Core::TCommand<CFont> mChangedListener;
};

class CSharedFont : public CFontDescription, public virtual IFont
{
public:
  explicit CSharedFont(CFontManager& manager);
  CSharedFont(CFontManager& manager, IFontDescription const& description);
  CSharedFont(CSharedFont const& other);
  ~CSharedFont() override;
  CSharedFont& operator=(CSharedFont const&) = delete;

  virtual void SetDescription(IFontDescription const& description);
  IFont* Clone() const override;
  NativeFontRef GetNativeFont() override;
  NativeFontRef GetNativeFont() const override;

private:
  void OnChanged();
  void Register();

  CFontManager* mManager;
  NativeFontRef mNative;
  std::unique_ptr<CFontDescription> mAcquiredAs;
  bool mDirty;
  Core::TCommand<CSharedFont> mChangedListener;
};

class CFontManager
{
public:
  CFontManager();
  virtual ~CFontManager();
  CFontManager(CFontManager const&) = delete;
  CFontManager& operator=(CFontManager const&) = delete;

  // The native font of an equal description (one more user), created for the first user.
  virtual NativeFontRef AcquireNativeFont(IFontDescription const& description);
  // One user less; the last one releases the native font. Unknown descriptions are ignored.
  virtual void ReleaseNativeFont(IFontDescription const& description);

  // Users of the native font of an equal description; 0 when there is none (for tests).
  int32_t GetUseCount(IFontDescription const& description) const;

private:
  struct SEntry;
  struct SKeyHash
  {
    size_t operator()(CFontDescription const* description) const;
  };
  struct SKeyEqual
  {
    bool operator()(CFontDescription const* a, CFontDescription const* b) const
    {
      return CFontDescription::IsEqual(*a, *b);
    }
  };
  typedef std::unordered_map<CFontDescription const*, SEntry*, SKeyHash, SKeyEqual> Map;

  Map::iterator Find(IFontDescription const& description);
  Map::const_iterator Find(IFontDescription const& description) const;

  Map mMap;
};

// The process-wide font cache.
CFontManager& GetFontManager();
// The process-wide default font: a shared font described like the user-interface font.
CSharedFont& GetDefaultFontObject();
IFont& GetDefaultFont();
// A new reference of the process-wide user-interface native font.
NativeFontRef GetSystemUIFont();

// Font files named by skins, made available to text drawing for the process until unregistered. Registration
// fails for a file that holds no font; unregistering a file that is not registered does nothing.
bool RegisterFontFile(char const* path);
// The same for the file open at descriptor (taken over), registered under path: that file is the one used.
bool RegisterFontFile(char const* path, int descriptor);
void UnregisterFontFile(char const* path);

} // namespace Graphics
} // namespace Corvel
