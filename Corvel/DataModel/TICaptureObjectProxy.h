#pragma once
// The proxy interfaces: a capture object that presents another capture object (its source, usually living
// on another thread) with a copy of its value. O is a read-only capture-object interface
// (TIConstCaptureObject instance), T the writable one of the same kind. The timer variants refresh the
// copy on a timer and have a refresh period.

#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/DataModel/IProxyValueUpdate.h"

namespace Corvel {
namespace DataModel {

template <class O>
class TIConstCaptureObjectProxy : public virtual O, public virtual IProxyValueUpdate
{
};

template <class TConst, class T>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<TConst>, public virtual T
{
};

template <class O>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<O>, public virtual Core::IRefreshTime
{
};

template <class TConst, class T>
class TICaptureObjectTimerProxy : public virtual TICaptureObjectProxy<TConst, T>,
                                  public virtual TIConstCaptureObjectTimerProxy<TConst>
{
};

} // namespace DataModel
} // namespace Corvel
