#pragma once
// The timer proxies of parameters: CConstCaptureParamTimerProxy presents a parameter changed on another
// thread (a DSP parameter or output value) as a read-only parameter of the timer's thread;
// CCaptureParamTimerProxy also writes the source, so a widget on the GUI thread can change it. The
// rules are those of TCaptureObjectTimerProxy.h.

#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CConstCaptureParamTimerProxy : public TConstCaptureObjectTimerProxy<double, IConstParamInfo>
{
public:
  // source must not be null and must outlive the proxy; sourceLock as for TConstCaptureObjectTimerProxy.
  CConstCaptureParamTimerProxy(IConstCaptureParam* source, System::ITimerProvider* timer,
                               Core::ILock* sourceLock = nullptr);
  ~CConstCaptureParamTimerProxy() override;
};

class CCaptureParamTimerProxy : public TCaptureObjectTimerProxy<CConstCaptureParamTimerProxy, ICaptureParam>
{
public:
  // source must not be null and must outlive the proxy; sourceLock as for TConstCaptureObjectTimerProxy.
  CCaptureParamTimerProxy(ICaptureParam* source, System::ITimerProvider* timer, Core::ILock* sourceLock = nullptr);
  ~CCaptureParamTimerProxy() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
