#pragma once
// CSurfaceInfo: the description of a surface. It owns copies of its three axis descriptions and forwards
// their changes to its own change event. Without a default surface of its own, GetDefaultSurface hands out
// a constant surface of the z axis's default, made on first use and made again after an axis changes.

#include <memory>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/ISurfaceInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CSurfaceInfo : public virtual IConstSurfaceInfo
{
public:
  // Every axis is the default description; no default surface. Texts may be null.
  explicit CSurfaceInfo(char const* name = "", char const* comment = "");
  // Copies axes, name and comment; the default surface is a clone of the other's GetDefaultSurface.
  CSurfaceInfo(CSurfaceInfo const& other);
  explicit CSurfaceInfo(IConstSurfaceInfo const& other);
  CSurfaceInfo& operator=(CSurfaceInfo const& other);
  CSurfaceInfo& operator=(IConstSurfaceInfo const& other);
  ~CSurfaceInfo() override;

  char const* GetName() const override { return mName.get(); }
  char const* GetComment() const override { return mComment.get(); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  IConstParamInfo const& GetXInfo() const override { return mXInfo; }
  IConstParamInfo const& GetXInfo() override { return mXInfo; }
  IConstParamInfo const& GetYInfo() const override { return mYInfo; }
  IConstParamInfo const& GetYInfo() override { return mYInfo; }
  IConstParamInfo const& GetZInfo() const override { return mZInfo; }
  IConstParamInfo const& GetZInfo() override { return mZInfo; }
  Math::IBinaryFunction const& GetDefaultSurface() const override;

  // The setters notify the change event.
  void SetName(char const* name);
  void SetComment(char const* comment);
  // The axis descriptions themselves, for their builder; changing one notifies the change event.
  CParamInfo& GetXParamInfo() { return mXInfo; }
  CParamInfo& GetYParamInfo() { return mYInfo; }
  CParamInfo& GetZParamInfo() { return mZInfo; }
  void SetXInfo(IConstParamInfo const& info);
  void SetYInfo(IConstParamInfo const& info);
  void SetZInfo(IConstParamInfo const& info);
  // Copies axes, comment, name and a clone of the other's default surface; notifies once.
  void CopyFrom(IConstSurfaceInfo const& other);

private:
  void RegisterAxisListener();
  void UnregisterAxisListener();
  void OnAxisChanged();

  CParamInfo mXInfo;
  CParamInfo mYInfo;
  CParamInfo mZInfo;
  std::unique_ptr<char[]> mName;
  std::unique_ptr<char[]> mComment;
  mutable Core::CEventProvider mChangedEvent;
  Core::TCommand<CSurfaceInfo> mAxisListener;
  std::unique_ptr<Math::IBinaryFunction> mDefaultSurface;
  mutable std::unique_ptr<Math::IBinaryFunction> mConstantSurface;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
