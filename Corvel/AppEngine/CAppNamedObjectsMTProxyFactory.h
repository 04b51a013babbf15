#pragma once
// CAppNamedObjectsMTProxyFactory: hands out a skin model's string objects, by name, to code that runs on
// another thread, as multi-thread proxies. CreateNamedObject (name, interface identifier) gives a new
// read-write string proxy for the writable string's identifier and a read-only one for the read-only
// string's, owned by the caller and typed as the interface asked for; the proxy's user side is the
// factory's invoker (null: it updates when read), its source side the model's thread invoker. Any other
// identifier, an unknown name or an object without the interface gives null. Keeps no state of its own.

#include "Corvel/Runtime/INamedObjectsFactory.h"
#include "Corvel/System/IThreadInvoker.h"

namespace Corvel {
namespace AppEngine {

class ISkinModel;

class CAppNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory
{
public:
  // model must outlive the factory and the proxies it creates.
  CAppNamedObjectsMTProxyFactory(ISkinModel* model, System::IThreadInvoker* invoker);
  ~CAppNamedObjectsMTProxyFactory() override;

  void* CreateNamedObject(char const* name, char const* interfaceID) override;

private:
  ISkinModel* mModel;
  System::IThreadInvoker* mInvoker;
};

} // namespace AppEngine
} // namespace Corvel
