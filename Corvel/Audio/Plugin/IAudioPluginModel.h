#pragma once
// IAudioPluginModel: the CVML models of a plug-in instance that run without a user interface: the
// instance model (saved with the plug-in state), the process-wide shared model and the process-wide global
// model (saved to its own file). Enabling acts on the instance model.

#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace AppEngine {
class ISkinModel;
}
namespace Audio {
namespace Plugin {

class IAudioPluginModel : public virtual Core::IEnable
{
public:
  ~IAudioPluginModel() override {}
  virtual AppEngine::ISkinModel* GetModel() = 0;
  virtual AppEngine::ISkinModel const* GetModel() const = 0;
  virtual AppEngine::ISkinModel* GetSharedModel() = 0;
  virtual AppEngine::ISkinModel const* GetSharedModel() const = 0;
  virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
  virtual AppEngine::ISkinModel const* GetGlobalModel() const = 0;
  // Notified when the instance or shared model's persistent values change, or an exposed plug-in object.
  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  // The same, for flagged persistent values, and without two-state input parameters.
  virtual Core::IEventProvider& GetFlaggedStateChangedEvent() = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
