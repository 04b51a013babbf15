#pragma once
// CCaptureCurveLink: makes one curve object follow another. The destination keeps its own copy of the
// source's function; gestures, enable and pause are the base link's.

#include "Corvel/DataModel/TCaptureObjectLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureCurveLink : public TCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
  explicit CCaptureCurveLink(IConstCaptureCurve* source = nullptr, ICaptureCurve* destination = nullptr);
  ~CCaptureCurveLink() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
