#pragma once
// CCustomPropertyInfo: the description of a custom property. Its default value starts as an empty value;
// the objects factory, when there is one, is the description's own clone of the factory it was given.

#include <memory>

#include "Corvel/DataModel/CObjectInfo.h"
#include "Corvel/DataModel/Objects/ICustomPropertyInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
  // Keeps a clone of objectsFactory when one is given.
  explicit CCustomPropertyInfo(char const* name = "", char const* comment = "",
                               Runtime::IClonableNamedObjectsFactory const* objectsFactory = nullptr);
  CCustomPropertyInfo(CCustomPropertyInfo const& other);
  explicit CCustomPropertyInfo(IConstCustomPropertyInfo const& other);
  CCustomPropertyInfo& operator=(CCustomPropertyInfo const& other);
  CCustomPropertyInfo& operator=(IConstCustomPropertyInfo const& other);
  ~CCustomPropertyInfo() override;

  IDynamicPropertyValue const& GetDefaultValue() const override { return *mDefaultValue; }
  Runtime::IClonableNamedObjectsFactory* GetObjectsFactory() const override { return mObjectsFactory.get(); }

  using CObjectInfo::CopyFrom;
  // Takes name, comment, clones of the default value and of the factory (or none); notifies once.
  void CopyFrom(IConstCustomPropertyInfo const& other);

private:
  std::unique_ptr<IDynamicPropertyValue> mDefaultValue;
  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> mObjectsFactory;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
