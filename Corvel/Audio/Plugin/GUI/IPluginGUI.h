#pragma once
// IPluginGUI: the editor object of a plug-in (the skin editor). The plug-in core owns one per instance
// and connects it to its connections table; the editor adapter (CPluginEditor) shows it as the editor of
// a hosted plug-in. The editor itself is built with the skin editor; only its interface lives here.

#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

class IPluginGUI : public virtual Serialization::ISerializable
{
public:
  // Connects the editor to the plug-in's objects; null disconnects.
  virtual void SetGUIConnections(IPluginGUIConnections const* connections) = 0;
  // Bracket a change of the plug-in state made from outside the editor.
  virtual void BeginModelUpdate() = 0;
  virtual void EndModelUpdate() = 0;
  // Opens the editor's view inside parentView; false when it cannot be opened.
  virtual bool Attach(void* parentView) = 0;
  virtual void Close() = 0;
  // Shows or hides the editor's view when its visibility differs.
  virtual void Show(bool visible) = 0;
  // The size of the skin view.
  virtual Core::C2DSize GetSize() = 0;
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  ~IPluginGUI() override {}
};

// Allocates the skin editor object; the caller owns it. Null only when it has no IPluginGUI interface.
IPluginGUI* CreatePluginGUI();

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
