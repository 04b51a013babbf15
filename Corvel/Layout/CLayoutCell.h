#pragma once
// CLayoutCell: the state and behaviour common to every layout cell: size and its limits, fixed axes,
// position, origin and offset, the parent link, relayout requests, the display flag and the suspension of
// change notifications. Used on its own it is a leaf whose size its container sets.

#include "Corvel/Core/CDirty.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Layout/ILayoutCell.h"

namespace Corvel {
namespace Layout {

class CLayoutCell : public virtual ILayoutCell
{
public:
  // Coalesces the layout requests made while it lives (on the GUI thread) into one pass per requesting
  // cell when the outermost batch ends, so that building a container of n children costs O(n).
  class CBatch
  {
  public:
    CBatch();
    ~CBatch();
    CBatch(CBatch const&) = delete;
    CBatch& operator=(CBatch const&) = delete;
  };

  CLayoutCell();
  // Leaves its parent, so that the parent keeps no pointer to it.
  ~CLayoutCell() override;

  CLayoutCell(CLayoutCell const&) = delete;
  CLayoutCell& operator=(CLayoutCell const&) = delete;

  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  void SetSize(Core::C2DSize const& size) override;
  void Clear() override {}
  void Layout(Core::C2DPoint const& origin) override;
  void Relayout() override;
  // A leaf re-applies its limits to its current size.
  void UpdateLayout() override;
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override;
  bool HasParent() const override { return mParent != nullptr; }
  void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) override;
  void RemoveFromParent() override;
  void SetDisplay(bool display) override;
  bool GetDisplay() const override { return mDisplay; }
  bool IsDisplayed() const override;
  void EnableLayout(bool enable) override;
  bool IsLayoutEnabled() const override { return mLayoutEnabled; }
  void RequestLayout() override;
  bool EnableNotifications(bool enable) override;
  Core::C2DPoint GetPosition() const override { return mPosition; }
  Core::IEventProvider& GetPositionChangedEvent() override { return mPositionChangedEvent; }
  void SetFixedSize(Core::C2DSize const& size) override;
  void SetFixedHeight(Core::C2DSize const& size) override;
  void SetFixedWidth(Core::C2DSize const& size) override;
  void SetMaximumSize(Core::C2DSize const& size) override;
  Core::C2DSize GetMaximumSize() const override { return mMaximumSize; }
  void SetMinimumSize(Core::C2DSize const& size) override;
  Core::C2DSize GetMinimumSize() const override { return mMinimumSize; }
  Core::C2DVector GetOffset() const override { return mOffset; }
  void SetOffset(Core::C2DVector const& offset) override;

  // Runs after a fixed axis took a new value: marks the cell dirty, tells the size listeners and, with
  // layout enabled, has the parent lay out again (a root places itself in place).
  virtual void OnFixedSizeChanged();

  bool IsFixedWidth() const { return mFixedWidth; }
  bool IsFixedHeight() const { return mFixedHeight; }
  Core::C2DPoint GetOrigin() const { return mOrigin; }
  IGroupLayoutCell* GetParent() const { return mParent; }
  ILayoutOptions* GetOptions() const { return mOptions; }

protected:
  // The part of ComputeLayout every cell shares: stores the origin and sets the position.
  void StoreOriginAndPosition(Core::C2DPoint const& origin, Core::C2DPoint const& position);
  void SetPosition(Core::C2DPoint const& position);

  Core::CDirty mDirty;
  Core::C2DVector mOffset;
  Core::C2DPoint mOrigin;
  Core::C2DPoint mPosition;
  Core::C2DSize mSize;
  Core::C2DPoint mSavedPosition;
  Core::C2DSize mSavedSize;
  IGroupLayoutCell* mParent = nullptr;
  ILayoutOptions* mOptions = nullptr;
  Core::CEventProvider mSizeChangedEvent;
  Core::CEventProvider mPositionChangedEvent;
  bool mNotificationsEnabled = true;
  bool mLayoutEnabled = false;
  bool mDisplay = true;
  bool mDisplayChanged = false;
  bool mFixedWidth = false;
  bool mFixedHeight = false;
  bool mLayoutPending = false; // waits for the end of a batch
  Core::C2DSize mMaximumSize{-1, -1};
  Core::C2DSize mMinimumSize{-1, -1};
};

} // namespace Layout
} // namespace Corvel
