#pragma once
// C3DGrid: three planes of lines through the default point of three parameter axes, spaced by the axes'
// steps. The axis configurations follow the parameter infos given, which must outlive the grid.

#include <cstdint>

#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/GUI/OpenGL/C3DObjectBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
  C3DGrid(Objects::IConstParamInfo const& x, Objects::IConstParamInfo const& y, Objects::IConstParamInfo const& z);
  ~C3DGrid() override;

  Controls::CParamViewerConfig& GetXConfig() { return mXConfig; }
  Controls::CParamViewerConfig& GetYConfig() { return mYConfig; }
  Controls::CParamViewerConfig& GetZConfig() { return mZConfig; }
  // The line colour as red, green, blue bytes; runs the changed command on a change.
  void SetColor(uint8_t red, uint8_t green, uint8_t blue);

  void Draw() override;

private:
  Controls::CParamViewerConfig mXConfig;
  Controls::CParamViewerConfig mYConfig;
  Controls::CParamViewerConfig mZConfig;
  uint8_t mColor[3];
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
