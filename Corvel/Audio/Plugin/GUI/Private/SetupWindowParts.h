#pragma once
// Pieces shared by the code-built settings and setup windows: fonts, the response names, labels and cells.

#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"

namespace Corvel {
namespace GUI {
class CWidgetLayoutCell;
class CLightWidgetLayoutCell;
} // namespace GUI
namespace Audio {
namespace Plugin {
namespace SetupWindow {

constexpr int kCurveCount = 13;
// The response names by curve code 0..12 ("Fast 5" .. "Linear" .. "Slow 5").
char const* GetResponseName(int curve);
// The name item k of a response list shows: name k, or name 12 - k on an output page.
char const* GetResponseItemName(int item, bool output);

// The default font's description with height 14, optionally bold (weight 700) and italic.
Graphics::CFontDescription MakeFont(bool bold, bool italic);

// A host of light widgets whose background is filled with the control background colour.
GUI::CLightWidgetAdapter* NewHost();

// A label in font, added to host with ownership, and its layout cell.
GUI::CLightWidgetLayoutCell* NewLabel(GUI::CLightWidgetAdapter& host, char const* text, Graphics::IFont const& font);
// A layout cell driving a native widget.
GUI::CWidgetLayoutCell* NewCell(GUI::IWidget* widget);
// Layout options with the given alignments.
Layout::CLayoutOptions Aligned(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign);

} // namespace SetupWindow
} // namespace Plugin
} // namespace Audio
} // namespace Corvel
