#include "Corvel/DataModel/Controls/CParamTextControl.h"

#include <cmath>

namespace Corvel {
namespace DataModel {
namespace Controls {

CParamTextControl::CParamTextControl(Objects::ICaptureParam* param)
    : CBaseParamTextViewer(param), mControlledParam(param), mGestureBegun(false)
{
  SetParam(param);
}

CParamTextControl::~CParamTextControl()
{
  EndOwnGesture();
}

void CParamTextControl::Connect(Objects::ICaptureParam* param)
{
  if (param == nullptr)
    return;
  if (param != mControlledParam)
    EndOwnGesture();
  mControlledParam = param;
  SetParam(param);
}

void CParamTextControl::BeginCapture()
{
  mGestureBegun = true;
  mControlledParam->BeginCapture();
}

void CParamTextControl::EndCapture()
{
  mGestureBegun = false;
  mControlledParam->EndCapture();
}

void CParamTextControl::EndOwnGesture()
{
  if (!mGestureBegun)
    return;
  mGestureBegun = false;
  mControlledParam->EndCapture();
}

void CParamTextControl::SetValue(char const* text)
{
  if (text == nullptr)
    text = "";
  mText = text;
  double value = 0.0;
  // A text that reads as "not a number" is no value either.
  if (mValueToText.TextToValue(text, value) && !std::isnan(value))
  {
    Objects::IConstParamInfo const& info = mControlledParam->GetInfo();
    if (value < info.GetMin())
      value = info.GetMin();
    if (value > info.GetMax())
      value = info.GetMax();
    mControlledParam->SetValue(value);
  }
  mValueChangedEvent.Notify();
  Update();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
