/*
 * Keeps two parameters in step in both directions. A value change on either side runs Propagate,
 * which maps the value with Map and writes it to the opposite side. Begin and end events repeat an
 * edit gesture there, with one flag per direction marking the gestures begun that way. Enable
 * attaches and detaches the listeners that feed this, and replacing a side or resuming switches it
 * off first. Where a changed setting needs a new write, the first side leads.
 */
#include "Corvel/DataModel/Objects/CCaptureParamConnection.h"

#include "Corvel/Math/EParamValueCurve.h"
#include "Corvel/Math/GetMappingFunctions.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureParamConnection::CCaptureParamConnection(ICaptureParam* first, ICaptureParam* second)
    : mFirst(first),
      mSecond(second),
      mFirstValueListener(nullptr),
      mFirstBeginListener(nullptr),
      mFirstEndListener(nullptr),
      mSecondValueListener(nullptr),
      mSecondBeginListener(nullptr),
      mSecondEndListener(nullptr),
      mEnabled(false),
      mForward(nullptr),
      mInverse(nullptr),
      mReversed(false),
      mNormalized(false),
      mConstrained(false),
      mDepth(0),
      mDiffMode(false),
      mFirstReference(0.0),
      mSecondReference(0.0),
      mPaused(false),
      mFirstCaptureForwarded(false),
      mSecondCaptureForwarded(false)
{
  // Map dereferences both functions without a check, so they must be set before a value is
  // propagated.
  Math::GetMappingFunctions(kLinear, mForward, mInverse);
}

CCaptureParamConnection::~CCaptureParamConnection()
{
  Enable(false);
}

void CCaptureParamConnection::AddListeners(ICaptureParam* param, CListener*& value, CListener*& begin,
                                           CListener*& end, void (CCaptureParamConnection::*onValue)(),
                                           void (CCaptureParamConnection::*onBegin)(),
                                           void (CCaptureParamConnection::*onEnd)())
{
  value = new CListener(this, onValue);
  begin = new CListener(this, onBegin);
  end = new CListener(this, onEnd);
  param->GetValueChangedEvent().AddListener(value);
  param->GetBeginCaptureEvent().AddListener(begin);
  param->GetEndCaptureEvent().AddListener(end);
}

void CCaptureParamConnection::RemoveListeners(ICaptureParam* param, CListener*& value, CListener*& begin,
                                              CListener*& end)
{
  CListener** listeners[] = {&value, &begin, &end};
  Core::IEventProvider* events[] = {&param->GetValueChangedEvent(), &param->GetBeginCaptureEvent(),
                                    &param->GetEndCaptureEvent()};
  for (int i = 0; i < 3; ++i)
  {
    if (*listeners[i] == nullptr)
      continue;
    // Unregistering precedes the delete, or the event would keep a pointer to freed memory.
    events[i]->RemoveAllListenersOf(*listeners[i]);
    delete *listeners[i];
    *listeners[i] = nullptr;
  }
}

void CCaptureParamConnection::Enable(bool on)
{
  const bool wasEnabled = mEnabled;
  // With a side missing only the flag changes; the setter that fills the gap later passes through
  // Enable(false) and Enable(true) and attaches then.
  if (mFirst != nullptr && mSecond != nullptr)
  {
    if (on && !wasEnabled)
    {
      // A gesture already running is repeated before the second side has listeners, so that begin
      // cannot echo back.
      if (mFirst->IsCaptured())
        OnFirstBeginCapture();
      AddListeners(mFirst, mFirstValueListener, mFirstBeginListener, mFirstEndListener,
                   &CCaptureParamConnection::OnFirstValueChanged, &CCaptureParamConnection::OnFirstBeginCapture,
                   &CCaptureParamConnection::OnFirstEndCapture);
      if (!mFirst->IsCaptured() && mSecond->IsCaptured())
        OnSecondBeginCapture();
      AddListeners(mSecond, mSecondValueListener, mSecondBeginListener, mSecondEndListener,
                   &CCaptureParamConnection::OnSecondValueChanged, &CCaptureParamConnection::OnSecondBeginCapture,
                   &CCaptureParamConnection::OnSecondEndCapture);
      mEnabled = true;
      // With the references taken first, diff mode sees no movement and leaves the second side
      // where it is, apart from rounding; absolute mode gives it the mapped first value.
      mFirstReference = mFirst->GetValue();
      mSecondReference = mSecond->GetValue();
      OnFirstValueChanged();
    }
    else if (!on)
    {
      // Listeners go first, so ending the forwarded gestures below raises no handler here.
      RemoveListeners(mSecond, mSecondValueListener, mSecondBeginListener, mSecondEndListener);
      RemoveListeners(mFirst, mFirstValueListener, mFirstBeginListener, mFirstEndListener);
      if (mFirstCaptureForwarded)
        OnFirstEndCapture();
      if (mSecondCaptureForwarded)
        OnSecondEndCapture();
    }
  }
  mEnabled = on;
  if (on != wasEnabled)
    mEnableChangedEvent.Notify();
}

void CCaptureParamConnection::Pause(bool pause)
{
  if (pause == mPaused)
    return;
  // While paused the listeners stay attached: Propagate drops value changes, but gestures are
  // still repeated. On resuming, the flag must be cleared before Enable(true), or its write would
  // be dropped too.
  mPaused = pause;
  if (!pause && mEnabled)
  {
    Enable(false);
    Enable(true);
  }
}

void CCaptureParamConnection::Disconnect()
{
  SetFirstParam(nullptr);
  SetSecondParam(nullptr);
}

void CCaptureParamConnection::SetFirstParam(ICaptureParam* param)
{
  const bool wasEnabled = mEnabled;
  // Listeners and forwarded gestures have to be undone on the old parameter, so this precedes the
  // new pointer.
  Enable(false);
  mFirst = param;
  Enable(wasEnabled);
}

void CCaptureParamConnection::SetSecondParam(ICaptureParam* param)
{
  const bool wasEnabled = mEnabled;
  Enable(false);
  mSecond = param;
  Enable(wasEnabled);
}

void CCaptureParamConnection::Resynchronise()
{
  if (mEnabled)
    OnFirstValueChanged();
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
  if (reverse == mReversed)
    return;
  mReversed = reverse;
  Resynchronise();
  mReverseChangedEvent.Notify();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
  if (normalized == mNormalized)
    return;
  mNormalized = normalized;
  Resynchronise();
}

void CCaptureParamConnection::SetDiffMode(bool diffMode)
{
  if (diffMode == mDiffMode)
    return;
  mDiffMode = diffMode;
  if (!diffMode)
    Resynchronise();
}

void CCaptureParamConnection::SetResponseCurve(int curveCode)
{
  Math::GetMappingFunctions(curveCode, mForward, mInverse);
  Resynchronise();
}

double CCaptureParamConnection::Map(ICaptureParam* from, ICaptureParam* to, double x) const
{
  Math::IFunction const& g = from == mFirst ? *mForward : *mInverse;
  const IConstParamInfo& fromInfo = from->GetInfo();
  const IConstParamInfo& toInfo = to->GetInfo();
  const double tMin = toInfo.GetMin();
  const double tMax = toInfo.GetMax();
  if (mNormalized)
  {
    const double fMin = fromInfo.GetMin();
    const double fMax = fromInfo.GetMax();
    // An empty source range would divide by zero, so only the offset from its minimum is used.
    // Otherwise, for 2.5 in 0 to 10 and a curve that returns its input, t is 0.25 and a target of
    // 100 to 200 gets 125, or 175 when reversed.
    const double t = fMax == fMin ? x - fMin : (x - fMin) / (fMax - fMin);
    double y = g.Evaluate(t);
    if (mReversed)
      y = 1.0 - y;
    return tMin + y * (tMax - tMin);
  }
  const double y = g.Evaluate(x);
  // Mirrors within the target range: 3 in 0 to 10 becomes 7.
  return mReversed ? (tMax - y) + tMin : y;
}

void CCaptureParamConnection::Propagate(ICaptureParam* from, ICaptureParam* to, double reference)
{
  if (mPaused)
    return;
  ++mDepth;
  // The write below can make the other side notify, which calls Propagate again at depth 2. That
  // nested call stops here unless the connection is constrained and absolute.
  const bool goOn = (mConstrained && !mDiffMode) || mDepth == 1;
  if (!goOn || from == nullptr || to == nullptr)
  {
    // Without this the count would stay raised and later changes would no longer be seen as depth
    // 1.
    --mDepth;
    return;
  }
  const double x = from->GetValue();
  if (mDiffMode)
  {
    const double before = Map(from, to, reference);
    const double after = Map(from, to, x);
    // If the mapped value moves from 2 to 5 while the target stands at 10, the target is given 13,
    // so its own offset survives.
    to->SetValue((to->GetValue() + after) - before);
  }
  else
  {
    const double y = Map(from, to, x);
    to->SetValue(y);
    // A mapped 12 on a side that stops at 10 reads back as 10, which is then mapped the opposite
    // way. Both comparisons are false for NaN, so it causes no pull-back.
    const double held = to->GetValue();
    // The other side clamped or constrained the value: pull the side that started the change back.
    if ((held < y || held > y) && mConstrained && mDepth == 1)
      Propagate(to, from, 0.0);
  }
  // Both are refreshed in either mode and whichever side moved, so diff mode can be switched on
  // without a jump.
  if (mFirst != nullptr)
    mFirstReference = mFirst->GetValue();
  if (mSecond != nullptr)
    mSecondReference = mSecond->GetValue();
  --mDepth;
}

void CCaptureParamConnection::OnFirstValueChanged()
{
  Propagate(mFirst, mSecond, mFirstReference);
}

void CCaptureParamConnection::OnSecondValueChanged()
{
  Propagate(mSecond, mFirst, mSecondReference);
}

void CCaptureParamConnection::OnFirstBeginCapture()
{
  // Only a repetition that begins a gesture is remembered: the second side's own gesture, or the echo of
  // this one, is never ended by the connection on its own.
  if (mSecond == nullptr || mSecond->IsCaptured())
    return;
  // Set before the call, so an end that arrives while BeginCapture runs still finds the flag.
  mFirstCaptureForwarded = true;
  mSecond->BeginCapture();
}

void CCaptureParamConnection::OnFirstEndCapture()
{
  // Only the gesture the connection began on the second side is ended: one that side began itself (the
  // user's, the host's) goes on.
  if (!mFirstCaptureForwarded)
    return;
  mFirstCaptureForwarded = false;
  if (mSecond != nullptr)
    mSecond->EndCapture();
}

void CCaptureParamConnection::OnSecondBeginCapture()
{
  if (mFirst == nullptr || mFirst->IsCaptured())
    return;
  mSecondCaptureForwarded = true;
  mFirst->BeginCapture();
}

void CCaptureParamConnection::OnSecondEndCapture()
{
  if (!mSecondCaptureForwarded)
    return;
  mSecondCaptureForwarded = false;
  if (mFirst != nullptr)
    mFirst->EndCapture();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
