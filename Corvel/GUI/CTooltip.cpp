#include "Corvel/GUI/CTooltip.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

CTooltip::CTooltip(int) : Core::THolder<DataModel::CCaptureText, 0>(""), CTooltipBase(&GetHeld()) {}

// The native tooltip part goes first (base order), then the text value.
CTooltip::~CTooltip() = default;

void CTooltip::SetText(char const* text)
{
  // CCaptureText notifies on every SetValue, the same text included.
  GetHeld().SetValue(text);
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
