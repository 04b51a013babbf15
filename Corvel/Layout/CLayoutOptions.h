#pragma once
// CLayoutOptions: the options record a container keeps for each child. A copy takes the values (with the
// position-set flags) but not the listeners.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Layout/ILayoutOptions.h"

namespace Corvel {
namespace Layout {

class CLayoutOptions : public virtual ILayoutOptions
{
public:
  CLayoutOptions() = default;
  CLayoutOptions(CLayoutOptions const& other);
  CLayoutOptions& operator=(CLayoutOptions const&) = delete;
  ~CLayoutOptions() override {}

  void SetVAlign(Core::Align::EVAlign align) override;
  void SetHAlign(Core::Align::EHAlign align) override;
  void SetHPosition(int position) override;
  void SetVPosition(int position) override;
  void SetRelativeWidth(float fraction) override;
  void SetRelativeHeight(float fraction) override;
  void SetFlex(float flex) override;
  Core::Align::EVAlign GetVAlign() const override { return mVAlign; }
  Core::Align::EHAlign GetHAlign() const override { return mHAlign; }
  int GetHPosition() const override { return mHPosition; }
  int GetVPosition() const override { return mVPosition; }
  float GetRelativeWidth() const override { return mRelativeWidth; }
  float GetRelativeHeight() const override { return mRelativeHeight; }
  float GetFlex() const override { return mFlex; }
  Core::IEventProvider& GetChangedEvent() override { return mChangedEvent; }

  // Whether a position was given on that axis; once given it stays given.
  bool IsHPositionSet() const { return mHPositionSet; }
  bool IsVPositionSet() const { return mVPositionSet; }

private:
  Core::Align::EHAlign mHAlign = Core::Align::eHCenter;
  Core::Align::EVAlign mVAlign = Core::Align::eVCenter;
  int mHPosition = 0;
  int mVPosition = 0;
  bool mHPositionSet = false;
  bool mVPositionSet = false;
  float mRelativeWidth = -1.0f;
  float mRelativeHeight = -1.0f;
  float mFlex = 0.0f;
  Core::CEventProvider mChangedEvent;
};

} // namespace Layout
} // namespace Corvel
