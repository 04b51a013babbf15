/*
 * Keeps three product texts in strings of its own; copying goes through the getters of the
 * interface, so any implementation can be the source.
 */
#include "Corvel/Audio/DSP/CPackageInfo.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

CPackageInfo::CPackageInfo(char const* manufacturer, char const* productName, char const* variant)
    : mManufacturer(manufacturer), mProductName(productName), mVariant(variant)
{
}

CPackageInfo::CPackageInfo(CPackageInfo const& other) : CPackageInfo() { Assign(other); }

CPackageInfo& CPackageInfo::operator=(CPackageInfo const& other)
{
  Assign(other);
  return *this;
}

CPackageInfo::~CPackageInfo() = default;

void CPackageInfo::Assign(IPackageInfo const& other)
{
  // With itself as source, the getters would return pointers into the very strings being replaced.
  if (&other == this)
    return;
  mManufacturer = other.GetManufacturer();
  mProductName = other.GetProductName();
  mVariant = other.GetVariant();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
