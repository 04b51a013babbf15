#pragma once
// Layout cells that drive widgets: CLightWidgetLayoutCell places, sizes, shows and hides a light widget,
// CWidgetLayoutCell a native widget. Each is a group cell whose children are laid out in the widget's own
// coordinates, so a widget holding other elements is a cell of its parent's layout and the origin of its
// children's. Also the geometry of light widgets in screen coordinates and their visible rectangle.

#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/Layout/CGroupLayoutCell.h"

namespace Corvel {
namespace GUI {

class CLightWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
  // The requested size starts as the widget's drawer's size, with automatic sizing off on both axes.
  CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);

  // Shows the widget when the wish is set and the cell is displayed, else hides it.
  virtual void SetWidgetVisible(bool visible);
  virtual bool GetWidgetVisible() { return mWidgetVisible; }

  void SetRequestedSize(Core::C2DSize const& size) override;
  // The first layout takes the drawer's size as requested size.
  void UpdateLayout() override;
  // Places the widget at origin + offset with the cell's size (negative components as 0) and lays the
  // children out from the widget's top-left corner.
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override;

private:
  ILightWidget* mWidget;  // not owned
  bool mRequestedSizeSet;
  bool mWidgetVisible;
};

} // namespace GUI
} // namespace Corvel
