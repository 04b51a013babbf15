/*
 * Looks up a model object by name, queries it for the interface the identifier names and wraps the
 * result in a new proxy. The proxy joins two invokers: the factory's own for the reading side and
 * the model's for the source side.
 */
#include "Corvel/AppEngine/CAppNamedObjectsMTProxyFactory.h"

#include <cstring>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/DataModel/Bindings/MTProxies.h"

namespace Corvel {
namespace AppEngine {

using DataModel::Objects::ICaptureString;
using DataModel::Objects::IConstCaptureString;

CAppNamedObjectsMTProxyFactory::CAppNamedObjectsMTProxyFactory(ISkinModel* model, System::IThreadInvoker* invoker)
    : mModel(model), mInvoker(invoker)
{
}

CAppNamedObjectsMTProxyFactory::~CAppNamedObjectsMTProxyFactory() = default;

void* CAppNamedObjectsMTProxyFactory::CreateNamedObject(char const* name, char const* interfaceID)
{
  if (mModel == nullptr || name == nullptr || interfaceID == nullptr)
    return nullptr;
  Runtime::IDynamicObject* const object = mModel->GetObjects().FindObject(name);
  if (object == nullptr)
    return nullptr;
  // Identifiers are compared by content, since equal ones may lie at different addresses.
  if (std::strcmp(interfaceID, Runtime::TInterfaceIdentity<ICaptureString>::GetInterfaceID()) == 0)
  {
    ICaptureString* const source = QueryInterface<ICaptureString>(*object);
    if (source == nullptr)
      return nullptr;
    // Held as an interface pointer before it becomes void*, because the caller casts back to that
    // interface and the proxy class itself may start at another address.
    ICaptureString* const proxy =
        new DataModel::Objects::CCaptureStringMTProxy(source, mInvoker, mModel->GetThreadInvoker());
    return proxy;
  }
  if (std::strcmp(interfaceID, Runtime::TInterfaceIdentity<IConstCaptureString>::GetInterfaceID()) == 0)
  {
    IConstCaptureString* const source =
        const_cast<IConstCaptureString*>(QueryConstInterface<IConstCaptureString>(*object));
    if (source == nullptr)
      return nullptr;
    IConstCaptureString* const proxy =
        new DataModel::Objects::CConstCaptureStringMTProxy(source, mInvoker, mModel->GetThreadInvoker());
    return proxy;
  }
  return nullptr;
}

} // namespace AppEngine
} // namespace Corvel
