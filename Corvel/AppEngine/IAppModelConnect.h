#pragma once
// IAppModelConnect: how a custom action or a custom widget reaches the skin model it is connected to:
// names are looked up, and the model's thread invoker and timer provider handed out.

#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace AppEngine {

class IAppModelConnect
{
public:
  // The model object registered under name, or null.
  virtual Runtime::IDynamicObject* FindObject(char const* name) = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  virtual ~IAppModelConnect() {}
};

} // namespace AppEngine
} // namespace Corvel
