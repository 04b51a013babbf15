#pragma once
// How a group cell arranges its children; the numbers are those of skins and published properties.

namespace Corvel {
namespace Layout {

enum ELayoutType
{
  eHorizontal = 0, // a row: children side by side
  eVertical = 1,   // a column: children top to bottom
  eStack = 2       // children on top of each other
};

} // namespace Layout
} // namespace Corvel
