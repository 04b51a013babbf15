#pragma once
// Alignment of an item inside a larger box, shared by layout cells, text formats and skin attributes.
// The numbers are stored in skins and published as properties: 0 left or top, 1 centre, 2 right or bottom.
// The underlying type is fixed: any number written through a published property is a valid value.

namespace Corvel {
namespace Core {
namespace Align {

enum EHAlign : int
{
  eLeft = 0,
  eHCenter = 1,
  eRight = 2
};

enum EVAlign : int
{
  eTop = 0,
  eVCenter = 1,
  eBottom = 2
};

} // namespace Align
} // namespace Core
} // namespace Corvel
