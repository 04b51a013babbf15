#pragma once
// IMetadataConnect: how the plug-in shell hands an object (a plug-in slot value) the shared metadata
// objects of its property, a dictionary of named objects made on request ("AudioInitConfig": the slot's
// automatic channel mapper, owned by whoever asked for it).

#include "Corvel/Runtime/INamedObjectsFactory.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IMetadataConnect
{
public:
  // "{0C7CC0AC-17AF-464C-B487-4463DAC47516}"
  static constexpr char const* kInterfaceID = "{0C7CC0AC-17AF-464C-B487-4463DAC47516}";
  static constexpr char const* kInterfaceName = "IMetadataConnect";

  virtual void ConnectMetadata(Runtime::INamedObjectsFactory& metadata) = 0;
  // Drops the connection and what was taken from it.
  virtual void DisconnectMetadata() = 0;
  virtual ~IMetadataConnect() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
