#pragma once
// CGUISysParamTooltip: a native tooltip showing a parameter's text. The balloon flag is kept for the
// platforms that draw balloon tips; this one shows its plain tooltip either way. The parameter is not
// owned and must outlive the tooltip. GUI thread only.

#include "Corvel/Core/THolder.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/GUI/OSX/CTooltipBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamTooltip : public Core::THolder<Controls::CBaseParamTextViewer, 0>,
                            public GUI::Widgets::CTooltipBase
{
public:
  CGUISysParamTooltip(Objects::IConstCaptureParam* param, bool balloon)
      : Core::THolder<Controls::CBaseParamTextViewer, 0>(param), CTooltipBase(&GetHeld()), mBalloon(balloon)
  {
  }
  ~CGUISysParamTooltip() override = default;

  Controls::CBaseParamTextViewer& GetViewer() { return GetHeld(); }
  bool IsBalloon() const { return mBalloon; }

private:
  bool mBalloon;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
