#pragma once
// TCaptureObjectLink<Src, Dst>: the copy link. Its transfer hands the source's value to the destination's
// SetValue, which stores its own copy (a clone of a curve or surface, a copy of a text). Instantiated for
// the five kinds of capture objects, source and destination of the same kind: the curve and string
// instances are CCaptureCurveLink and CCaptureStringLink, the parameter instance is the base of
// CCaptureParamLink, and the surface and custom-property instances are used as they are.

#include "Corvel/DataModel/TBaseCaptureObjectLink.h"

namespace Corvel {
namespace DataModel {

template <class Src, class Dst>
class TCaptureObjectLink : public TBaseCaptureObjectLink<Src, Dst>
{
public:
  explicit TCaptureObjectLink(Src* source = nullptr, Dst* destination = nullptr)
      : TBaseCaptureObjectLink<Src, Dst>(source, destination)
  {
  }
  ~TCaptureObjectLink() override {}

protected:
  // Copies the source's value into the destination when both are set.
  void TransferValue() override
  {
    if (this->mSource != nullptr && this->mDestination != nullptr)
      this->mDestination->SetValue(this->mSource->GetValue());
  }
};

extern template class TCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;
extern template class TCaptureObjectLink<Objects::IConstCaptureCurve, Objects::ICaptureCurve>;
extern template class TCaptureObjectLink<Objects::IConstCaptureSurface, Objects::ICaptureSurface>;
extern template class TCaptureObjectLink<Objects::IConstCaptureString, Objects::ICaptureString>;
extern template class TCaptureObjectLink<Objects::IConstCaptureCustomProperty, Objects::ICaptureCustomProperty>;

namespace Objects {

// The surface and custom-property links of the skin's model.
typedef TCaptureObjectLink<IConstCaptureSurface, ICaptureSurface> CCaptureSurfaceLink;
typedef TCaptureObjectLink<IConstCaptureCustomProperty, ICaptureCustomProperty> CCaptureCustomPropertyLink;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
