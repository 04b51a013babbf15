#pragma once
// CGUIStringViewer: a light widget drawing the current text of a string object; it redraws when the text
// changes. Font, colours, alignment and fitting are set on its text drawer. The string is not owned and
// must outlive the widget. GUI thread only.

#include "Corvel/DataModel/Controls/CStringViewer.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIStringViewer : public GUI::CLightWidget
{
public:
  CGUIStringViewer(Objects::IConstCaptureString* string, bool transparent);
  ~CGUIStringViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  Graphics::CTextDrawer& GetTextDrawer() { return mDrawer; }
  Controls::CStringViewer& GetViewer() { return mViewer; }

private:
  Controls::CStringViewer mViewer;
  Graphics::CTextDrawer mDrawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
