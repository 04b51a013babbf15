#pragma once
// The description of a parameter: type, unit, range, default, the converter between values and texts and
// the mapper between values and control positions. IConstParamInfo is what consumers read (and register
// on, through the change event); IParamInfo adds the setters that the owner uses.

#include "Corvel/DataModel/IObjectInfo.h"
#include "Corvel/DataModel/Objects/EParamType.h"
#include "Corvel/DataModel/Objects/IParamPositionMapper.h"
#include "Corvel/DataModel/Objects/IParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
  static constexpr char const* kInterfaceID = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
  static constexpr char const* kInterfaceName = "IConstParamInfo";

  virtual EParamType GetType() const = 0;
  // Null when the description has no unit.
  virtual char const* GetUnit() const = 0;
  virtual IParamValueToText const& GetValueToText() const = 0;
  virtual IParamPositionMapper const& GetPositionMapper() const = 0;
  virtual double GetMin() const = 0;
  virtual double GetDefault() const = 0;
  virtual double GetMax() const = 0;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
  virtual void SetType(EParamType type) = 0;
  void SetName(char const* name) override = 0;
  virtual void SetUnit(char const* unit) = 0;
  void SetComment(char const* comment) override = 0;
  virtual void SetMin(double minimum) = 0;
  virtual void SetDefault(double defaultValue) = 0;
  virtual void SetMax(double maximum) = 0;
  // Installs converter, held with the ownership mode (1: the description deletes it).
  virtual void SetValueToText(IParamValueToText* converter, int ownershipMode) = 0;
  // Copies every fact and clones of the other's converter and mapper; notifies once.
  virtual void CopyFrom(IConstParamInfo const& other) = 0;
  // Installs mapper, held with the ownership mode (1: the description deletes it).
  virtual void SetPositionMapper(IParamPositionMapper* mapper, int ownershipMode) = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
