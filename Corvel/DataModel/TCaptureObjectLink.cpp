/*
 * Compiles the link templates once for the listed pairs of capture objects. The headers declare
 * the same instances extern, so files that include them rely on the code emitted here; an instance
 * dropped here but still declared there can leave its users with unresolved symbols.
 */
#include "Corvel/DataModel/TCaptureObjectLink.h"

namespace Corvel {
namespace DataModel {

template class TBaseCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;
template class TBaseCaptureObjectLink<Objects::IConstCaptureCurve, Objects::ICaptureCurve>;
template class TBaseCaptureObjectLink<Objects::IConstCaptureSurface, Objects::ICaptureSurface>;
template class TBaseCaptureObjectLink<Objects::IConstCaptureString, Objects::ICaptureString>;
template class TBaseCaptureObjectLink<Objects::IConstCaptureCustomProperty, Objects::ICaptureCustomProperty>;
// The one pair of unlike kinds gets only the base: a parameter's number cannot be handed to a
// string's SetValue.
template class TBaseCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureString>;

template class TCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;
template class TCaptureObjectLink<Objects::IConstCaptureCurve, Objects::ICaptureCurve>;
template class TCaptureObjectLink<Objects::IConstCaptureSurface, Objects::ICaptureSurface>;
template class TCaptureObjectLink<Objects::IConstCaptureString, Objects::ICaptureString>;
template class TCaptureObjectLink<Objects::IConstCaptureCustomProperty, Objects::ICaptureCustomProperty>;

} // namespace DataModel
} // namespace Corvel
