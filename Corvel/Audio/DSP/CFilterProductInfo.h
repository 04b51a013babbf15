#pragma once
// CFilterProductInfo: the product information of a filter, of the whole plug-in (filled by the product
// definition) and of a hosted plug-in (filled through the setters). The name is also the description's
// name, the description its comment. Texts are never null; setters notify the changed event only when
// the value changes.

#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CFilterProductInfo : public virtual IConstFilterProductInfo
{
public:
  static constexpr int kDefaultCategory = 13;

  // Every text copied (null: empty); the changed event starts empty.
  explicit CFilterProductInfo(char const* manufacturer = nullptr, char const* name = nullptr,
                              char const* version = nullptr, char const* copyright = nullptr,
                              char const* description = nullptr, int category = kDefaultCategory,
                              char const* shortName = nullptr);
  // An empty info on which Assign runs (a source without short name gives its name as short name).
  explicit CFilterProductInfo(IConstFilterProductInfo const& other);
  CFilterProductInfo(CFilterProductInfo const& other);
  CFilterProductInfo& operator=(IConstFilterProductInfo const& other);
  CFilterProductInfo& operator=(CFilterProductInfo const& other);
  ~CFilterProductInfo() override;

  char const* GetName() const override { return mName.GetText(); }
  char const* GetComment() const override { return mDescription.GetText(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  char const* GetIdentifier() const override { return GetManufacturer(); }
  char const* GetFullName() const override { return GetShortName(); }
  char const* GetVersion() const override { return mVersion.GetText(); }
  char const* GetCopyright() const override { return mCopyright.GetText(); }
  char const* GetManufacturer() const override { return mManufacturer.GetText(); }
  char const* GetShortName() const override;
  int GetCategory() const override { return mCategory; }

  void SetManufacturer(char const* manufacturer);
  void SetName(char const* name);
  void SetVersion(char const* version);
  void SetDescription(char const* description);
  void SetCopyright(char const* copyright);
  void SetCategory(int category);

  // Copies description, copyright, manufacturer, name, short name (the source's GetShortName), version and
  // category, notifying after each field that changes, then notifies once more.
  void Assign(IConstFilterProductInfo const& source);

private:
  // Stores text into field; returns whether the field changed.
  static bool StoreText(Core::CCharString& field, char const* text);
  void NotifyChanged() const { mChangedEvent.Notify(); }

  Core::CCharString mManufacturer;
  Core::CCharString mName;
  Core::CCharString mShortName;
  Core::CCharString mVersion;
  Core::CCharString mCopyright;
  Core::CCharString mDescription;
  int mCategory;
  mutable Core::CEventProvider mChangedEvent;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
