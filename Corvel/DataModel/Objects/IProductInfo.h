#pragma once
// The description of a product (shown by the about box): identifier, name and full name, version,
// copyright and comment.

#include "Corvel/DataModel/IObjectInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstProductInfo : public virtual IConstObjectInfo
{
public:
  virtual char const* GetIdentifier() const = 0;
  // The full name when one is set, else the name.
  virtual char const* GetFullName() const = 0;
  virtual char const* GetVersion() const = 0;
  virtual char const* GetCopyright() const = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
