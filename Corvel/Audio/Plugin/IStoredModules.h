#pragma once
// IStoredModules: a value whose stored form names plug-in code that reading it loads (a plug-in slot's
// value). Before a state's slots are read one by one, each stored slot is asked for the module files its
// read would load, so that all of them are checked together first (Platform::CheckModulesTogether).

#include <string>
#include <vector>

#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IStoredModules
{
public:
  // Adds the module files that DeSerialize(stream) would load into this process (after the same rules on
  // which stored paths may be loaded); adds nothing when it would load none or the format cannot tell.
  virtual void GetStoredModules(Serialization::IReadDataStream const& stream,
                                std::vector<std::string>& modules) const = 0;
  virtual ~IStoredModules() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
