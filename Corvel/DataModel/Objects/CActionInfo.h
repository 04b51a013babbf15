#pragma once
// CActionInfo: the description of an action, a name-and-comment info with an optional icon held with an
// ownership mode (1: the info deletes the icon when it is replaced or the info is destroyed).

#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/CObjectInfo.h"
#include "Corvel/DataModel/Objects/IActionInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
  explicit CActionInfo(char const* name = nullptr, char const* comment = nullptr,
                       Graphics::I2DGraphics const* icon = nullptr, int ownershipMode = 0);
  CActionInfo(CActionInfo const&) = delete;
  CActionInfo& operator=(CActionInfo const&) = delete;
  ~CActionInfo() override;

  Graphics::I2DGraphics const* GetIcon() const override { return mIcon.Get(); }
  // An owned icon that differs from the new one is deleted.
  void SetIcon(Graphics::I2DGraphics const* icon, int ownershipMode) override;

private:
  Core::TOwnership<Graphics::I2DGraphics const> mIcon;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
