#pragma once
// ILayoutCell: a node of the layout tree that sizes and places the elements of a skin or a dialog. A cell
// has a size, a position relative to its parent's content area and an absolute origin in the coordinates
// of the tree's root. Layout runs in two passes: UpdateLayout computes sizes bottom-up, ComputeLayout
// places cells top-down.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Graphics/I2DSize.h"

namespace Corvel {
namespace Layout {

class IGroupLayoutCell;
class ILayoutOptions;

class ILayoutCell : public virtual Graphics::I2DSize
{
public:
  ~ILayoutCell() override {}

  // The size the cell's container gives it; fixed axes and the size limits apply.
  void SetSize(Core::C2DSize const& size) override = 0;
  // Removes every child, recursively (containers only).
  virtual void Clear() = 0;
  // UpdateLayout, then ComputeLayout(origin, (0, 0)); used on the root of a tree.
  virtual void Layout(Core::C2DPoint const& origin) = 0;
  // Layout with the stored origin.
  virtual void Relayout() = 0;
  // The size pass (bottom-up).
  virtual void UpdateLayout() = 0;
  // The placement pass (top-down): origin is absolute, position relative to the parent's content area.
  virtual void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) = 0;
  virtual bool HasParent() const = 0;
  // Called by the container that takes the cell; the options record belongs to the container.
  virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
  virtual void RemoveFromParent() = 0;
  virtual void SetDisplay(bool display) = 0;
  virtual bool GetDisplay() const = 0;
  // False when this cell or one of its containers is not displayed.
  virtual bool IsDisplayed() const = 0;
  virtual void EnableLayout(bool enable) = 0;
  virtual bool IsLayoutEnabled() const = 0;
  virtual void RequestLayout() = 0;
  // Returns the previous state.
  virtual bool EnableNotifications(bool enable) = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
  virtual void SetFixedSize(Core::C2DSize const& size) = 0;
  virtual void SetFixedHeight(Core::C2DSize const& size) = 0;
  virtual void SetFixedWidth(Core::C2DSize const& size) = 0;
  // A negative component means no limit on that axis.
  virtual void SetMaximumSize(Core::C2DSize const& size) = 0;
  virtual Core::C2DSize GetMaximumSize() const = 0;
  virtual void SetMinimumSize(Core::C2DSize const& size) = 0;
  virtual Core::C2DSize GetMinimumSize() const = 0;
  virtual Core::C2DVector GetOffset() const = 0;
  virtual void SetOffset(Core::C2DVector const& offset) = 0;
};

} // namespace Layout
} // namespace Corvel
