/*
 * Shows a parameter's value as text in a string object. TransferValue has the formatter turn the
 * source's value into text and writes that to the destination. One listener follows the source's
 * description and passes it to the formatter; another follows the formatter and transfers again.
 */
#include "Corvel/DataModel/Objects/CCaptureParamToStringLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* destination)
    : TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString>(source, destination),
      mConverter("%.1f", false, "{text_value} {unit}"),
      mConverterListener(this, &CCaptureParamToStringLink::OnConverterChanged),
      mSourceInfoListener(this, &CCaptureParamToStringLink::UpdateConverterInfo)
{
  // The attach steps of a source given here, without a transfer: a new link writes nothing.
  if (mSource != nullptr)
    mSource->GetInfo().GetChangedEvent().AddListener(&mSourceInfoListener);
  // Done before the formatter's listener is added, so filling in the description cannot start a
  // transfer.
  UpdateConverterInfo();
  mConverter.GetChangedEvent().AddListener(&mConverterListener);
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
  // The destination goes first: TransferValue then returns early if clearing the source changes
  // the formatter.
  SetDestination(nullptr);
  SetSource(nullptr);
  mConverter.GetChangedEvent().RemoveAllListenersOf(&mConverterListener);
}

void CCaptureParamToStringLink::UpdateConverterInfo()
{
  if (mSource != nullptr)
    mConverter.SetParamInfo(mSource->GetInfo());
  else
    mConverter.SetParamInfo(CParamInfo());
}

void CCaptureParamToStringLink::TransferValue()
{
  if (mSource == nullptr || mDestination == nullptr)
    return;
  char* text = nullptr;
  // The text comes back in an array that is deleted below, so the destination must keep its own
  // copy.
  mConverter.ToText(text, mSource->GetValue());
  mDestination->SetValue(text != nullptr ? text : "");
  delete[] text;
}

void CCaptureParamToStringLink::OnSourceDetaching()
{
  if (mSource != nullptr)
    mSource->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mSourceInfoListener);
}

void CCaptureParamToStringLink::OnSourceAttached()
{
  if (mSource != nullptr)
    mSource->GetInfo().GetChangedEvent().AddListener(&mSourceInfoListener);
  // Also runs without a source, so the formatter drops the previous description.
  UpdateConverterInfo();
}

void CCaptureParamToStringLink::OnConverterChanged()
{
  if (!mTriggerOnModifyOnly)
    TransferValue();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
