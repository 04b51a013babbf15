#pragma once
// CParamInfo: the parameter description that DSP filters declare and capture objects embed. Texts may be
// null and are handed out as stored. The embedded linear mapper follows type and range and is the mapper
// in use until another one is installed (or copied in); without a converter of its own the description
// formats values with "%.0f" (boolean, integer, two-state) or "%.2f" (real).
//
// Setters of type, range and default change and notify only when the new value differs (a value that is
// not a number never does); text setters and converter/mapper installation always notify; CopyFrom notifies
// once. Nothing is validated: a minimum above the maximum is stored as it is.

#include <memory>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/Objects/CLinearPositionMapper.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CParamInfo : public virtual IParamInfo
{
public:
  // The default description: real, empty texts, range 0 to 0, default 0, converter "%.2f".
  CParamInfo();
  // converter and mapper, when given, are owned by the description (mode 1).
  CParamInfo(EParamType type, char const* name, char const* unit, char const* comment,
             IParamValueToText* converter, IParamPositionMapper* mapper, double minimum, double maximum,
             double defaultValue);
  CParamInfo(CParamInfo const& other);
  explicit CParamInfo(IConstParamInfo const& other);
  CParamInfo& operator=(CParamInfo const& other);
  CParamInfo& operator=(IConstParamInfo const& other);
  ~CParamInfo() override;

  char const* GetName() const override { return mName.get(); }
  char const* GetComment() const override { return mComment.get(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }

  EParamType GetType() const override { return mType; }
  char const* GetUnit() const override { return mUnit.get(); }
  IParamValueToText const& GetValueToText() const override { return *mValueToText.Get(); }
  IParamPositionMapper const& GetPositionMapper() const override { return *mPositionMapper.Get(); }
  double GetMin() const override { return mMin; }
  double GetDefault() const override { return mDefault; }
  double GetMax() const override { return mMax; }

  void SetType(EParamType type) override;
  void SetName(char const* name) override;
  void SetUnit(char const* unit) override;
  void SetComment(char const* comment) override;
  void SetMin(double minimum) override;
  void SetDefault(double defaultValue) override;
  void SetMax(double maximum) override;
  // A null converter installs the default converter of the current type.
  void SetValueToText(IParamValueToText* converter, int ownershipMode) override;
  void CopyFrom(IConstParamInfo const& other) override;
  // A null mapper installs the embedded linear mapper again.
  void SetPositionMapper(IParamPositionMapper* mapper, int ownershipMode) override;

  // Returns whether the mapper in use is the embedded linear mapper.
  bool UsesLinearMapper() const { return mPositionMapper.Get() == &mLinearMapper; }

private:
  typedef std::unique_ptr<char[]> Text;

  // Copies every fact of other without notifying.
  void AssignFrom(IConstParamInfo const& other);
  void NotifyChanged() const { mChangedEvent.Notify(); }

  EParamType mType;
  Text mName;
  Text mUnit;
  Text mComment;
  double mMin;
  double mMax;
  double mDefault;
  CLinearPositionMapper mLinearMapper;
  Core::TOwnership<IParamValueToText> mValueToText;
  Core::TOwnership<IParamPositionMapper> mPositionMapper;
  mutable Core::CEventProvider mChangedEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
