#pragma once
// CBaseGroupLayoutCell: the base of every container cell: margins, requested and content size,
// auto-sizing and the internal alignment of the block of children. The subclasses compute the content
// size and place the children.

#include <memory>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Layout/CLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/IGroupLayoutCell.h"

namespace Corvel {
namespace Layout {

class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
  // A child of a container: the cell, the options record the container owns, and the ownership mode
  // (1: the container deletes the cell).
  struct CEntry
  {
    CEntry(ILayoutCell* cell, CLayoutOptions const* options, int ownership);

    ILayoutCell* mCell;
    std::unique_ptr<CLayoutOptions> mOptions;
    int mOwnership;
  };

  CBaseGroupLayoutCell(int hMargin, int vMargin);
  ~CBaseGroupLayoutCell() override;

  void UpdateLayout() override;

  void SetInternalAlignment(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign) override;
  void SetInternalHAlign(int align) override;
  Core::Align::EHAlign GetInternalHAlign() const override { return mInternalHAlign; }
  void SetInternalVAlign(int align) override;
  Core::Align::EVAlign GetInternalVAlign() const override { return mInternalVAlign; }
  void SetAutoWidth(bool autoWidth) override;
  // Both axes at once.
  virtual void SetAutoSize(bool autoSize);
  void SetAutoHeight(bool autoHeight) override;
  void SetRequestedSize(Core::C2DSize const& size) override;
  void SetHMargin(int margin) override;
  int GetHMargin() const override { return mHMargin; }
  void SetVMargin(int margin) override;
  int GetVMargin() const override { return mVMargin; }
  // Sets the content size: the size the children need plus the margins. With update, the children run
  // their own size pass first.
  virtual void ComputeContentSize(bool update) = 0;
  // The size a child counts with in the content size; with update, a relatively sized axis counts with
  // the child's minimum size (0 without one).
  virtual Core::C2DSize MeasureChild(CEntry const& entry, bool update);

  bool GetAutoWidth() const { return mAutoWidth; }
  bool GetAutoHeight() const { return mAutoHeight; }
  Core::C2DSize GetRequestedSize() const { return mRequestedSize; }
  Core::C2DSize GetContentSize() const { return mContentSize; }

protected:
  // Lets a child go before its entry is freed: stops listening to its options, detaches the child (so that
  // it no longer reaches the container or the options record freed with the entry) and deletes it when
  // destroy is set and the container owns it.
  void ReleaseChild(CEntry& entry, bool destroy);

  Core::TCommand<CBaseGroupLayoutCell> mRelayoutCommand;
  int mHMargin;
  int mVMargin;
  Core::C2DSize mRequestedSize;
  Core::Align::EHAlign mInternalHAlign = Core::Align::eLeft;
  Core::Align::EVAlign mInternalVAlign = Core::Align::eTop;
  bool mAutoWidth = true;
  bool mAutoHeight = true;
  Core::C2DSize mContentSize;
};

} // namespace Layout
} // namespace Corvel
