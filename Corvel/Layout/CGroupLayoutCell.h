#pragma once
// CGroupLayoutCell: the container behind rows, columns and layer stacks. It lines its children up
// horizontally or vertically with a spacing, or stacks them; sizes children that ask for a fraction of its
// inner size; shares left-over space among children by their flex weights; optionally wraps children into
// several lines (reflow); and aligns them.
//
// A child counts in the layout when it is not null and its own display flag is set; a stack still places
// its hidden children.

#include <list>

#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Corvel/Layout/ELayoutType.h"

namespace Corvel {
namespace Layout {

class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
  // The size given becomes the requested size; auto-sizing stays on until switched off.
  CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, int layoutType);
  CGroupLayoutCell(Core::C2DSize const& requestedSize, int hMargin, int vMargin, int spacing, int layoutType);
  // Deletes the children of ownership mode 1; lent children are left alone.
  ~CGroupLayoutCell() override;

  // Inserts before the insertion point, which then stays after the new child, so successive calls keep
  // their order.
  ILayoutOptions* AddCell(ILayoutCell* cell, CLayoutOptions const* options, int ownership) override;
  // The removed child is detached (its parent and options cleared) unless it is deleted.
  void RemoveCell(ILayoutCell* cell, bool destroy) override;
  void SetInsertAfter(ILayoutCell* cell) override;
  ILayoutCell* GetInsertAfter() override;

  // Clears every child's subtree, deletes the children of ownership mode 1 and detaches the others.
  void Clear() override;
  void EnableLayout(bool enable) override;
  bool EnableNotifications(bool enable) override;
  void ComputeContentSize(bool update) override;
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override;

  void SetSpacing(int spacing);
  int GetSpacing() const { return mSpacing; }
  // ELayoutType: 0 horizontal, 1 vertical, 2 stack.
  void SetLayoutType(int layoutType);
  int GetLayoutType() const { return mLayoutType; }
  void SetReflow(bool reflow);
  bool GetReflow() const { return mReflow; }

private:
  typedef std::list<CEntry> EntryList;

  static bool Counts(CEntry const& entry);
  void ComputeLineContentSize(bool update, bool vertical);
  void ComputeReflowContentSize(bool update, bool vertical);
  void ComputeStackContentSize(bool update);
  // Applies relative sizes, then flex, refreshing the content size after each phase that resized a child.
  void SizeChildren();
  void PlaceLine(Core::C2DPoint const& content, bool vertical);
  void PlaceStack(Core::C2DPoint const& content);
  void PlaceReflow(Core::C2DPoint const& content, bool vertical);

  EntryList mChildren;
  EntryList::iterator mInsertPoint;
  int mSpacing;
  int mLayoutType;
  bool mReflow = false;
};

} // namespace Layout
} // namespace Corvel
