#pragma once
// CPackageInfo: the package information a product definition fills once per build; the plug-in core keeps
// its own copy (Assign).

#include "Corvel/Audio/DSP/IPackageInfo.h"
#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CPackageInfo : public virtual IPackageInfo
{
public:
  // Each text may be null (read back as the empty text).
  CPackageInfo(char const* manufacturer = nullptr, char const* productName = nullptr, char const* variant = nullptr);
  CPackageInfo(CPackageInfo const& other);
  CPackageInfo& operator=(CPackageInfo const& other);
  ~CPackageInfo() override;

  char const* GetManufacturer() const override { return mManufacturer.GetText(); }
  char const* GetProductName() const override { return mProductName.GetText(); }
  char const* GetVariant() const override { return mVariant.GetText(); }

  // Copies the three texts of other.
  void Assign(IPackageInfo const& other);

private:
  Core::CCharString mManufacturer;
  Core::CCharString mProductName;
  Core::CCharString mVariant;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
