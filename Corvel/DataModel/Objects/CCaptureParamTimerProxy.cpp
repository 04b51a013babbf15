#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstCaptureParam* source,
                                                           System::ITimerProvider* timer)
    : TConstCaptureObjectTimerProxy<double, IConstParamInfo>(source, timer)
{
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy() = default;

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParam* source, System::ITimerProvider* timer)
    : TCaptureObjectTimerProxy<CConstCaptureParamTimerProxy, ICaptureParam>(source, timer)
{
}

CCaptureParamTimerProxy::~CCaptureParamTimerProxy() = default;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
