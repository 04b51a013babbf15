#pragma once
// CTooltip: a native tooltip over a text value of its own. SetText stores the text and always notifies the
// value's change event, even when the text is unchanged.

#include "Corvel/Core/THolder.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/GUI/OSX/CTooltipBase.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

class CTooltip : public Core::THolder<DataModel::CCaptureText, 0>, public CTooltipBase
{
public:
  // The style flag is ignored on this platform.
  explicit CTooltip(int style = 0);
  ~CTooltip() override;

  void SetText(char const* text);
  char const* GetTextValue() const { return GetHeld().GetValue(); }
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
