/*
 * Keeps native font handles in step with font descriptions that can change at any time. A
 * description change reaches a listener that only sets a dirty flag, and the next request for the
 * native font does the replacement. Shared fonts do this through the manager's map, which is keyed
 * by description and counts users, so each acquire has to be matched by a release under the
 * description used for the acquire. The process-wide manager and default font at the end are built
 * on first use.
 */
#include "Corvel/Graphics/CFont.h"

#include "Platform/CoreText/CoreText.h"

#include "Corvel/Graphics/FontConversion.h"

namespace Corvel {
namespace Graphics {

// ---------------------------------------------------------------------------------------------------------
// CFont

CFont::CFont(IFontDescription const& description)
    : CFontDescription(description), mNative(nullptr), mDirty(true), mChangedListener(this, &CFont::OnChanged)
{
  GetChangedEvent().AddListener(&mChangedListener);
}

CFont::CFont(NativeFontRef native) : mNative(native), mDirty(false), mChangedListener(this, &CFont::OnChanged)
{
  // The description is read before the listener is added, so filling it in cannot mark the adopted
  // font dirty.
  if (native != nullptr)
    ReadFontDescription(native, *this);
  GetChangedEvent().AddListener(&mChangedListener);
}

CFont::~CFont()
{
  // The event belongs to the base part and outlives mChangedListener, so the listener is taken off
  // while it still exists.
  GetChangedEvent().RemoveAllListenersOf(&mChangedListener);
  Graphics::ReleaseNativeFont(mNative);
}

void CFont::OnChanged()
{
  mDirty = true;
}

void CFont::SetDescription(IFontDescription const& description)
{
  Assign(description);
}

IFont* CFont::Clone() const
{
  // The cast selects the description constructor, since copying a CFont is deleted. The clone
  // makes its own native font on first use.
  return new CFont(static_cast<IFontDescription const&>(*this));
}

NativeFontRef CFont::GetNativeFont()
{
  if (mDirty)
  {
    Graphics::ReleaseNativeFont(mNative);
    mNative = CreateNativeFont(*this);
    // Also cleared when creation gave null: that null is then returned until the description
    // changes again.
    mDirty = false;
  }
  return mNative;
}

NativeFontRef CFont::GetNativeFont() const
{
  return const_cast<CFont*>(this)->GetNativeFont();
}

void CFont::SetNativeFont(NativeFontRef native)
{
  // The old reference goes first, so native must carry a reference of its own even if it is the
  // font already held.
  Graphics::ReleaseNativeFont(mNative);
  mNative = native;
  if (native != nullptr)
    ReadFontDescription(native, *this);
  else
    Assign(CFontDescription());
  // Cleared last, because writing the description above may notify OnChanged, and a dirty flag
  // would make the next request replace the font just adopted.
  mDirty = false;
}

NativeFontRef CFont::DetachNativeFont()
{
  NativeFontRef native = GetNativeFont();
  mNative = nullptr;
  // With no font and no dirty flag, GetNativeFont returns null after this until the description
  // changes.
  mDirty = false;
  return native;
}

// ---------------------------------------------------------------------------------------------------------
// CSharedFont

CSharedFont::CSharedFont(CFontManager& manager)
    : mManager(&manager), mNative(nullptr), mDirty(true), mChangedListener(this, &CSharedFont::OnChanged)
{
  Register();
}

CSharedFont::CSharedFont(CFontManager& manager, IFontDescription const& description)
    : CFontDescription(description), mManager(&manager), mNative(nullptr), mDirty(true),
      mChangedListener(this, &CSharedFont::OnChanged)
{
  Register();
}

CSharedFont::CSharedFont(CSharedFont const& other)
    : CFontDescription(static_cast<IFontDescription const&>(other)),
      mManager(other.mManager), mNative(nullptr), mDirty(true), mChangedListener(this, &CSharedFont::OnChanged)
{
  // The copy starts without a native font and counts as a user only once it acquires one itself.
  Register();
}

CSharedFont::~CSharedFont()
{
  if (mNative != nullptr && mAcquiredAs)
    mManager->ReleaseNativeFont(*mAcquiredAs);
  GetChangedEvent().RemoveAllListenersOf(&mChangedListener);
}

void CSharedFont::Register()
{
  GetChangedEvent().AddListener(&mChangedListener);
}

void CSharedFont::OnChanged()
{
  mDirty = true;
}

void CSharedFont::SetDescription(IFontDescription const& description)
{
  Assign(description);
}

IFont* CSharedFont::Clone() const
{
  return new CSharedFont(*this);
}

NativeFontRef CSharedFont::GetNativeFont()
{
  if (mDirty)
  {
    if (mNative != nullptr && mAcquiredAs)
      mManager->ReleaseNativeFont(*mAcquiredAs);
    mNative = mManager->AcquireNativeFont(*this);
    // Remembers the key of this acquire. If the face changes from A to B, the next request
    // releases A and then acquires B; releasing by the current description would lower the count
    // of B instead.
    mAcquiredAs.reset(new CFontDescription(static_cast<IFontDescription const&>(*this)));
    mDirty = false;
  }
  return mNative;
}

NativeFontRef CSharedFont::GetNativeFont() const
{
  return const_cast<CSharedFont*>(this)->GetNativeFont();
}

// ---------------------------------------------------------------------------------------------------------
// CFontManager

struct CFontManager::SEntry
{
  bool mOwned = true; // the entry releases its native font
  Core::CEventProvider mChangedEvent;
  NativeFontRef mNative = nullptr;
  int32_t mCount = 0;
  // Owns the description that the map's key points to, so the entry must live as long as its map
  // element.
  std::unique_ptr<CFontDescription> mKey;
};

// Descriptions that differ only in other properties share a hash, and SKeyEqual tells them apart.
size_t CFontManager::SKeyHash::operator()(CFontDescription const* description) const
{
  // 64-bit FNV-1a of the face name: equal descriptions have equal face names.
  uint64_t hash = 14695981039346656037ull;
  for (char const* c = description->GetFaceName(); c != nullptr && *c != 0; ++c)
  {
    // Without the cast, a byte such as 0xE9 would be sign-extended where char is signed and would
    // flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(*c);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

CFontManager::CFontManager() : mMap(16)
{
  mMap.max_load_factor(1.0f);
}

CFontManager::~CFontManager()
{
  // Entries are freed whatever their count, so fonts using this manager must be destroyed before
  // it.
  for (auto& item : mMap)
  {
    if (item.second->mOwned)
      Graphics::ReleaseNativeFont(item.second->mNative);
    delete item.second;
  }
}

CFontManager::Map::iterator CFontManager::Find(IFontDescription const& description)
{
  CFontDescription const key(description);
  return mMap.find(&key);
}

CFontManager::Map::const_iterator CFontManager::Find(IFontDescription const& description) const
{
  CFontDescription const key(description);
  return mMap.find(&key);
}

NativeFontRef CFontManager::AcquireNativeFont(IFontDescription const& description)
{
  auto found = Find(description);
  if (found != mMap.end())
  {
    ++found->second->mCount;
    found->second->mChangedEvent.Notify();
    return found->second->mNative;
  }
  CFont temporary(description);
  temporary.GetNativeFont();
  auto* entry = new SEntry();
  // Detaching moves the reference into the entry; otherwise the destructor of temporary would
  // release it.
  entry->mNative = temporary.DetachNativeFont();
  entry->mCount = 1;
  entry->mKey.reset(new CFontDescription(description));
  mMap.emplace(entry->mKey.get(), entry);
  return entry->mNative;
}

void CFontManager::ReleaseNativeFont(IFontDescription const& description)
{
  auto found = Find(description);
  if (found == mMap.end())
    return;
  SEntry* entry = found->second;
  // The last user's entry leaves the map before the notification, so a listener that looks it up
  // finds a use count of 0. With a count of 2 the entry stays and drops to 1.
  if (entry->mCount == 1)
    mMap.erase(found);
  --entry->mCount;
  entry->mChangedEvent.Notify();
  if (entry->mCount == 0)
  {
    if (entry->mOwned)
      Graphics::ReleaseNativeFont(entry->mNative);
    delete entry;
  }
}

int32_t CFontManager::GetUseCount(IFontDescription const& description) const
{
  auto found = Find(description);
  return found != mMap.end() ? found->second->mCount : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Process-wide objects

namespace {

struct SSystemUIFont
{
  SSystemUIFont() : mFont(CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0.0, nullptr)) {}
  ~SSystemUIFont() { CTFontRelease(mFont); }
  CTFontRef mFont;
};

} // namespace

CFontManager& GetFontManager()
{
  static CFontManager manager;
  return manager;
}

NativeFontRef GetSystemUIFont()
{
  static SSystemUIFont font;
  // Each caller gets a reference to release, while the static object keeps its own until exit.
  return CTFontRetain(font.mFont);
}

CSharedFont& GetDefaultFontObject()
{
  // The cache is made first, so it is destroyed after the default font that uses it.
  static CFontManager& manager = GetFontManager();
  static CSharedFont font = [] {
    // Takes over the new reference and releases it when the lambda ends; only the description goes
    // into the shared font.
    CFont system(GetSystemUIFont());
    return CSharedFont(manager, static_cast<IFontDescription const&>(system));
  }();
  static NativeFontRef const acquired = font.GetNativeFont();
  (void)acquired;
  return font;
}

IFont& GetDefaultFont()
{
  return GetDefaultFontObject();
}

bool RegisterFontFile(char const* path)
{
  return CTFontManagerRegisterFontFile(path);
}

bool RegisterFontFile(char const* path, int descriptor)
{
  return CTFontManagerRegisterFontDescriptor(path, descriptor);
}

void UnregisterFontFile(char const* path)
{
  CTFontManagerUnregisterFontFile(path);
}

} // namespace Graphics
} // namespace Corvel
