#pragma once
// IPreferencesConnect: how the plug-in shell hands an object (a plug-in slot value) the preferences, a
// dictionary of named objects made on request, and later takes them back.

#include "Corvel/Runtime/INamedObjectsFactory.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPreferencesConnect
{
public:
  // "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}"
  static constexpr char const* kInterfaceID = "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}";
  static constexpr char const* kInterfaceName = "IPreferencesConnect";

  // preferences must outlive the connection (until DisconnectPreferences).
  virtual void ConnectPreferences(Runtime::INamedObjectsFactory& preferences) = 0;
  // Drops the connection.
  virtual void DisconnectPreferences() = 0;
  virtual ~IPreferencesConnect() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
