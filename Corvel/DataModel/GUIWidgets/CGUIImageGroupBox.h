#pragma once
// CGUIImageGroupBox: the widget of the element "IMAGE_GROUP_BOX", a nine-slice image frame around the
// widgets laid out inside it. It only shows: the mouse passes through it. GUI thread only.

#include "Corvel/DataModel/GUIWidgets/CImageGroupBoxGraphics.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
  CGUIImageGroupBox();
  ~CGUIImageGroupBox() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CImageGroupBoxGraphics& GetImageGroupBoxGraphics() { return mGraphics; }

private:
  CImageGroupBoxGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
