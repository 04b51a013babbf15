#pragma once
// CWidgetLayoutCell: the group cell that places, sizes, shows and hides a native widget and lays its
// children out in the widget's own coordinates (see CLightWidgetLayoutCell.h).

#include "Corvel/GUI/IObject.h"
#include "Corvel/Layout/CGroupLayoutCell.h"

namespace Corvel {
namespace GUI {

class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
  // The requested size starts as the widget's size, with automatic sizing off on both axes.
  CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);

  virtual void SetWidgetVisible(bool visible);
  virtual bool GetWidgetVisible() { return mWidgetVisible; }
  // The widget (light or native) whose coordinates the cell's origins are in; not owned.
  void SetReferenceWidget(IWidgetBase* reference) { mReference = reference; }

  void SetRequestedSize(Core::C2DSize const& size) override;
  // The first layout takes the widget's size as requested size; automatic axes add the part of the widget
  // outside its client area. A cell without a parent sizes a window's content or an editor: at most
  // Layout::kMaxWindowExtent a side.
  void UpdateLayout() override;
  // Moves the widget to origin (+ the reference widget's position in its host, - the parent's client
  // origin) + offset, sizes it (negative components as 0; a cell without a parent at most
  // Layout::kMaxWindowExtent a side, fixed axes included) and lays the children out inside it.
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override;
  // The size the last measuring layout asked for, before the bound of a cell without a parent.
  Core::C2DSize GetUnboundedSize() const { return mUnboundedSize; }

private:
  IWidget* mWidget;          // not owned
  IWidgetBase* mReference;   // not owned
  bool mRequestedSizeSet;
  bool mWidgetVisible;
  Core::C2DSize mUnboundedSize;
};

} // namespace GUI
} // namespace Corvel
