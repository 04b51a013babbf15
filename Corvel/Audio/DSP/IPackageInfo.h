#pragma once
// IPackageInfo: names the package a build belongs to: manufacturer, product name and variant word ("Mono"
// in the mono build). Texts are never null.

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPackageInfo
{
public:
  virtual char const* GetManufacturer() const = 0;
  virtual char const* GetProductName() const = 0;
  virtual char const* GetVariant() const = 0;
  virtual ~IPackageInfo() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
