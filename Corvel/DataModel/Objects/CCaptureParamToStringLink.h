#pragma once
// CCaptureParamToStringLink: writes a parameter's value as text into a string object. The text comes from
// the link's own formatter, which knows the source's description: by default "{text_value} {unit}", the
// source's own text of its value, a blank and its unit. A change of the source's description or of the
// formatter's settings rewrites the text (unless trigger-on-modify-only is set); the skin's model sets
// the formatter through GetConverter. Without a source the formatter falls back to a default description.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamDataToText.h"
#include "Corvel/DataModel/TBaseCaptureObjectLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString>
{
public:
  explicit CCaptureParamToStringLink(IConstCaptureParam* source = nullptr, ICaptureString* destination = nullptr);
  ~CCaptureParamToStringLink() override;

  // The formatter; its changes rewrite the destination.
  CParamDataToText& GetConverter() { return mConverter; }
  // Gives the formatter the source's description, or the default one without a source.
  void UpdateConverterInfo();

protected:
  void TransferValue() override;
  void OnSourceDetaching() override;
  void OnSourceAttached() override;

private:
  void OnConverterChanged();

  CParamDataToText mConverter;
  Core::TCommand<CCaptureParamToStringLink> mConverterListener;
  Core::TCommand<CCaptureParamToStringLink> mSourceInfoListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
