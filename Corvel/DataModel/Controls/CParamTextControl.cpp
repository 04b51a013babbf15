/*
 * Turns typed text into a parameter value and keeps track of the gesture opened from the edit box.
 * SetValue stores the typed text, writes the value if one was read, then lets Update put the
 * formatted text back.
 */
#include "Corvel/DataModel/Controls/CParamTextControl.h"

#include "Corvel/DataModel/Objects/ParamTextInput.h"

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
  // Closed on the old parameter before the pointer moves; the same parameter keeps its gesture.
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
  // Storing the raw text lets Update see a difference from the formatted value. Typing "abc" over
  // "5.0" therefore notifies and brings "5.0" back, although the parameter never changed.
  mText = text;
  double value = 0.0;
  Objects::IConstParamInfo const& info = mControlledParam->GetInfo();
  // Read as the tools and hosts read a value (other text after the number is no value), then limited to
  // the range.
  if (Objects::ParamValueFromText(info, text, value, &mValueToText))
  {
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
