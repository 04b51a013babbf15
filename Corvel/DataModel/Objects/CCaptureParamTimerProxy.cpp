/*
 * Gives the two timer proxies for parameters their constructors and destructors; the arguments go
 * unchanged to the base templates, which hold the behaviour, and this code adds no state or steps
 * of its own.
 */
#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstCaptureParam* source,
                                                           System::ITimerProvider* timer, Core::ILock* sourceLock)
    : TConstCaptureObjectTimerProxy<double, IConstParamInfo>(source, timer, sourceLock)
{
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy() = default;

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParam* source, System::ITimerProvider* timer,
                                                 Core::ILock* sourceLock)
    : TCaptureObjectTimerProxy<CConstCaptureParamTimerProxy, ICaptureParam>(source, timer, sourceLock)
{
}

CCaptureParamTimerProxy::~CCaptureParamTimerProxy() = default;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
