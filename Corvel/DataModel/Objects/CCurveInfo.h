#pragma once
// CCurveInfo: the description of a curve. It owns copies of its two axis descriptions and forwards their
// changes to its own change event. Without a default curve of its own, GetDefaultCurve hands out a
// constant curve of the y axis's default, made on first use and made again after an axis changes.

#include <memory>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/ICurveInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCurveInfo : public virtual IConstCurveInfo
{
public:
  // Both axes are the default description; no default curve. Texts may be null.
  explicit CCurveInfo(char const* name = "", char const* comment = "");
  // The axes are copies of the given descriptions; the default curve, when given, is cloned.
  CCurveInfo(char const* name, char const* comment, IConstParamInfo const& xInfo, IConstParamInfo const& yInfo,
             Math::IFunction const* defaultCurve);
  // Copies axes, name and comment; the default curve is a clone of the other's GetDefaultCurve.
  CCurveInfo(CCurveInfo const& other);
  explicit CCurveInfo(IConstCurveInfo const& other);
  CCurveInfo& operator=(CCurveInfo const& other);
  CCurveInfo& operator=(IConstCurveInfo const& other);
  ~CCurveInfo() override;

  char const* GetName() const override { return mName.get(); }
  char const* GetComment() const override { return mComment.get(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  IConstParamInfo const& GetXInfo() const override { return mXInfo; }
  IConstParamInfo const& GetXInfo() override { return mXInfo; }
  IConstParamInfo const& GetYInfo() const override { return mYInfo; }
  IConstParamInfo const& GetYInfo() override { return mYInfo; }
  Math::IFunction const& GetDefaultCurve() const override;

  // The setters notify the change event.
  void SetName(char const* name);
  void SetComment(char const* comment);
  // The axis descriptions themselves, for their builder; changing one notifies the change event.
  CParamInfo& GetXParamInfo() { return mXInfo; }
  CParamInfo& GetYParamInfo() { return mYInfo; }
  void SetXInfo(IConstParamInfo const& info);
  void SetYInfo(IConstParamInfo const& info);
  // Copies axes, comment, name and a clone of the other's default curve; notifies once.
  void CopyFrom(IConstCurveInfo const& other);

private:
  void RegisterAxisListener();
  void UnregisterAxisListener();
  void OnAxisChanged();

  CParamInfo mXInfo;
  CParamInfo mYInfo;
  std::unique_ptr<char[]> mName;
  std::unique_ptr<char[]> mComment;
  mutable Core::CEventProvider mChangedEvent;
  Core::TCommand<CCurveInfo> mAxisListener;
  std::unique_ptr<Math::IFunction> mDefaultCurve;
  mutable std::unique_ptr<Math::IFunction> mConstantCurve;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
