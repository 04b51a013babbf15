#pragma once
// CWidgetLayoutCell: the group cell that places, sizes, shows and hides a native widget and lays its
// children out in the widget's own coordinates (see CLightWidgetLayoutCell.h).

#include <memory>
#include <utility>

#include "Corvel/GUI/IObject.h"
#include "Corvel/Layout/CGroupLayoutCell.h"

namespace Corvel {
namespace GUI {

class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
  // What a cell without a parent may give its widget: asked for each size the cell would take (already
  // bounded a side); answers that size or the one the widget keeps.
  class ISizeGrant
  {
  public:
    virtual ~ISizeGrant() = default;
    virtual Core::C2DSize Grant(Core::C2DSize const& wanted) = 0;
  };

  // The requested size starts as the widget's size, with automatic sizing off on both axes.
  CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType);

  virtual void SetWidgetVisible(bool visible);
  virtual bool GetWidgetVisible() { return mWidgetVisible; }
  // The widget (light or native) whose coordinates the cell's origins are in; not owned.
  void SetReferenceWidget(IWidgetBase* reference) { mReference = reference; }
  // Consulted while the cell has no parent; null grants every size.
  void SetSizeGrant(std::shared_ptr<ISizeGrant> grant) { mSizeGrant = std::move(grant); }

  void SetRequestedSize(Core::C2DSize const& size) override;
  // The first layout takes the widget's size as requested size; automatic axes add the part of the widget
  // outside its client area. A cell without a parent sizes a window's content or an editor: at most
  // Layout::kMaxWindowExtent a side, and what its size grant allows.
  void UpdateLayout() override;
  // Moves the widget to origin (+ the reference widget's position in its host, - the parent's client
  // origin) + offset, sizes it (negative components as 0; a cell without a parent at most
  // Layout::kMaxWindowExtent a side, fixed axes included, and granted) and lays the children out inside it.
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override;
  // The size the last measuring layout asked for, before the bound of a cell without a parent.
  Core::C2DSize GetUnboundedSize() const { return mUnboundedSize; }

private:
  // The size a cell without a parent gives its widget.
  Core::C2DSize WindowSize(Core::C2DSize const& size);

  IWidget* mWidget;          // not owned
  IWidgetBase* mReference;   // not owned
  bool mRequestedSizeSet;
  bool mWidgetVisible;
  Core::C2DSize mUnboundedSize;
  std::shared_ptr<ISizeGrant> mSizeGrant;
};

} // namespace GUI
} // namespace Corvel
