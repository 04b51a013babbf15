#pragma once
// Cells shared by the layout tests: fixed-size boxes that behave like widget cells (requested size, no
// auto-sizing), a listener that counts notifications, and a group that counts its layout passes.

#include "Corvel/Core/ICommand.h"
#include "Corvel/Layout/CGroupLayoutCell.h"

namespace Corvel {
namespace Layout {
namespace Testing {

// A childless cell that keeps the size asked for, as a widget's cell does.
class CBox : public CGroupLayoutCell
{
public:
  CBox(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, eVertical) { SetAutoSize(false); }
};

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

class CCountingGroup : public CGroupLayoutCell
{
public:
  using CGroupLayoutCell::CGroupLayoutCell;

  void UpdateLayout() override
  {
    ++mUpdates;
    CGroupLayoutCell::UpdateLayout();
  }
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override
  {
    ++mPlacements;
    CGroupLayoutCell::ComputeLayout(origin, position);
  }

  int mUpdates = 0;
  int mPlacements = 0;
};

inline Core::C2DPoint OriginOf(ILayoutCell& cell)
{
  return dynamic_cast<CLayoutCell&>(cell).GetOrigin();
}

} // namespace Testing
} // namespace Layout
} // namespace Corvel
