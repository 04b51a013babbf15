#pragma once
// C3DXYZCurves: a 3D curve whose x follows one curve object and y another, both walked over their input
// axes, with z the mean of the two input positions; a translucent ribbon joins it to the line through the
// two output axes' defaults. The curves must outlive the object.

#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/GUI/OpenGL/C3DObjectBase.h"
#include "Corvel/Graphics/CColor.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
  // Neither curve may be null.
  C3DXYZCurves(Objects::IConstCaptureCurve* xCurve, Objects::IConstCaptureCurve* yCurve);
  ~C3DXYZCurves() override;

  Controls::CCurveViewer& GetXCurveViewer() { return mXViewer; }
  Controls::CCurveViewer& GetYCurveViewer() { return mYViewer; }
  void SetColor(Graphics::CColor const& color);
  void SetPositionsCount(int count);
  int GetPositionsCount() const { return mPositionsCount; }

  void Draw() override;

private:
  Controls::CCurveViewer mXViewer;
  Controls::CCurveViewer mYViewer;
  Graphics::CColor mColor;
  int mPositionsCount;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
