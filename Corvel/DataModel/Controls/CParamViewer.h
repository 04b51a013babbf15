#pragma once
// CParamViewer: the read-only parameter viewer that widgets (meters, displays) create; Connect binds it
// to another parameter.

#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CBaseParamViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<Objects::IConstCaptureParam>
{
public:
  // param must not be null.
  explicit CParamViewer(Objects::IConstCaptureParam* param);
  ~CParamViewer() override;

  // SetParam (param); null is ignored.
  void Connect(Objects::IConstCaptureParam* param) override;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
