#pragma once
// IParamTextViewer: a parameter seen as a read-only text with a capture state (text displays).
// IParamTextControl: the text becomes writable and the capture can be driven (text edit boxes).

#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/TICaptureObject.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class IParamTextViewer : public virtual TIConstCaptureValue<char const*>
{
public:
  // The viewed parameter.
  virtual Objects::IConstCaptureParam* GetConstParam() = 0;
};

class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<char const*>
{
public:
  // The controlled parameter.
  virtual Objects::ICaptureParam* GetParam() = 0;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
