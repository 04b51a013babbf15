/*
 * Passes the name and comment to the base info and keeps the icon in an ownership holder, which
 * settles whether replacing it also deletes it.
 */
#include "Corvel/DataModel/Objects/CActionInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CActionInfo::CActionInfo(char const* name, char const* comment, Graphics::I2DGraphics const* icon,
                         int ownershipMode)
    : CObjectInfo(name, comment), mIcon(icon, ownershipMode)
{
}

CActionInfo::~CActionInfo() = default;

void CActionInfo::SetIcon(Graphics::I2DGraphics const* icon, int ownershipMode)
{
  mIcon.Set(icon, ownershipMode);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
