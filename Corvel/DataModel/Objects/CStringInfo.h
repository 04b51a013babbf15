#pragma once
// CStringInfo: the description of a string object, a name and comment with the default text. All texts
// start empty; every setter notifies, also when the text is unchanged.

#include "Corvel/Core/CCharString.h"
#include "Corvel/DataModel/CObjectInfo.h"
#include "Corvel/DataModel/Objects/IStringInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CStringInfo : public CObjectInfo, public virtual IConstStringInfo
{
public:
  CStringInfo();
  CStringInfo(CStringInfo const& other);
  CStringInfo& operator=(CStringInfo const& other);
  CStringInfo& operator=(IConstStringInfo const& other);
  ~CStringInfo() override;

  char const* GetDefaultValue() const override { return mDefaultValue.GetText(); }
  void SetDefaultValue(char const* text);

  using CObjectInfo::CopyFrom;
  // Takes name, comment and default text; notifies once.
  void CopyFrom(IConstStringInfo const& other);

private:
  Core::CCharString mDefaultValue;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
