/*
 * Makes the parameter viewer base usable as a concrete class, with Connect handing over to the
 * base's SetParam.
 */
#include "Corvel/DataModel/Controls/CParamViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

CParamViewer::CParamViewer(Objects::IConstCaptureParam* param) : CBaseParamViewer(param) {}

CParamViewer::~CParamViewer() = default;

void CParamViewer::Connect(Objects::IConstCaptureParam* param)
{
  SetParam(param);
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
