#pragma once
// The lines of a 3D grid, from the numbers of its three axes (positions count and span, start, end and
// default positions).

#include "Corvel/DataModel/Controls/IParamViewerConfig.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
namespace Private {

struct SGridAxis
{
  int mCount;     // -1: continuous
  double mSpan;   // the positions the visible window spans
  double mStart;
  double mEnd;
  double mDefault;
};

SGridAxis ReadGridAxis(Controls::IParamViewerConfig const& config);
// Three planes of lines through the default point, spaced by each axis's step and anchored at the
// defaults, as GL lines in the current colour; nothing when an axis has one position or fewer.
// Requires: an OpenGL context is current.
void DrawGridLines(SGridAxis const (&axes)[3]);

} // namespace Private
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
