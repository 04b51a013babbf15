#pragma once
// IGroupLayoutCell: a layout cell with children. Each child gets an options record owned by the
// container; a child added with ownership mode 1 is deleted by the container, any other mode lends it.
// Every setter stores a changed value and requests a new layout; an unchanged value does nothing.

#include "Corvel/Core/Align.h"
#include "Corvel/Layout/ILayoutCell.h"

namespace Corvel {
namespace Layout {

class CLayoutOptions;

class IGroupLayoutCell : public virtual ILayoutCell
{
public:
  // Copies options (null: the defaults) into the container's own record and returns that record, through
  // which the caller may change them later; null when the cell is not taken.
  virtual ILayoutOptions* AddCell(ILayoutCell* cell, CLayoutOptions const* options, int ownership) = 0;
  // With destroy, a child of ownership mode 1 is deleted; a cell that is not a child is ignored.
  virtual void RemoveCell(ILayoutCell* cell, bool destroy) = 0;
  // The next AddCell inserts right after cell; null: at the front.
  virtual void SetInsertAfter(ILayoutCell* cell) = 0;
  virtual ILayoutCell* GetInsertAfter() = 0;
  virtual void SetAutoWidth(bool autoWidth) = 0;
  virtual void SetAutoHeight(bool autoHeight) = 0;
  // The size asked for on the axes that are not auto-sized.
  virtual void SetRequestedSize(Core::C2DSize const& size) = 0;
  virtual void SetInternalAlignment(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign) = 0;
  virtual void SetInternalHAlign(int align) = 0;
  virtual Core::Align::EHAlign GetInternalHAlign() const = 0;
  virtual void SetInternalVAlign(int align) = 0;
  virtual Core::Align::EVAlign GetInternalVAlign() const = 0;
  virtual void SetHMargin(int margin) = 0;
  virtual int GetHMargin() const = 0;
  virtual void SetVMargin(int margin) = 0;
  virtual int GetVMargin() const = 0;
};

} // namespace Layout
} // namespace Corvel
