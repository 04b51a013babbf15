/*
 * Keeps a parameter's value as formatted text and notifies when that text changes. Value,
 * description and format changes all end in Update, which formats the current value and compares
 * the result with the stored text. SetParam moves the listeners to another parameter and refreshes
 * the text in the same way.
 */
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"

#include <memory>

namespace Corvel {
namespace DataModel {
namespace Controls {

CBaseParamTextViewer::CBaseParamTextViewer(Objects::IConstCaptureParam* param)
    : mValueToText("%.1f", false, "{text_value} {unit}"),
      mParam(nullptr),
      mValueListener(this, &CBaseParamTextViewer::Update),
      mBeginListener(this, &CBaseParamTextViewer::OnParamBeginCapture),
      mEndListener(this, &CBaseParamTextViewer::OnParamEndCapture),
      mInfoListener(this, &CBaseParamTextViewer::OnParamInfoChanged),
      mValueToTextListener(this, &CBaseParamTextViewer::Update)
{
  // The parameter must not be null here, unlike in SetParam. These types have no use for a
  // decimal: 3 is formatted as 3, not 3.0.
  const Objects::EParamType type = param->GetInfo().GetType();
  if (type == Objects::kParamTypeBoolean || type == Objects::kParamTypeInteger || type == Objects::kParamTypeTwoState)
    mValueToText.SetValueFormat("%.0f");
  // Registered after the initial format is set, so that change does not call Update.
  mValueToText.GetChangedEvent().AddListener(&mValueToTextListener);
  // Not virtual here: a derived control binds again once it is built.
  CBaseParamTextViewer::SetParam(param);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
  RemoveParamListeners();
  mValueToText.GetChangedEvent().RemoveAllListenersOf(&mValueToTextListener);
}

void CBaseParamTextViewer::AddParamListeners()
{
  mParam->GetValueChangedEvent().AddListener(&mValueListener);
  mParam->GetBeginCaptureEvent().AddListener(&mBeginListener);
  mParam->GetEndCaptureEvent().AddListener(&mEndListener);
  mParam->GetInfo().GetChangedEvent().AddListener(&mInfoListener);
}

void CBaseParamTextViewer::RemoveParamListeners()
{
  if (mParam == nullptr)
    return;
  mParam->GetValueChangedEvent().RemoveAllListenersOf(&mValueListener);
  mParam->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginListener);
  mParam->GetEndCaptureEvent().RemoveAllListenersOf(&mEndListener);
  mParam->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
}

void CBaseParamTextViewer::SetParam(Objects::IConstCaptureParam* param)
{
  // Null keeps the present parameter and its listeners.
  if (param == nullptr)
    return;
  // Has to come before mParam changes, because the listeners are removed from the parameter that
  // mParam points to.
  RemoveParamListeners();
  mParam = param;
  AddParamListeners();
  mValueToText.SetParamInfo(mParam->GetInfo());
  Update();
}

void CBaseParamTextViewer::OnParamInfoChanged()
{
  mValueToText.SetParamInfo(mParam->GetInfo());
  Update();
}

void CBaseParamTextViewer::Update()
{
  if (mParam == nullptr)
    return;
  char* formatted = nullptr;
  mValueToText.ToText(formatted, mParam->GetValue());
  // Takes over the buffer from ToText and releases it with delete[] on return.
  std::unique_ptr<char[]> text(formatted);
  Core::CCharString next(text.get() != nullptr ? text.get() : "");
  // Small value changes can give equal text: with one decimal, 0.51 and 0.52 both show 0.5, so no
  // event is sent.
  if (next == mText)
    return;
  mText = next;
  mValueChangedEvent.Notify();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
