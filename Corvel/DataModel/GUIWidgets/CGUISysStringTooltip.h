#pragma once
// CGUISysStringTooltip: a native tooltip showing the current text of a string object. The balloon flag is
// kept for the platforms that draw balloon tips; this one shows its plain tooltip either way. The string is
// not owned and must outlive the tooltip. GUI thread only.

#include "Corvel/Core/THolder.h"
#include "Corvel/DataModel/Controls/CStringViewer.h"
#include "Corvel/GUI/OSX/CTooltipBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysStringTooltip : public Core::THolder<Controls::CStringViewer, 0>, public GUI::Widgets::CTooltipBase
{
public:
  CGUISysStringTooltip(Objects::IConstCaptureString* string, bool balloon)
      : Core::THolder<Controls::CStringViewer, 0>(string), CTooltipBase(&GetHeld()), mBalloon(balloon)
  {
  }
  ~CGUISysStringTooltip() override = default;

  Controls::CStringViewer& GetViewer() { return GetHeld(); }
  bool IsBalloon() const { return mBalloon; }

private:
  bool mBalloon;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
