/*
 * Hands both curves to the base link, which does the following; this class adds no behaviour of
 * its own.
 */
#include "Corvel/DataModel/Objects/CCaptureCurveLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureCurveLink::CCaptureCurveLink(IConstCaptureCurve* source, ICaptureCurve* destination)
    : TCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>(source, destination)
{
}

CCaptureCurveLink::~CCaptureCurveLink() = default;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
