#pragma once
// The description of a string object: name, comment and the text a new string starts from.

#include "Corvel/DataModel/IObjectInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstStringInfo : public virtual IConstObjectInfo
{
public:
  // Never null.
  virtual char const* GetDefaultValue() const = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
