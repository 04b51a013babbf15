#pragma once
// IProxyValueUpdate: the update control of a proxy that keeps its own copy of another object's value:
// UpdateValue reads the source now (under the proxy's rules), EnableUpdate (false) freezes the copy.

namespace Corvel {
namespace DataModel {

class IProxyValueUpdate
{
public:
  virtual void UpdateValue() = 0;
  virtual void EnableUpdate(bool enable) = 0;
  virtual ~IProxyValueUpdate() {}
};

} // namespace DataModel
} // namespace Corvel
