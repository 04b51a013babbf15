#pragma once
// CCaptureParamConnection: ties two parameters together in both directions. Moving either one moves the
// other through the response curve (first to second through the curve's function, second to first
// through its inverse), and an edit gesture on either one is repeated on the other. The mapping is that
// of the parameter link (normalised or not, reversed, diff mode); with the constraint on, a side that
// cannot take the mapped value pulls the side that started the change back to what corresponds to the
// value it accepted. The connection never owns its parameters.
//
// Loops end through the nesting depth (a propagation started by the connection's own write is ignored,
// except the one pull-back of constrained absolute mode), the event provider's rule that a running
// listener is not re-entered, and parameters that notify only real changes.
//
// Switched on (enabled with both sides set), it keeps three listeners on each side. A gesture is repeated
// on the other side only when that side is not in one already; switching off, a change of side,
// Disconnect, resuming and destruction end the gestures the connection began, never the user's own. No
// locks: it runs on the thread that changes either parameter.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/IDisconnectAndPause.h"
#include "Corvel/DataModel/IReverse.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureParamConnection : public virtual Core::IEnable, public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
  // Every creator passes null for both sides and connects them later.
  explicit CCaptureParamConnection(ICaptureParam* first = nullptr, ICaptureParam* second = nullptr);
  CCaptureParamConnection(CCaptureParamConnection const&) = delete;
  CCaptureParamConnection& operator=(CCaptureParamConnection const&) = delete;

  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  ~CCaptureParamConnection() override;
  void Enable(bool on) override;
  // Resuming switches the connection off and on again: gestures are ended and begun again, the
  // references are taken anew and the first side is propagated onto the second.
  void Pause(bool pause) override;
  // Sets both sides to null; the enabled flag keeps its value.
  void Disconnect() override;
  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return mReversed; }
  Core::IEventProvider& GetReverseChangedEvent() override { return mReverseChangedEvent; }

  // The side named "id1" in skins; switches the connection off and on again around the change.
  void SetFirstParam(ICaptureParam* param);
  // The side named "id2".
  void SetSecondParam(ICaptureParam* param);
  ICaptureParam* GetFirstParam() const { return mFirst; }
  ICaptureParam* GetSecondParam() const { return mSecond; }

  void SetNormalized(bool normalized);
  bool IsNormalized() const { return mNormalized; }
  void SetDiffMode(bool diffMode);
  bool IsDiffMode() const { return mDiffMode; }
  // Takes effect with the next propagation.
  void SetConstrained(bool constrained) { mConstrained = constrained; }
  bool IsConstrained() const { return mConstrained; }
  // The response curve code (EParamValueCurve) of the mapping.
  void SetResponseCurve(int curveCode);
  bool IsPaused() const { return mPaused; }

protected:
  virtual void OnFirstBeginCapture();
  virtual void OnFirstValueChanged();
  virtual void OnFirstEndCapture();
  virtual void OnSecondBeginCapture();
  virtual void OnSecondValueChanged();
  virtual void OnSecondEndCapture();

private:
  typedef Core::TCommand<CCaptureParamConnection> CListener;

  // The value that side to gets for the value x of side from.
  double Map(ICaptureParam* from, ICaptureParam* to, double x) const;
  void Propagate(ICaptureParam* from, ICaptureParam* to, double reference);
  void AddListeners(ICaptureParam* param, CListener*& value, CListener*& begin, CListener*& end,
                    void (CCaptureParamConnection::*onValue)(), void (CCaptureParamConnection::*onBegin)(),
                    void (CCaptureParamConnection::*onEnd)());
  void RemoveListeners(ICaptureParam* param, CListener*& value, CListener*& begin, CListener*& end);
  void Resynchronise();

  ICaptureParam* mFirst;
  ICaptureParam* mSecond;
  CListener* mFirstValueListener;
  CListener* mFirstBeginListener;
  CListener* mFirstEndListener;
  CListener* mSecondValueListener;
  CListener* mSecondBeginListener;
  CListener* mSecondEndListener;
  bool mEnabled;
  Math::IFunction const* mForward;
  Math::IFunction const* mInverse;
  bool mReversed;
  Core::CEventProvider mReverseChangedEvent;
  bool mNormalized;
  bool mConstrained;
  int mDepth;
  bool mDiffMode;
  double mFirstReference;
  double mSecondReference;
  Core::CEventProvider mEnableChangedEvent;
  bool mPaused;
  bool mFirstCaptureForwarded;
  bool mSecondCaptureForwarded;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
